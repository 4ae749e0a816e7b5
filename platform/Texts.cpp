#include "platform/Texts.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/ExeFolder.h"
#include "platform/FontMatch.h"
#include "platform/MoCatalog.h"
#include "platform/TextWrap.h"

namespace {

constexpr const char* Domain = "velmora";

}  // namespace

// gettext remembers the texts it has looked up until this count changes, which it leaves to a
// program that changes LANGUAGE (the gettext manual's own way).
// NOLINTNEXTLINE(bugprone-reserved-identifier): glibc's name for it
extern "C" int _nl_msg_cat_cntr;

namespace {

std::string CatalogFile(const std::string& folder, TLanguage language) {
  return folder + "/" + LanguageCode(language) + "/LC_MESSAGES/" + Domain + ".mo";
}

// The build puts the catalogs in locale/ beside the game; an install puts them in the system's
// locale folder, which the build names relative to the game's own, so that a DESTDIR or
// --prefix install finds them as well.
std::string CatalogFolder() {
  const std::string exe = ExeFolder();
  for (const std::string& folder : {exe + "locale", exe + VELMORA_LOCALE_FROM_GAME}) {
    std::error_code error;
    if (std::filesystem::is_regular_file(CatalogFile(folder, TLanguage::English), error)) return folder;
  }
  return exe + VELMORA_LOCALE_FROM_GAME;
}

// Whether one installed face holds every character of the language's texts, the box's button
// and ellipsis included; a language without a catalog shows its ids, which are checked by the
// catalog test instead.
bool FontsShow(TLanguage language) {
  const auto catalog = TMoCatalog::Read(CatalogFile(CatalogFolder(), language));
  if (!catalog) return true;
  std::string all = "OK" + std::string(Ellipsis);
  // Line breaks and tabs are layout, not characters a face must draw.
  for (const auto& [id, text] : catalog->Entries())
    for (const char c : text)
      if (static_cast<unsigned char>(c) >= 0x20) all += c;
  const auto face = MatchFontCovering(all);
  return face && face->CoversAll;
}

}  // namespace

const char* Text(const char* id) { return dgettext(Domain, id); }

TLanguage PlayerLanguage() {
  return LanguageOfLocale(MessagesLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")));
}

void UseLanguage(TLanguage language) {
  // gettext takes the catalog of LANGUAGE, which it heeds in any messages locale but "C". So
  // the choice above is the only one made, whatever locales the machine has: the messages
  // locale is the C library's own UTF-8 one, and the numbers keep the C locale's point.
  // NOLINTNEXTLINE(concurrency-mt-unsafe): called before any other thread starts
  setenv("LANGUAGE", LanguageCode(language), 1);
  if (std::setlocale(LC_MESSAGES, "C.UTF-8") == nullptr) std::setlocale(LC_MESSAGES, "");
  ++_nl_msg_cat_cntr;
  bindtextdomain(Domain, CatalogFolder().c_str());
  // Our text is UTF-8 everywhere, whatever the character type's locale says.
  bind_textdomain_codeset(Domain, "UTF-8");
}

TLanguage UsePlayerLanguage() {
  TLanguage language = PlayerLanguage();
  if (language != TLanguage::English && !FontsShow(language)) language = TLanguage::English;
  UseLanguage(language);
  return language;
}
