/*
 * Tests how a locale name picks a language, how values fill the places in a message, how compiled
 * gettext catalogs are read, and how the chosen language's catalog answers a lookup. Most tests
 * walk a table of cases in one loop and print the case's reason or input when it fails. The
 * catalog tests read the .mo files under VELMORA_BINARY_DIR, so those must be built before the
 * tests run. UseLanguage sets state that outlives a test, which is why the tests that call it
 * share a fixture.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Language.h"
#include "platform/MoCatalog.h"
#include "platform/TextFill.h"
#include "platform/Texts.h"

namespace {

std::string CatalogFile(const char* language) {
  return std::string(VELMORA_BINARY_DIR) + "/locale/" + language + "/LC_MESSAGES/velmora.mo";
}

// Whichever language a case chose, the next one starts from English again.
class TextsInLanguage : public testing::Test {
 protected:
  // GoogleTest calls TearDown even when a failed ASSERT leaves the test body early, so the reset
  // doesn't depend on the test passing.
  void TearDown() override { UseLanguage(TLanguage::English); }
};

}  // namespace

TEST(Language, KoreanLocalesGetKoreanEveryOtherEnglish) {
  // A "ko" prefix isn't enough: it must end the name or be followed by one of "_", ".", "@" or
  // "-". "k" is shorter than the prefix and must still be handled.
  struct {
    const char* Locale;
    TLanguage Language;
  } cases[] = {
      {"ko", TLanguage::Korean},           {"ko_KR", TLanguage::Korean},
      {"ko_KR.UTF-8", TLanguage::Korean},  {"ko_KR.eucKR", TLanguage::Korean},
      {"ko@latin", TLanguage::Korean},     {"ko-KR", TLanguage::Korean},  // as a browser writes it
      {"en_US.UTF-8", TLanguage::English}, {"C", TLanguage::English},
      {"C.UTF-8", TLanguage::English},     {"POSIX", TLanguage::English},
      {"fr_FR.UTF-8", TLanguage::English}, {"", TLanguage::English},
      {"kok_IN", TLanguage::English},  // Konkani, not Korean
      {"k", TLanguage::English},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageOfLocale(c.Locale), c.Language) << c.Locale;
}

TEST(Language, MessagesTakeTheFirstSetOfLcAllLcMessagesAndLang) {
  // "C" in LC_ALL is a real value and beats a Korean LANG, while null and empty both pass the
  // choice on. With nothing left the answer is "C", which the test above maps to English.
  struct {
    const char* LcAll;
    const char* LcMessages;
    const char* Lang;
    std::string_view Locale;
  } cases[] = {
      {"ko_KR.UTF-8", "en_US.UTF-8", "en_US.UTF-8", "ko_KR.UTF-8"},
      {"", "ko_KR.UTF-8", "en_US.UTF-8", "ko_KR.UTF-8"},  // an empty one counts as unset
      {nullptr, nullptr, "ko_KR.UTF-8", "ko_KR.UTF-8"},
      {"C", nullptr, "ko_KR.UTF-8", "C"},
      {nullptr, nullptr, nullptr, "C"},
      {"", "", "", "C"},
  };
  for (const auto& c : cases) EXPECT_EQ(MessagesLocale(c.LcAll, c.LcMessages, c.Lang), c.Locale) << c.Locale;
}

TEST(TextFill, ValuesGoIntoTheirPlacesAndNothingElseIsRead) {
  // Places without a number take the values in turn, and numbered ones count from 1. A number
  // outside the values, such as 4 or 0 with one value, leaves nothing behind, but one with too
  // many digits is no place at all and stays as written.
  struct {
    const char* Why;
    std::string Pattern;
    std::vector<std::string> Values;
    std::string Filled;
  } cases[] = {
      {"in order", "file \"%s\" holds %u of %u", {"a", "1", "2"}, "file \"a\" holds 1 of 2"},
      {"by number", "%3$u needed, %2$u held in %1$s", {"a", "1", "2"}, "2 needed, 1 held in a"},
      {"a percent sign", "100%% of %s", {"x"}, "100% of x"},
      {"too few values", "%s and %s", {"x"}, "x and "},
      {"a number past the values", "%4$s|%0$s", {"x"}, "|"},
      {"too many values", "%s", {"x", "y"}, "x"},
      {"no value asked for", "plain", {"x"}, "plain"},
      {"other conversions stay", "%x %5.2f %n %", {"x"}, "%x %5.2f %n %"},
      {"a value is not read again", "%s", {"%s %1$s %%"}, "%s %1$s %%"},
      {"a huge number", "%99999999999999999999$s.", {"x"}, "%99999999999999999999$s."},
      {"UTF-8 around places", "스프라이트 시트 %s 를", {"Vuro1"}, "스프라이트 시트 Vuro1 를"},
  };
  for (const auto& c : cases) {
    const auto& v = c.Values;
    // The braced list has its length fixed in the source, hence one branch for each count. A case
    // needs one to three values, since the last branch reads v[2].
    const std::string filled = v.size() == 1   ? FillText(c.Pattern, {v[0]})
                               : v.size() == 2 ? FillText(c.Pattern, {v[0], v[1]})
                                               : FillText(c.Pattern, {v[0], v[1], v[2]});
    EXPECT_EQ(filled, c.Filled) << c.Why;
  }
}

// ---- the compiled catalogs ----

TEST(MoCatalog, ReadsTheBuiltCatalogsWithEveryMessage) {
  const auto english = TMoCatalog::Read(CatalogFile("en"));
  const auto korean = TMoCatalog::Read(CatalogFile("ko"));
  ASSERT_TRUE(english && korean);
  EXPECT_EQ(english->Entries().size(), korean->Entries().size());
  // Equal sizes alone would also hold for two empty catalogs.
  EXPECT_GT(english->Entries().size(), 40u);
  ASSERT_NE(english->Find("롤플레잉 예제"), nullptr);
  EXPECT_EQ(*english->Find("롤플레잉 예제"), "Velmora");
  EXPECT_EQ(*korean->Find("롤플레잉 예제"), "롤플레잉 예제");
  EXPECT_EQ(*korean->Find("OK"), "확인");
  EXPECT_EQ(english->Find("no such message"), nullptr);
  EXPECT_EQ(english->Find(""), nullptr);  // the header is no message
}

TEST(MoCatalog, ErrorsEndingInTheirNumbersPlaceKeepItInEveryLanguage) {
  // SetupMessage appends the error's number to a message ending in " : ".
  for (const char* language : {"en", "ko"}) {
    const auto catalog = TMoCatalog::Read(CatalogFile(language));
    ASSERT_TRUE(catalog);
    int tails = 0;
    for (const auto& [id, text] : catalog->Entries()) {
      // Compares two yes-or-no answers, so a translation that gains the tail fails just like one
      // that loses it.
      EXPECT_EQ(id.ends_with(" : "), text.ends_with(" : ")) << language << ": " << id << " -> " << text;
      tails += id.ends_with(" : ") ? 1 : 0;
    }
    // The exact count also catches a loop that met no such message. Adding or removing one means
    // changing this number.
    EXPECT_EQ(tails, 4) << language;
  }
}

TEST(MoCatalog, DamagedCatalogsAreRefusedWhole) {
  // A file that can't be opened gives an empty vector, which the size check below turns into a
  // failure. The int keeps a 0xFF byte distinct from EOF.
  const auto read = [](const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    std::vector<std::uint8_t> bytes;
    for (int c; file != nullptr && (c = std::fgetc(file)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
    if (file != nullptr) std::fclose(file);
    return bytes;
  };
  const std::vector<std::uint8_t> good = read(CatalogFile("ko"));
  ASSERT_GT(good.size(), 20u);
  ASSERT_TRUE(TMoCatalog::Parse(good));
  // Takes the bytes by value, so each case damages its own copy of the good file. The word is
  // written lowest byte first: 0x00020000 becomes 00 00 02 00.
  const auto put = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint32_t word) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(word >> (8 * i));
    return bytes;
  };
  const auto word = [&](std::size_t at) {
    return std::uint32_t{good[at]} | std::uint32_t{good[at + 1]} << 8 | std::uint32_t{good[at + 2]} << 16 |
           std::uint32_t{good[at + 3]} << 24;
  };
  // The header word at 12 is the offset of the table of ids, whose entries are 8 bytes each: a
  // length, then an offset. So ids + 8 is the second entry's length and ids + 12 its offset.
  const std::uint32_t ids = word(12);
  // The huge values also test the bounds arithmetic: 0xFFFFFFF0 plus the table's size wraps in 32
  // bits to a small number that would look in range. A length one too big takes in the string's
  // own NUL, so the byte checked for the terminator is the one after it.
  struct {
    const char* Why;
    std::vector<std::uint8_t> Bytes;
  } cases[] = {
      {"empty", {}},
      {"only a header", std::vector<std::uint8_t>(good.begin(), good.begin() + 20)},
      {"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 3)},
      {"another magic", put(good, 0, 0x12345678)},
      {"a later major revision", put(good, 4, 0x00020000)},
      {"a count past the file", put(good, 8, 0xFFFFFFFF)},
      {"a table past the file", put(good, 12, 0xFFFFFFF0)},
      {"a string past the file", put(good, ids + 12, 0xFFFFFF00)},
      {"a length past the file", put(good, ids + 8, 0xFFFFFFFF)},
      {"a string without its NUL", put(good, ids + 8, word(ids + 8) + 1)},
  };
  for (const auto& c : cases) EXPECT_FALSE(TMoCatalog::Parse(c.Bytes)) << c.Why;
  EXPECT_FALSE(TMoCatalog::Read(std::string(VELMORA_BINARY_DIR) + "/locale/no/such.mo"));
  // On Linux fopen can open a folder for reading and only the read fails, so checking the open
  // alone isn't enough.
  EXPECT_FALSE(TMoCatalog::Read(std::string(VELMORA_BINARY_DIR) + "/locale"));  // a folder
}

// ---- gettext's answers, language by language ----

TEST_F(TextsInLanguage, EachLanguageAnswersWithItsOwnCatalog) {
  // Ids are written in either language, so each catalog has some to translate. An id without a
  // translation comes back unchanged.
  struct {
    TLanguage Language;
    const char* Id;
    std::string Text;
  } cases[] = {
      {TLanguage::Korean, "롤플레잉 예제", "롤플레잉 예제"},
      {TLanguage::English, "롤플레잉 예제", "Velmora"},
      {TLanguage::Korean, "640 x 480 모드 실패 : ", "640 x 480 모드 실패 : "},
      {TLanguage::English, "640 x 480 모드 실패 : ", "The 640 x 480 mode failed : "},
      {TLanguage::Korean, "OK", "확인"},
      {TLanguage::English, "OK", "OK"},
      {TLanguage::Korean, "Cannot create canvas for NIL surface", "Cannot create canvas for NIL surface"},
      {TLanguage::Korean, "a message no catalog has", "a message no catalog has"},
  };
  // Back and forth, so that no answer is one gettext remembered from the other language.
  for (int round = 0; round < 2; ++round)
    for (const auto& c : cases) {
      UseLanguage(c.Language);
      EXPECT_EQ(std::string(Text(c.Id)), c.Text) << LanguageCode(c.Language) << ": " << c.Id;
    }
}

TEST_F(TextsInLanguage, ValuesGoIntoTheTranslatedSentence) {
  const char* id = "The map file \"%s\" is damaged: it holds %u bytes where %u are needed.";
  UseLanguage(TLanguage::English);
  EXPECT_EQ(Text(id, {"/m/Map.Dat", "1000", "50000"}),
            "The map file \"/m/Map.Dat\" is damaged: it holds 1000 bytes where 50000 are needed.");
  // The values keep their order, but the Korean sentence names the needed 50000 before the held
  // 1000, so its places must be numbered.
  UseLanguage(TLanguage::Korean);
  EXPECT_EQ(Text(id, {"/m/Map.Dat", "1000", "50000"}),
            "맵 파일 \"/m/Map.Dat\" 이(가) 손상되었습니다: 50000 바이트가 필요한데 1000 바이트뿐입니다.");
  UseLanguage(TLanguage::English);
  EXPECT_EQ(Text("스프라이트 시트 %s 를 찾을 수 없습니다", {"Vuro1"}), "Cannot find the sprite sheet Vuro1");
}
