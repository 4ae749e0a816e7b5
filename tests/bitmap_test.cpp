/*
 * Checks reading BMP data, putting it on DirectDraw surfaces and building palettes from it. A
 * writer makes the bytes from a pixel function and a colour table, and that same function and
 * table, or a plain copy of the picture, then say what the decoder must give back. Damaged
 * headers, short data and malformed run-length codes must be refused, apart from a few clamped or
 * clipped cases. Surface tests mark the memory with a known byte, run the call, and read the
 * pixels back under a lock. Tests that search for files by name run in a scratch current
 * directory, which is state of the whole process and is put back afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <tuple>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "display/DirectDraw.h"
#include "media/BmpDecoder.h"
#include "media/DDUtils.h"
#include "media/Resources.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// A BMP written field by field, so tests can also write lies. A header size of 12 writes the
// OS/2 form (16-bit sizes, 3-byte table entries).
struct TBmpWriter {
  int Width = 5;
  int Height = 3;
  int Bits = 8;
  bool TopDown = false;
  bool FileHeader = true;
  std::uint32_t HeaderSize = 40;
  std::uint32_t Compression = 0;
  std::uint32_t ColorsUsed = 0;
  std::vector<std::uint32_t> Masks;              // bit fields
  std::vector<std::array<std::uint8_t, 4>> Table;  // blue, green, red, reserved
  // Gets x and y with the top row as y = 0, whatever order the rows are stored in. The result is a
  // table index up to 8 bits, and above that the raw pixel value, whose low bits are cut to the
  // pixel size.
  std::function<std::uint32_t(int, int)> Value = [](int, int) { return 0u; };  // top row first
  // Empty means "store the rows", so an empty code stream cannot be asked for directly.
  TBytes Codes;  // when set, stored instead of the rows (run-length codes)

  // Little-endian, without a bounds check: `at + 1` must lie inside the buffer. Higher bits of `v`
  // are dropped, so 0x12345 is stored as 45 23.
  static void Put16(TBytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  static void Put32(TBytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }

  // Works out each part's size first, allocates a zeroed buffer once, and then writes the parts at
  // fixed offsets. Header fields that are never written therefore stay 0, and the 1-bit and 4-bit
  // pixels can be ORed in.
  TBytes Build() const {
    const bool core = HeaderSize == 12;
    const std::size_t entrySize = core ? 3 : 4;
    // Masks follow a 40-byte header as extra bytes. In a longer header they lie inside it, at the
    // same offset 40, so they add nothing to the file size.
    const std::size_t masksInline = HeaderSize == 40 ? Masks.size() * 4 : 0;
    // Rows are padded to 4 bytes: 5 pixels of 8 bits give (40 + 31) / 32 * 4 = 8 bytes, of which 3
    // are padding.
    const std::size_t stride = (static_cast<std::size_t>(Width) * Bits + 31) / 32 * 4;
    const std::size_t fileHeader = FileHeader ? 14 : 0;
    // An 8-bit picture with a full table and a file header has its pixels at 14 + 40 + 256 * 4 =
    // 1078. Three rows of 8 bytes then make 1102 bytes in all.
    const std::size_t pixelsAt = fileHeader + HeaderSize + masksInline + Table.size() * entrySize;
    TBytes b(pixelsAt + (Codes.empty() ? stride * Height : Codes.size()));
    if (FileHeader) {
      b[0] = 'B';
      b[1] = 'M';
      Put32(b, 2, static_cast<std::uint32_t>(b.size()));
      // Without a file header this offset is not stored anywhere, and a reader has to derive it
      // from the header, masks and table.
      Put32(b, 10, static_cast<std::uint32_t>(pixelsAt));
    }
    const std::size_t h = fileHeader;
    Put32(b, h, HeaderSize);
    // The 12-byte form has no place for a sign, compression or a colour count. TopDown would still
    // reverse the stored rows without the header saying so, so leave it false here.
    if (core) {
      Put16(b, h + 4, static_cast<std::uint32_t>(Width));
      Put16(b, h + 6, static_cast<std::uint32_t>(Height));
      Put16(b, h + 8, 1);
      Put16(b, h + 10, static_cast<std::uint32_t>(Bits));
    } else {
      Put32(b, h + 4, static_cast<std::uint32_t>(Width));
      // A negative height marks rows stored from the top down.
      Put32(b, h + 8, static_cast<std::uint32_t>(TopDown ? -Height : Height));
      Put16(b, h + 12, 1);
      Put16(b, h + 14, static_cast<std::uint32_t>(Bits));
      Put32(b, h + 16, Compression);
      Put32(b, h + 32, ColorsUsed);
      // Offset 40 is right behind a 40-byte header and inside a 108-byte one, so one line serves
      // both.
      for (std::size_t i = 0; i < Masks.size(); ++i) Put32(b, h + 40 + i * 4, Masks[i]);
    }
    // Copies only `entrySize` bytes, which drops the reserved byte in the 12-byte form.
    for (std::size_t i = 0; i < Table.size(); ++i)
      std::memcpy(&b[h + HeaderSize + masksInline + i * entrySize], Table[i].data(), entrySize);
    if (!Codes.empty()) {
      std::copy(Codes.begin(), Codes.end(), b.begin() + static_cast<std::ptrdiff_t>(pixelsAt));
      return b;
    }
    for (int y = 0; y < Height; ++y) {
      // Bottom-up files start with the last row. At height 3, y = 0 goes to the third stored row,
      // 16 bytes in when the stride is 8.
      const std::size_t row = pixelsAt + stride * (TopDown ? y : Height - 1 - y);
      for (std::size_t x = 0; x < static_cast<std::size_t>(Width); ++x) {
        const std::uint32_t v = Value(static_cast<int>(x), y);
        switch (Bits) {
          // The leftmost pixel takes the highest bit of its byte, and with 4 bits the high half.
          case 1: b[row + x / 8] |= static_cast<std::uint8_t>((v & 1) << (7 - x % 8)); break;
          case 4: b[row + x / 2] |= static_cast<std::uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
          case 8: b[row + x] = static_cast<std::uint8_t>(v); break;
          case 16: Put16(b, row + x * 2, v); break;
          case 24:
            b[row + x * 3] = static_cast<std::uint8_t>(v);
            b[row + x * 3 + 1] = static_cast<std::uint8_t>(v >> 8);
            b[row + x * 3 + 2] = static_cast<std::uint8_t>(v >> 16);
            break;
          default: Put32(b, row + x * 4, v); break;
        }
      }
    }
    return b;
  }
};

// Green is 255 - i, so up to 256 entries all differ and a wrong index shows up as a wrong colour.
// The reserved byte is i, mostly nonzero, which lets the palette tests see whether a reader keeps
// or drops it. Entry 5 is blue 35, green 250, red 95, reserved 5.
std::vector<std::array<std::uint8_t, 4>> DistinctTable(int count) {
  std::vector<std::array<std::uint8_t, 4>> table;
  for (int i = 0; i < count; ++i)
    table.push_back({static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i),
                     static_cast<std::uint8_t>(i ^ 0x5A), static_cast<std::uint8_t>(i)});
  if (count > 0) table[0] = {0, 0, 0, 0};  // the sheet's black
  return table;
}

// The table stores blue first, while the colour is given red first.
TBmpColor TableColor(const std::array<std::uint8_t, 4>& e) { return {e[2], e[1], e[0]}; }

// A palette image: index pattern over a table of 2^bits distinct colours.
TBmpWriter Paletted(int bits) {
  // ColorsUsed stays 0 here, which has to be read as the full table of 2^bits entries. At 1 bit
  // the pattern is a checkerboard; at 8 bits the default 5 x 3 picture uses indices up to 4 * 5 +
  // 2 * 3 = 26.
  TBmpWriter w;
  w.Bits = bits;
  w.Table = DistinctTable(1 << bits);
  w.Value = [bits](int x, int y) { return static_cast<std::uint32_t>((x * 5 + y * 3) % (1 << bits)); };
  return w;
}

std::vector<std::uint8_t> Exactly(const TBytes& bytes, std::size_t size) {
  // A fresh allocation of exactly `size` bytes, so the sanitizer sees any read past it.
  return TBytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// One picture form together with its expected colours. Expected is given the finished writer, so
// it can work from the same Value and Table that made the bytes.
struct TDecodeCase {
  const char* Name;
  std::function<TBmpWriter()> Make;
  std::function<TBmpColor(const TBmpWriter&, int, int)> Expected;
};

TBmpColor FromTable(const TBmpWriter& w, int x, int y) { return TableColor(w.Table[w.Value(x, y)]); }

// The two value lists and Primaries run in step: entry i of either list must decode to
// Primaries[i]. 0x7FFF has to reach 255 and not 31 * 8 = 248, so channels are stretched to the
// full range. The last entry, blue at step 1 of 31, becomes 8.
constexpr std::uint32_t Rgb555[] = {0x0000, 0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x0001};
constexpr std::uint32_t Rgb565[] = {0x0000, 0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0001};
constexpr TBmpColor Primaries[] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 8}};

// Keeps the bare pointer in the lambda, so `values` must hold at least 6 entries and outlive the
// writer. The arrays above are static.
TBmpWriter TrueColour(int bits, const std::uint32_t* values) {
  TBmpWriter w;
  w.Bits = bits;
  w.Value = [values](int x, int y) { return values[(x + y) % 6]; };
  return w;
}

const TDecodeCase DecodeCases[] = {
    {"1 bit", [] { return Paletted(1); }, FromTable},
    {"4 bits", [] { return Paletted(4); }, FromTable},
    {"8 bits", [] { return Paletted(8); }, FromTable},
    {"8 bits, 20 colours used",
     [] {
       // Without a file header the pixels are found only by counting 20 table entries instead of
       // 256, so a reader that ignores the count would take them from the wrong place.
       TBmpWriter w = Paletted(8);
       w.Table.resize(20);
       w.ColorsUsed = 20;
       w.Value = [](int x, int y) { return static_cast<std::uint32_t>((x + y * 5) % 20); };
       return w;
     },
     FromTable},
    {"8 bits, V5 header", [] { auto w = Paletted(8); w.HeaderSize = 124; return w; }, FromTable},
    {"16 bits 5-5-5", [] { return TrueColour(16, Rgb555); },
     [](const TBmpWriter&, int x, int y) { return Primaries[(x + y) % 6]; }},
    {"16 bits 5-6-5 bit fields",
     [] {
       auto w = TrueColour(16, Rgb565);
       w.Compression = 3;
       // These masks add 12 bytes between the 40-byte header and the pixels.
       w.Masks = {0xF800, 0x07E0, 0x001F};
       return w;
     },
     [](const TBmpWriter&, int x, int y) { return Primaries[(x + y) % 6]; }},
    {"16 bits 5-6-5 bit fields in a V4 header",
     [] {
       auto w = TrueColour(16, Rgb565);
       w.Compression = 3;
       // Same masks, now inside the header, so the pixels follow the 108 bytes directly. A reader
       // that skipped 12 more bytes would be off by one row, since a row of 5 pixels of 16 bits
       // takes 12 bytes.
       w.HeaderSize = 108;
       w.Masks = {0xF800, 0x07E0, 0x001F};
       return w;
     },
     [](const TBmpWriter&, int x, int y) { return Primaries[(x + y) % 6]; }},
    {"24 bits",
     [] {
       TBmpWriter w;
       w.Bits = 24;
       w.Value = [](int x, int y) { return static_cast<std::uint32_t>(x * 0x112233 + y * 0x405060) & 0xFFFFFF; };
       return w;
     },
     [](const TBmpWriter& w, int x, int y) {
       // The low byte is stored first and is blue, so red comes from bits 16 to 23.
       const std::uint32_t v = w.Value(x, y);
       return TBmpColor{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                        static_cast<std::uint8_t>(v)};
     }},
    {"32 bits, top byte ignored",
     [] {
       TBmpWriter w;
       w.Bits = 32;
       // The nonzero top byte must not change the colour or cause a refusal.
       w.Value = [](int x, int y) { return 0xAB000000u | ((x * 0x132435u + y * 0x0A0B0Cu) & 0xFFFFFF); };
       return w;
     },
     [](const TBmpWriter& w, int x, int y) {
       const std::uint32_t v = w.Value(x, y);
       return TBmpColor{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                        static_cast<std::uint8_t>(v)};
     }},
};

class DecodeTest : public ::testing::TestWithParam<TDecodeCase> {};

// Each form is built four ways: either row order, with and without the file header. After the
// pixels match, each shorter prefix must be refused. The writer leaves nothing behind the last
// row, so this covers the padding too: an 8-bit picture that lacks just the final padding byte is
// not accepted.
TEST_P(DecodeTest, EveryRowOrderAndFormDecodesAndEveryPrefixIsRejected) {
  for (const bool topDown : {false, true})
    for (const bool fileHeader : {true, false}) {
      SCOPED_TRACE(std::string(topDown ? "top-down" : "bottom-up") + (fileHeader ? ", file" : ", resource"));
      TBmpWriter w = GetParam().Make();
      w.TopDown = topDown;
      w.FileHeader = fileHeader;
      const TBytes bytes = w.Build();
      const auto image = DecodeBmp(bytes);
      ASSERT_TRUE(image);
      // The decoded height is positive for top-down pictures too, because the sign only gives the
      // row order.
      EXPECT_EQ(image->Width, w.Width);
      EXPECT_EQ(image->Height, w.Height);
      ASSERT_EQ(image->Pixels.size(), static_cast<std::size_t>(w.Width * w.Height));
      EXPECT_EQ(image->HasIndices(), w.Bits <= 8);
      for (int y = 0; y < w.Height; ++y)
        for (int x = 0; x < w.Width; ++x) {
          const TBmpColor want = GetParam().Expected(w, x, y);
          const TBmpColor got = image->Pixels[y * w.Width + x];
          ASSERT_EQ(got, want) << "pixel " << x << "," << y << " got " << int(got.R) << " " << int(got.G) << " "
                               << int(got.B);
          if (w.Bits <= 8) {
            // Indices are kept next to the colours, in the same top-row-first order as Pixels.
            ASSERT_EQ(image->Indices[y * w.Width + x], w.Value(x, y));
          }
        }
      for (std::size_t size = 0; size < bytes.size(); ++size)
        ASSERT_FALSE(DecodeBmp(Exactly(bytes, size))) << "accepted a prefix of " << size << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeTest, ::testing::ValuesIn(DecodeCases),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so "1 bit"
                           // becomes "1_bit". Two case names that differ only in punctuation would
                           // collide.
                           std::string name;
                           for (const char c : std::string(info.param.Name))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// Offsets in the tests below count from the start of the bytes. Behind a file header the colour
// count is at 14 + 32 = 46, in a bare DIB at 32.
void Poke32(TBytes& b, std::size_t at, std::uint32_t v) { TBmpWriter::Put32(b, at, v); }
void Poke16(TBytes& b, std::size_t at, std::uint32_t v) { TBmpWriter::Put16(b, at, v); }

TEST(DecodeBmp, LyingHeadersAreRejected) {
  // A 1102-byte file with pixels at 1078. One row more needs 1078 + 4 * 8 = 1110 bytes. Taken as
  // run-length codes, the rows never give an end code: the last 8 bytes, 0 5 10 15 20 0 0 0, are
  // an absolute run of five with its padding, and then the data is over. With a header size of 12,
  // the height is read from the upper half of the 32-bit width, which is 0.
  const TBytes good = Paletted(8).Build();
  ASSERT_TRUE(DecodeBmp(good));
  const struct {
    const char* Name;
    std::function<void(TBytes&)> Lie;
  } lies[] = {
      {"pixels at the end", [](TBytes& b) { Poke32(b, 10, static_cast<std::uint32_t>(b.size())); }},
      {"pixels far past the end", [](TBytes& b) { Poke32(b, 10, 0xFFFFFFF0u); }},
      {"one row more than present", [](TBytes& b) { Poke32(b, 22, 4); }},
      {"a thousand rows", [](TBytes& b) { Poke32(b, 22, 1000); }},
      {"wider than the rows", [](TBytes& b) { Poke32(b, 18, 100); }},
      {"huge width", [](TBytes& b) { Poke32(b, 18, 0x7FFFFFFF); }},
      {"negative width", [](TBytes& b) { Poke32(b, 18, static_cast<std::uint32_t>(-5)); }},
      {"zero height", [](TBytes& b) { Poke32(b, 22, 0); }},
      {"most negative height", [](TBytes& b) { Poke32(b, 22, 0x80000000u); }},
      {"7 bits", [](TBytes& b) { Poke16(b, 28, 7); }},
      {"no planes", [](TBytes& b) { Poke16(b, 26, 0); }},
      {"rows taken for run-length codes: no end code", [](TBytes& b) { Poke32(b, 30, 1); }},
      {"bit fields on 8 bits", [](TBytes& b) { Poke32(b, 30, 3); }},
      {"core header size", [](TBytes& b) { Poke32(b, 14, 12); }},
      {"header larger than the file", [](TBytes& b) { Poke32(b, 14, 0xFFFFFFFFu); }},
      {"not a bitmap", [](TBytes& b) { b[1] = 'X'; }},
  };
  for (const auto& lie : lies) {
    // A fresh copy for each lie, so that one damaged field is the only reason for the refusal.
    TBytes bad = good;
    lie.Lie(bad);
    EXPECT_FALSE(DecodeBmp(bad)) << lie.Name;
  }
}

TEST(DecodeBmp, ColourCountIsClampedAndIndicesPastTheTableReadBlack) {
  TBmpWriter w = Paletted(8);
  // The claimed count is cut to the 256 entries that 8-bit indices can reach, and the file is
  // still accepted.
  w.ColorsUsed = 0xFFFFFFFFu;
  auto image = DecodeBmp(w.Build());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Table.size(), 256u);

  w = Paletted(8);
  w.Table.resize(2);
  w.ColorsUsed = 2;
  // Gives the indices 0, 60, 120, 180 and 240 over a table of two. The index is kept as stored and
  // only the colour falls back to black.
  w.Value = [](int x, int) { return static_cast<std::uint32_t>(x * 60); };
  image = DecodeBmp(w.Build());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Indices[1], 60);
  EXPECT_EQ(image->Pixels[1], TBmpColor{});
}

// ---- run-length codes and the OS/2 header

// Run-length codes of the writer's picture, bottom row first: repeats as encoded runs (for 4 bits
// two alternating nibbles), the rest as absolute runs; with `skipZeros`, stretches of index 0 as
// deltas or line ends. The last row ends with the end-of-bitmap code alone.
TBytes EncodeRle(const TBmpWriter& w, bool skipZeros) {
  const bool nibbles = w.Bits == 4;
  TBytes codes;
  std::vector<std::uint8_t> literal;
  // Writes out the collected pixels and empties the list. It has to run before another kind of
  // code is added, or the pixels would come out of order.
  const auto flush = [&] {
    // An absolute run needs a count of at least 3, because 0, 1 and 2 after a zero byte mean end
    // of line, end of bitmap and delta. Shorter leftovers become encoded runs of one pixel.
    if (literal.size() >= 3) {
      codes.insert(codes.end(), {0, static_cast<std::uint8_t>(literal.size())});
      const std::size_t start = codes.size();
      for (std::size_t i = 0; i < literal.size(); ++i)
        if (!nibbles) codes.push_back(literal[i]);
        else if (i % 2 == 0) codes.push_back(static_cast<std::uint8_t>(literal[i] << 4));
        else codes.back() |= literal[i];
      // Absolute data is padded to an even number of bytes, counted from its own start. 13 pixels
      // of 4 bits take 7 bytes and one of padding.
      if ((codes.size() - start) % 2 != 0) codes.push_back(0);
    } else {
      // With 4 bits the first pixel of an encoded run comes from the high half, so a single pixel
      // is shifted there.
      for (const std::uint8_t v : literal) codes.insert(codes.end(), {1, static_cast<std::uint8_t>(nibbles ? v << 4 : v)});
    }
    literal.clear();
  };
  for (int y = w.Height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row;
    for (int x = 0; x < w.Width; ++x) row.push_back(static_cast<std::uint8_t>(w.Value(x, y)));
    for (int x = 0; x < w.Width;) {
      int zeros = 0;
      while (x + zeros < w.Width && row[x + zeros] == 0) ++zeros;
      // Skipped pixels are not written at all, so the result is right only if the decoder starts
      // from index 0. Zeros that reach the row end need no delta, as the line end passes over
      // them. The count must fit in a byte, which holds for the narrow pictures used here.
      if (skipZeros && zeros >= 2) {
        flush();
        if (x + zeros < w.Width) codes.insert(codes.end(), {0, 2, static_cast<std::uint8_t>(zeros), 0});
        x += zeros;
        continue;
      }
      const int period = nibbles ? 2 : 1;
      // Compares each pixel with the one `period` places back in the pattern. With nibbles the
      // second pixel always matches itself, so 9 4 9 4 counts as one run. The count stops at 255,
      // the largest a byte holds.
      int n = 1;
      while (x + n < w.Width && n < 255 && row[x + n] == row[x + n % period]) ++n;
      // From 3 pixels on, row[x + 1] is sure to exist for the second nibble.
      if (n >= 3) {
        flush();
        codes.insert(codes.end(), {static_cast<std::uint8_t>(n),
                                   static_cast<std::uint8_t>(nibbles ? row[x] << 4 | row[x + 1] : row[x])});
        x += n;
      } else {
        literal.push_back(row[x++]);
        // The count of an absolute run is one byte too, so a longer stretch is split.
        if (literal.size() == 255) flush();
      }
    }
    flush();
    codes.insert(codes.end(), {0, static_cast<std::uint8_t>(y == 0 ? 1 : 0)});
  }
  return codes;
}

// 13 x 5 (odd, so absolute runs need their padding) with repeats, alternating pairs, stretches of
// index 0 inside and at the ends of rows, and a row that is empty but for one pixel.
TBmpWriter RlePicture(int bits) {
  TBmpWriter w;
  w.Width = 13;
  w.Height = 5;
  w.Bits = bits;
  w.Table = DistinctTable(1 << bits);
  // The 16 pattern values times 17 run from 0 to 255; with 4 bits they are used as they are.
  const std::uint32_t scale = bits == 8 ? 17 : 1;  // reaches the high indices of 8 bits too
  // Row 2 alternates 9 and 4: at 4 bits that is the single run 13 0x94, at 8 bits an absolute run.
  // Row 3 has 13 different values, so it stays absolute at both depths and needs its padding byte.
  // Row 1 with skipped zeros becomes a delta of 6, one pixel, and a line end.
  w.Value = [scale](int x, int y) -> std::uint32_t {
    switch (y) {
      case 0: return scale * (x < 5 ? 3 : (x * 7 + 1) % 16);
      case 1: return x == 6 ? scale * 5 : 0;
      case 2: return scale * (x % 2 != 0 ? 4 : 9);
      case 3: return scale * ((x * 5 + 9) % 16);
      default: return x < 4 || x > 10 ? 0 : scale * 11;
    }
  };
  return w;
}

// The codes are fixed at this point. Changing Value, Width or Bits on the result later does not
// encode it again, which the header tests below make use of.
TBmpWriter Rle(TBmpWriter w, bool skipZeros) {
  w.Compression = w.Bits == 8 ? 1 : 2;
  w.Codes = EncodeRle(w, skipZeros);
  return w;
}

// Only for 1, 4, 8 and 24 bits, and for pictures without masks or compression, which this header
// cannot express.
TBmpWriter Os2(TBmpWriter w) {
  w.HeaderSize = 12;
  return w;
}

// The same picture stored plain, behind a 40-byte header.
TBmpWriter Uncompressed(TBmpWriter w) {
  w.HeaderSize = 40;
  w.Compression = 0;
  w.Codes.clear();
  return w;
}

// No expected colours here: the picture is compared with its own uncompressed form.
struct TVariantCase {
  const char* Name;
  std::function<TBmpWriter()> Make;
};

const TVariantCase VariantCases[] = {
    {"RLE8", [] { return Rle(RlePicture(8), false); }},
    {"RLE8 with deltas and line ends", [] { return Rle(RlePicture(8), true); }},
    {"RLE4", [] { return Rle(RlePicture(4), false); }},
    {"RLE4 with deltas and line ends", [] { return Rle(RlePicture(4), true); }},
    {"OS2 1 bit", [] { return Os2(Paletted(1)); }},
    {"OS2 4 bits", [] { return Os2(Paletted(4)); }},
    {"OS2 8 bits", [] { return Os2(RlePicture(8)); }},
    {"OS2 24 bits",
     [] {
       TBmpWriter w;
       w.Bits = 24;
       w.Value = [](int x, int y) { return static_cast<std::uint32_t>(x * 0x112233 + y * 0x405060) & 0xFFFFFF; };
       return Os2(w);
     }},
};

// A failed ASSERT leaves only this function and the caller goes on. The size checks come first, so
// the loop cannot index past the shorter picture. Channels are widened to int before the
// subtraction, so a difference may be negative.
void ExpectSamePicture(const TBmpImage& got, const TBmpImage& want, int tolerance = 0) {
  ASSERT_EQ(got.Width, want.Width);
  ASSERT_EQ(got.Height, want.Height);
  ASSERT_EQ(got.Pixels.size(), want.Pixels.size());
  for (std::size_t i = 0; i < want.Pixels.size(); ++i) {
    const TBmpColor a = got.Pixels[i], b = want.Pixels[i];
    ASSERT_LE(std::abs(a.R - b.R), tolerance) << "pixel " << i % want.Width << "," << i / want.Width;
    ASSERT_LE(std::abs(a.G - b.G), tolerance) << "pixel " << i % want.Width << "," << i / want.Width;
    ASSERT_LE(std::abs(a.B - b.B), tolerance) << "pixel " << i % want.Width << "," << i / want.Width;
  }
}

class VariantTest : public ::testing::TestWithParam<TVariantCase> {};

// The reference is the same writer stored plainly, a form that DecodeTest checks against the pixel
// function itself. Only bottom-up pictures are used, since run-length codes with a negative height
// are refused and the 12-byte header has no sign.
TEST_P(VariantTest, DecodesLikeTheUncompressedOriginalAndEveryPrefixIsRejected) {
  for (const bool fileHeader : {true, false}) {
    SCOPED_TRACE(fileHeader ? "file" : "resource");
    TBmpWriter w = GetParam().Make();
    w.FileHeader = fileHeader;
    const TBytes bytes = w.Build();
    const auto original = DecodeBmp(Uncompressed(w).Build());
    ASSERT_TRUE(original);
    const auto image = DecodeBmp(Exactly(bytes, bytes.size()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->BitCount, w.Bits);
    EXPECT_EQ(image->Indices, original->Indices);
    // The plain form stores a nonzero reserved byte in most entries and the 12-byte form stores
    // none, yet both tables must come out equal.
    EXPECT_EQ(image->Table, original->Table);
    ExpectSamePicture(*image, *original);
    // For run-length pictures the last two bytes are the end-of-bitmap code, so any cut loses it.
    for (std::size_t size = 0; size < bytes.size(); ++size)
      ASSERT_FALSE(DecodeBmp(Exactly(bytes, size))) << "accepted a prefix of " << size << " bytes";
  }
}

INSTANTIATE_TEST_SUITE_P(BottomUpOnly, VariantTest, ::testing::ValuesIn(VariantCases),
                         [](const auto& info) {
                           std::string name;
                           for (const char c : std::string(info.param.Name))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// A file that cannot be opened gives an empty vector, which then fails at the check on the decoded
// picture.
TBytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fuzz seeds are small pictures ImageMagick wrote in every form it has (the RLE4, delta and
// top-down ones re-encoded by hand); each must show the same pixels as its uncompressed sibling.
TEST(DecodeBmp, ImageMagickFilesDecodeLikeTheirUncompressedOriginal) {
  // The macro has to be a string literal, as it is joined to the path at compile time. The path
  // does not depend on the current directory.
  const std::string dir = VELMORA_SOURCE_DIR "/fuzz/corpus/bmp_fuzz/";
  const struct {
    const char* File;
    const char* Original;
    int Tolerance;  // 16-bit files keep 5 or 6 bits a channel: one step of 5 bits
  } cases[] = {
      {"crop-rle8.bmp", "crop-none.bmp", 0},       {"crop-rle8-v5.bmp", "crop-none.bmp", 0},
      {"crop-rle8-delta.bmp", "crop-none.bmp", 0}, {"crop-os2.bmp", "crop-none.bmp", 0},
      {"crop-24.bmp", "crop-none.bmp", 0},         {"crop-24-os2.bmp", "crop-none.bmp", 0},
      {"crop-24-top-down.bmp", "crop-none.bmp", 0}, {"crop-32.bmp", "crop-none.bmp", 0},
      {"crop-565.bmp", "crop-none.bmp", 8},        {"crop-555.bmp", "crop-none.bmp", 8},
      {"crop-none.dib", "crop-none.bmp", 0},       {"crop-os2.dib", "crop-none.bmp", 0},
      {"crop4-rle4.bmp", "crop4-none.bmp", 0},     {"crop4-rle4-delta.bmp", "crop4-none.bmp", 0},
      {"crop4-rle4.dib", "crop4-none.bmp", 0},     {"crop4-rle8.bmp", "crop4-none.bmp", 0},
      {"crop4-os2.bmp", "crop4-none.bmp", 0},      {"grad-rle8.bmp", "grad-none.bmp", 0},
      {"grad-os2.bmp", "grad-none.bmp", 0},        {"grad-24.bmp", "grad-none.bmp", 0},
      {"mono-os2.bmp", "mono-none.bmp", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const TBytes bytes = ReadBytes(dir + c.File);
    const auto original = DecodeBmp(ReadBytes(dir + c.Original));
    ASSERT_TRUE(original);
    const auto image = DecodeBmp(bytes);
    ASSERT_TRUE(image);
    ExpectSamePicture(*image, *original, c.Tolerance);
  }
}

// Hand-written codes for a 5 x 3 picture. Bad geometry is clipped; codes that stop short are refused.
TEST(DecodeBmp, RunLengthCodesAreClippedToThePictureOrRefused) {
  using TRows = std::vector<std::vector<std::uint8_t>>;  // top row first
  // An empty list of rows stands for "must not decode", since a picture that decodes has three
  // rows.
  const TRows refused;
  // Codes start at the bottom left and move up. In 9 7, 0 0, 2 1, 0 1 the nine 7s are cut to the
  // five of the bottom row, the line end moves up, and two 1s start the middle row. In the delta
  // case, 1 5 leaves x at 1, and 0 2 2 1 moves to x = 3 one row up, where the 6 lands. Without
  // padding, 0 3 1 2 3 0 1 uses up the 0 as padding, and the lone 1 is half a code.
  const struct {
    const char* Name;
    int Bits;
    TBytes Codes;
    TRows Want;
  } cases[] = {
      {"run past the row end is clipped", 8, {9, 7, 0, 0, 2, 1, 0, 1}, {{0, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {7, 7, 7, 7, 7}}},
      {"no wrap into the next row", 8, {4, 7, 3, 5, 0, 0, 1, 2, 0, 1}, {{0, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {7, 7, 7, 7, 5}}},
      {"a full row takes no more", 8, {5, 7, 2, 5, 0, 0, 1, 2, 0, 1}, {{0, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {7, 7, 7, 7, 7}}},
      {"absolute run past the row end", 8, {0, 7, 1, 2, 3, 4, 5, 6, 7, 0, 0, 1}, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 2, 3, 4, 5}}},
      {"absolute run after a run", 8, {2, 9, 0, 3, 1, 2, 3, 0, 0, 1}, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {9, 9, 1, 2, 3}}},
      {"delta right and up", 8, {1, 5, 0, 2, 2, 1, 1, 6, 0, 1}, {{0, 0, 0, 0, 0}, {0, 0, 0, 6, 0}, {5, 0, 0, 0, 0}}},
      {"delta past the right edge", 8, {0, 2, 9, 0, 3, 7, 0, 0, 1, 1, 0, 1}, {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
      {"delta past the image", 8, {0, 2, 200, 200, 4, 7, 0, 0, 4, 7, 0, 1}, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
      {"more line ends than rows", 8, {0, 0, 0, 0, 0, 0, 0, 0, 4, 7, 0, 1}, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
      {"early end of bitmap; what follows is ignored", 8, {4, 3, 0, 1, 4, 4}, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {3, 3, 3, 3, 0}}},
      {"absolute run past the data", 8, {0, 20, 1, 2, 3, 0, 1}, refused},
      {"absolute run without its padding", 8, {0, 3, 1, 2, 3, 0, 1}, refused},
      {"missing end of bitmap", 8, {5, 3, 0, 0, 5, 3, 0, 0, 5, 3, 0, 0}, refused},
      {"delta cut short", 8, {0, 2, 1}, refused},
      {"half a code", 8, {4}, refused},
      {"no codes", 8, {}, refused},
      {"4 bits: encoded run alternates nibbles", 4, {7, 0x12, 0, 1}, {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 2, 1, 2, 1}}},
      {"4 bits: absolute run padded to a word", 4, {0, 5, 0x12, 0x34, 0x50, 0, 0, 0, 1, 0xF0, 0, 1},
       {{0, 0, 0, 0, 0}, {15, 0, 0, 0, 0}, {1, 2, 3, 4, 5}}},
      {"4 bits: odd absolute run takes its last half byte", 4, {0, 5, 0x12, 0x34, 0x00, 0x00, 1, 0xF0, 0, 1},
       {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {1, 2, 3, 4, 0}}},
      {"4 bits: absolute run without its padding", 4, {0, 5, 0x12, 0x34, 0x50, 0, 1}, refused},
      {"4 bits: odd absolute run past the row end", 4, {0, 7, 0x12, 0x34, 0x56, 0x70, 0, 0, 3, 0xFF, 0, 1},
       {{0, 0, 0, 0, 0}, {15, 15, 15, 0, 0}, {1, 2, 3, 4, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBmpWriter w;
    // Width and height stay at the writer's 5 x 3, which the rows in the cases and the loops below
    // rely on.
    w.Bits = c.Bits;
    w.Table = DistinctTable(1 << c.Bits);
    w.Compression = c.Bits == 8 ? 1 : 2;
    w.Codes = c.Codes;
    if (c.Codes.empty()) w.Codes = {0xEE};  // the writer stores rows for empty codes; cut the byte off below
    TBytes bytes = w.Build();
    if (c.Codes.empty()) bytes.pop_back();
    const auto image = DecodeBmp(Exactly(bytes, bytes.size()));
    ASSERT_EQ(image.has_value(), !c.Want.empty());
    // For the refused cases the check above is the whole test.
    if (!image) continue;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        const std::uint8_t want = c.Want[y][x];
        ASSERT_EQ(image->Indices[y * 5 + x], want) << x << "," << y;
        // Pixels no code touched keep index 0, and their colour still comes from the table.
        ASSERT_EQ(image->Pixels[y * 5 + x], TableColor(w.Table[want])) << x << "," << y;
      }
  }
}

TEST(DecodeBmp, RunLengthHeadersThatDoNotFitAreRejected) {
  // These change the writer and not the finished bytes, so the offsets and the table stay
  // consistent and only the pairing of compression, depth and row order is wrong.
  const struct {
    const char* Name;
    std::function<void(TBmpWriter&)> Change;
  } cases[] = {
      {"top-down", [](TBmpWriter& w) { w.TopDown = true; }},
      {"RLE8 with 4 bits", [](TBmpWriter& w) { w.Bits = 4, w.Table.resize(16); }},
      {"RLE8 with 1 bit", [](TBmpWriter& w) { w.Bits = 1, w.Table.resize(2); }},
      {"RLE4 with 8 bits", [](TBmpWriter& w) { w.Compression = 2; }},
      {"RLE8 with 24 bits", [](TBmpWriter& w) { w.Bits = 24, w.Table.clear(); }},
      {"RLE24", [](TBmpWriter& w) { w.Bits = 24, w.Table.clear(), w.Compression = 4; }},
  };
  TBmpWriter good = Rle(RlePicture(8), false);
  ASSERT_TRUE(DecodeBmp(good.Build()));
  for (const auto& c : cases) {
    TBmpWriter w = good;
    c.Change(w);
    EXPECT_FALSE(DecodeBmp(w.Build())) << c.Name;
  }

  TBytes bytes = good.Build();
  // An offset one past the end must be refused before any code is read.
  Poke32(bytes, 10, static_cast<std::uint32_t>(bytes.size()) + 1);  // codes start past the end
  EXPECT_FALSE(DecodeBmp(bytes));

  // A few bytes of codes may claim a huge picture: the claim is bounded, not the file.
  TBmpWriter small = good;
  small.Codes = {0, 1};  // end of bitmap at once
  // With Codes set, Build stores no rows, so each file is 14 + 40 + 1024 + 2 = 1080 bytes whatever
  // size it claims. 2048 x 2048 is 4194304 pixels and still accepted; one more column is not.
  for (const auto& [width, height, fits] : {std::tuple{2048, 2048, true}, std::tuple{2049, 2048, false},
                                            std::tuple{16384, 16384, false}}) {
    small.Width = width;
    small.Height = height;
    EXPECT_EQ(DecodeBmp(small.Build()).has_value(), fits) << width << " x " << height;
  }
}

TEST(DecodeBmp, Os2HeadersThatDoNotFitAreRejected) {
  // 14 + 12 + 256 * 3 + 24 = 818 bytes. In the 12-byte header the width is at 18, the height at
  // 20, the planes at 22 and the depth at 24.
  const TBytes good = Os2(Paletted(8)).Build();
  ASSERT_TRUE(DecodeBmp(good));
  const struct {
    const char* Name;
    // The two depth lies also add 1000 bytes, so a lack of pixel data cannot be the reason for the
    // refusal. The last one leaves 255 of 256 table entries.
    std::function<void(TBytes&)> Lie;
  } lies[] = {
      {"no width", [](TBytes& b) { Poke16(b, 18, 0); }},
      {"no height", [](TBytes& b) { Poke16(b, 20, 0); }},
      {"wider than the rows", [](TBytes& b) { Poke16(b, 18, 100); }},
      {"wider than allowed", [](TBytes& b) { Poke16(b, 18, MaxBmpSide + 1); }},
      {"two planes", [](TBytes& b) { Poke16(b, 22, 2); }},
      {"16 bits", [](TBytes& b) { Poke16(b, 24, 16), b.resize(b.size() + 1000); }},
      {"32 bits", [](TBytes& b) { Poke16(b, 24, 32), b.resize(b.size() + 1000); }},
      {"header cut short", [](TBytes& b) { b.resize(14 + 11); }},
      {"table cut short", [](TBytes& b) { b.resize(14 + 12 + 255 * 3); }},
  };
  for (const auto& lie : lies) {
    TBytes bad = good;
    lie.Lie(bad);
    EXPECT_FALSE(DecodeBmp(Exactly(bad, bad.size()))) << lie.Name;
  }
}

// ---- conversion to surface formats

struct TFormatCase {
  const char* Name;
  TPixelFormat Format;
};
// Shared by the conversion, copy and clear tests, so a format added here is covered by all three.
const TFormatCase Formats[] = {
    {"8-bit palette", Palette8Format}, {"5-6-5", Rgb565Format}, {"5-5-5", Rgb555Format},
    {"24 bits", Rgb888Format},         {"32 bits", Xrgb8888Format},
};

TEST(BitmapColorToPixel, BlackIsZeroAndNothingElseIs) {
  for (const auto& f : Formats) {
    SCOPED_TRACE(f.Name);
    EXPECT_EQ(BitmapColorToPixel(f.Format, {0, 0, 0}), 0u);
    // White sets all mask bits, or is the last palette index.
    const std::uint32_t white = IsPaletted(f.Format) ? 255u : f.Format.RBitMask | f.Format.GBitMask | f.Format.BBitMask;
    EXPECT_EQ(BitmapColorToPixel(f.Format, {255, 255, 255}), white);
    if (!IsPaletted(f.Format)) {
      EXPECT_EQ(BitmapColorToPixel(f.Format, {255, 0, 0}), f.Format.RBitMask);
      EXPECT_EQ(BitmapColorToPixel(f.Format, {0, 0, 255}), f.Format.BBitMask);
    }
    // Tries 1727 dark colours. A 5-bit channel loses its low 3 bits, so a colour such as 3, 2, 1
    // would round to 0 and look like black; the conversion must return something else for it.
    for (int r = 0; r < 12; ++r)
      for (int g = 0; g < 12; ++g)
        for (int b = 0; b < 12; ++b) {
          if (r + g + b == 0) continue;
          const std::uint32_t p = BitmapColorToPixel(f.Format, {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)});
          ASSERT_NE(p, 0u) << r << "," << g << "," << b;
        }
    // In 16 bits 1, 1, 1 rounds to nothing and is raised to pixel value 1. With 24 or 32 bits it
    // fits exactly.
    EXPECT_EQ(BitmapColorToPixel(f.Format, {1, 1, 1}), IsPaletted(f.Format) ? 1u : (f.Format.RGBBitCount >= 24 ? 0x010101u : 1u));
  }
}

// Call only while the surface is locked, with x and y inside it. Bytes are joined low byte first,
// so 3-byte pixels work and nothing past the pixel is read.
std::uint32_t ReadPixel(const TSurfaceDesc& d, int x, int y) {
  const int bytes = BytesPerPixelOf(d.PixelFormat);
  const auto* p = static_cast<const std::uint8_t*>(d.Surface) + std::ptrdiff_t{y} * d.Pitch + std::ptrdiff_t{x} * bytes;
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return v;
}

// Runs `look` on the locked pixels of the surface.
void Inspect(const TRef<TSurface>& s, const std::function<void(const TSurfaceDesc&)>& look) {
  // If the lock fails, `look` is not called. An ASSERT inside `look` leaves only the lambda, so
  // the surface is still unlocked afterwards.
  TSurfaceDesc d;
  ASSERT_EQ(s->Lock(nullptr, d, LockWait), DD_OK);
  look(d);
  ASSERT_EQ(s->Unlock(d.Surface), DD_OK);
}

void Fill(const TRef<TSurface>& s, std::uint8_t byte) {
  TSurfaceDesc d;
  ASSERT_EQ(s->Lock(nullptr, d, LockWait), DD_OK);
  // Covers the whole pitch, padding included. A 32-bit pixel filled with 0x22 reads as 0x22222222.
  std::memset(d.Surface, byte, static_cast<std::size_t>(d.Pitch) * d.Height);
  ASSERT_EQ(s->Unlock(d.Surface), DD_OK);
}

TRef<TDirectDraw> Device() {
  TRef<TDirectDraw> dd;
  // EXPECT and not ASSERT, because ASSERT cannot leave a function that returns a value.
  EXPECT_EQ(DirectDrawCreate(dd), DD_OK);
  EXPECT_EQ(dd->SetCooperativeLevel(nullptr, CoopNormal), DD_OK);
  return dd;
}

TRef<TSurface> MakeSurface(const TRef<TDirectDraw>& dd, int width, int height, const TPixelFormat& format) {
  TRef<TSurface> s;
  EXPECT_EQ(dd->CreateSurface(OffscreenDesc(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), &format), s),
            DD_OK);
  return s;
}

TEST(CopyBitmapToSurface, PaletteAndTrueColourImagesInEverySurfaceFormat) {
  const auto dd = Device();
  TBmpWriter paletted = Paletted(8);
  paletted.Table[7] = {2, 1, 1, 0};  // dark enough to round to 0 in 16 bits
  TBmpWriter rgb;
  rgb.Bits = 24;
  // The first column is true black. Its neighbour in the top row is 3, 2, 1, which has to stay
  // distinct from black even in 16 bits.
  rgb.Value = [](int x, int y) { return x == 0 ? 0u : static_cast<std::uint32_t>(0x030201 * (x + y)); };
  const auto palImage = DecodeBmp(paletted.Build());
  const auto rgbImage = DecodeBmp(rgb.Build());
  ASSERT_TRUE(palImage && rgbImage);

  for (const auto& f : Formats) {
    SCOPED_TRACE(f.Name);
    for (const TBmpImage* image : {&*palImage, &*rgbImage}) {
      const auto s = MakeSurface(dd, image->Width, image->Height, f.Format);
      ASSERT_TRUE(s);
      // A nonzero mark everywhere, so that black pixels must really be written and not just left
      // over.
      Fill(s, 0xEE);
      // A width and height of 0 take the whole bitmap.
      CopyBitmapToSurface(s, *image, 0, 0, 0, 0);
      Inspect(s, [&](const TSurfaceDesc& d) {
        for (int y = 0; y < image->Height; ++y)
          for (int x = 0; x < image->Width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * image->Width + x;
            const std::uint32_t got = ReadPixel(d, x, y);
            // Indices go to a palette surface unchanged, even if another entry has the same
            // colour. In the other pairings the colour is converted, and there pixel value 0 must
            // mean black and nothing else.
            if (image->HasIndices() && IsPaletted(f.Format)) {
              ASSERT_EQ(got, image->Indices[i]);
            } else {
              ASSERT_EQ(got, BitmapColorToPixel(f.Format, image->Pixels[i]));
              ASSERT_EQ(got == 0, image->Pixels[i].IsBlack()) << x << "," << y;
            }
          }
      });
    }
  }
}

TEST(CopyBitmapToSurface, SourceRectangleIsScaledOntoTheWholeSurface) {
  const auto dd = Device();
  TBmpWriter w;
  w.Width = 8;
  w.Height = 6;
  w.Bits = 24;
  // Red holds the column and green the row, so each pixel names its own source position.
  w.Value = [](int x, int y) { return static_cast<std::uint32_t>(0x100000 * (x + 1) + 0x100 * (y + 1)); };
  const auto image = DecodeBmp(w.Build());
  ASSERT_TRUE(image);
  const auto s = MakeSurface(dd, 8, 6, Xrgb8888Format);
  CopyBitmapToSurface(s, *image, 2, 3, 4, 3);  // 4 x 3 source doubled
  Inspect(s, [&](const TSurfaceDesc& d) {
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(ReadPixel(d, x, y), w.Value(2 + x / 2, 3 + y / 2)) << x << "," << y;
  });

  Fill(s, 0x11);
  // Columns 6 to 9 of a bitmap 8 wide. This call, the empty image and the null surface must each
  // return without touching the marked pixels.
  CopyBitmapToSurface(s, *image, 6, 0, 4, 0);  // reaches past the bitmap: nothing copied
  CopyBitmapToSurface(s, TBmpImage{}, 0, 0, 0, 0);
  CopyBitmapToSurface(TRef<TSurface>(), *image, 0, 0, 0, 0);
  Inspect(s, [](const TSurfaceDesc& d) { EXPECT_EQ(ReadPixel(d, 3, 3), 0x11111111u); });
}

// ---- search order, in a scratch current directory

class BitmapFiles : public ::testing::Test {
protected:
  void SetUp() override {
    // Taken before the change, as TearDown needs it to get back.
    Saved = std::filesystem::current_path();
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/velmora_bitmap_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
    std::filesystem::current_path(Dir);
    DD = Device();
  }
  void TearDown() override {
    // Leave the scratch directory before deleting it, so that the process is not left in a
    // directory that is gone.
    std::filesystem::current_path(Saved);
    std::filesystem::remove_all(Dir);
  }
  // Names are relative and so land in the scratch directory. The stream is a temporary, closed at
  // the end of the statement, so the file is complete before the next load.
  static void Write(const std::string& name, const TBytes& bytes) {
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  // A plain-colour 24-bit bitmap of the given size.
  static TBytes Plain(int width, int height, std::uint32_t rgb) {
    TBmpWriter w;
    w.Width = width;
    w.Height = height;
    w.Bits = 24;
    w.Value = [rgb](int, int) { return rgb; };
    return w.Build();
  }
  static std::uint32_t Corner(const TRef<TSurface>& s) {
    std::uint32_t v = 0;
    Inspect(s, [&](const TSurfaceDesc& d) { v = ReadPixel(d, 0, 0); });
    return v;
  }
  // Asks for the description without locking the pixels.
  static std::pair<std::uint32_t, std::uint32_t> Size(const TRef<TSurface>& s) {
    TSurfaceDesc d;
    EXPECT_EQ(s->GetSurfaceDesc(d), DD_OK);
    return {d.Width, d.Height};
  }

  std::filesystem::path Saved, Dir;
  TRef<TDirectDraw> DD;
};

TEST_F(BitmapFiles, ResourceWinsOverFilesWhateverTheCase) {
  const auto resource = DecodeBmp(FindResource("VURO1"));
  ASSERT_TRUE(resource);
  // The two files are decoys with sizes of their own: the size of the loaded surface tells which
  // source was used.
  Write("Vuro1.BMP", Plain(3, 3, 0x123456));
  Write("Vuro1.DAT", Plain(4, 4, 0x654321));
  for (const char* name : {"Vuro1", "vuro1", "VURO1"}) {
    const auto s = LoadBitmapSurface(DD, name, 0, 0, true);
    ASSERT_TRUE(s) << name;
    EXPECT_EQ(Size(s), std::make_pair(std::uint32_t(resource->Width), std::uint32_t(resource->Height)));
  }
  EXPECT_EQ(NumberedName("Vuro", 1), "Vuro1");
  EXPECT_EQ(NumberedName("Vuro", 0), "Vuro0");
  EXPECT_EQ(NumberedName("Sheet", 12), "Sheet12");
}

TEST_F(BitmapFiles, BmpBeforeDatAndDatOnlyForNewSurfaces) {
  const std::uint32_t bmpColour = PackColor(Xrgb8888Format, 0x12, 0x34, 0x56);
  // The two files differ in size and colour, so either one shows where the surface came from.
  Write("Probe.BMP", Plain(3, 2, 0x123456));
  Write("Probe.DAT", Plain(4, 4, 0x654321));
  auto s = LoadBitmapSurface(DD, "Probe", 0, 0, true);
  ASSERT_TRUE(s);
  EXPECT_EQ(Size(s), std::make_pair(3u, 2u));
  EXPECT_EQ(Corner(s), bmpColour);

  std::filesystem::remove("Probe.BMP");
  s = LoadBitmapSurface(DD, "Probe", 0, 0, false);
  ASSERT_TRUE(s);
  EXPECT_EQ(Size(s), std::make_pair(4u, 4u));
  Fill(s, 0x22);
  ReloadBitmapSurface(s, "Probe");  // no ".DAT" here: unchanged
  EXPECT_EQ(Corner(s), 0x22222222u);
  // The palette loader does not fall back to ".DAT" either.
  EXPECT_THROW(LoadBitmapPalette(DD, "Probe"), std::runtime_error);

  // Now 4 x 4 like the surface, and the same reload that changed nothing before takes effect.
  Write("Probe.BMP", Plain(4, 4, 0x123456));
  ReloadBitmapSurface(s, "Probe");
  EXPECT_EQ(Corner(s), bmpColour);
}

TEST_F(BitmapFiles, BadBitmapsCountAsMissing) {
  TBytes truncated = Plain(4, 4, 0x123456);
  // A row of 4 pixels takes 12 bytes without padding, so the missing byte belongs to a real pixel.
  truncated.resize(truncated.size() - 1);
  Write("Probe.BMP", truncated);
  EXPECT_FALSE(LoadBitmapSurface(DD, "Probe", 0, 0, true));
  Write("Probe.DAT", Plain(2, 2, 0x010203));  // the search goes on past a bad ".BMP"
  const auto s = LoadBitmapSurface(DD, "Probe", 0, 0, true);
  ASSERT_TRUE(s);
  EXPECT_EQ(Size(s), std::make_pair(2u, 2u));
  Write("Empty.BMP", {});
  EXPECT_FALSE(LoadBitmapSurface(DD, "Empty", 0, 0, true));
  EXPECT_FALSE(LoadBitmapSurface(DD, "Nowhere", 0, 0, true));
}

// Pixels are counted, not file bytes: a 1-bit picture holds eight in a byte. The largest loads;
// one more column is refused, in one line that says why.
TEST_F(BitmapFiles, TheLargestPictureLoadsAndOneWithMorePixelsIsRefusedInOneLine) {
  TBmpWriter w;
  w.Bits = 1;
  w.Table = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  w.Value = [](int x, int y) { return static_cast<std::uint32_t>((x ^ y) & 1); };
  w.Width = 2048;
  // The largest whole number of rows at this width. The height then stays the same, so the wider
  // picture has `Height` pixels more.
  w.Height = static_cast<int>(MaxBmpPixels / w.Width);
  Write("Largest.BMP", w.Build());
  ++w.Width;
  Write("Wider.BMP", w.Build());
  ::testing::internal::CaptureStderr();
  const auto largest = LoadBitmapSurface(DD, "Largest", 0, 0, true);
  const auto wider = LoadBitmapSurface(DD, "Wider", 0, 0, true);
  // Ends the capture before the first ASSERT, as an early exit would otherwise leave it on for the
  // tests that follow.
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(largest);
  EXPECT_EQ(Size(largest), std::make_pair(2048u, static_cast<std::uint32_t>(w.Height)));
  EXPECT_FALSE(wider);
  // Compares the whole text, so the picture that loads must not print anything.
  EXPECT_EQ(said, "velmora: Wider.BMP is not used: its " + std::to_string(std::int64_t{2049} * w.Height) +
                      " pixels are more than the " + std::to_string(MaxBmpPixels) + " a picture may have.\n");
}

TEST_F(BitmapFiles, RequestedSizeScalesAndEmptyNameGivesBlankSurface) {
  TBmpWriter w;
  w.Width = 64;
  w.Height = 48;
  w.Bits = 24;
  // Column in red, row in green, and blue fixed at 1 so that no pixel is black.
  w.Value = [](int x, int y) { return static_cast<std::uint32_t>((x << 16) | (y << 8) | 1); };
  Write("Probe.BMP", w.Build());
  const auto half = LoadBitmapSurface(DD, "Probe", 32, 24, true);
  ASSERT_TRUE(half);
  EXPECT_EQ(Size(half), std::make_pair(32u, 24u));
  Inspect(half, [&](const TSurfaceDesc& d) {
    // Halving takes one source pixel of each 2 x 2 block without averaging: (31, 23) shows (62,
    // 46).
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x) ASSERT_EQ(ReadPixel(d, x, y), w.Value(2 * x, 2 * y));
  });
  // A height of 0 keeps the bitmap's own 48 rows, while the width is stretched to 128.
  const auto wide = LoadBitmapSurface(DD, "Probe", 128, 0, true);
  ASSERT_TRUE(wide);
  EXPECT_EQ(Size(wide), std::make_pair(128u, 48u));

  // An empty name searches for nothing and gives a surface of the requested size.
  const auto blank = LoadBitmapSurface(DD, "", 100, 50, true);
  ASSERT_TRUE(blank);
  EXPECT_EQ(Size(blank), std::make_pair(100u, 50u));
}

TEST_F(BitmapFiles, ReloadRestoresALostSurfaceAndFailsQuietlyWhenItCannotWrite) {
  const auto s = LoadBitmapSurface(DD, "Vuro1", 0, 0, true);
  ASSERT_TRUE(s);
  std::vector<std::uint8_t> original;
  Inspect(s, [&](const TSurfaceDesc& d) {
    const auto* p = static_cast<const std::uint8_t*>(d.Surface);
    // Copies the raw bytes with the pitch, which can be compared later because it is the same
    // surface.
    original.assign(p, p + static_cast<std::size_t>(d.Pitch) * d.Height);
  });
  // The reload has to restore the surface as well as draw the picture again.
  s->Lose();
  ReloadBitmapSurface(s, "Vuro1");
  EXPECT_FALSE(s->IsLost());
  Inspect(s, [&](const TSurfaceDesc& d) {
    EXPECT_EQ(std::memcmp(d.Surface, original.data(), original.size()), 0);
  });

  // With its context lent out the surface refuses the copy: no crash, no change.
  Fill(s, 0x33);
  TDeviceContext* dc = nullptr;
  ASSERT_EQ(s->GetDC(dc), DD_OK);
  ReloadBitmapSurface(s, "Vuro1");
  ClearSurface(s, 0);
  // Give the context back before Corner, which needs its own lock on this surface.
  ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
  EXPECT_EQ(Corner(s), 0x33333333u);
}

TEST_F(BitmapFiles, SheetSavedByImageMagickAsRle8LoadsLikeTheShippedOne) {
  const TBytes saved = ReadBytes(VELMORA_SOURCE_DIR "/tests/data/Vuro1-rle8.bmp");
  ASSERT_GT(saved.size(), 34u);
  // Byte 30 is the low byte of the compression field, and 1 is the 8-bit run-length form. This
  // stops the test from passing with a file that was saved uncompressed.
  ASSERT_EQ(saved[30], 1) << "not run-length coded";
  const auto shipped = DecodeBmp(FindResource("VURO1"));
  const auto decoded = DecodeBmp(saved);
  ASSERT_TRUE(shipped && decoded);
  EXPECT_EQ(decoded->Indices, shipped->Indices);
  ExpectSamePicture(*decoded, *shipped);

  Write("Sheet.BMP", saved);
  const auto fromFile = LoadBitmapSurface(DD, "Sheet", 0, 0, true);
  const auto fromResource = LoadBitmapSurface(DD, "Vuro1", 0, 0, true);
  ASSERT_TRUE(fromFile && fromResource);
  // Equal sizes first, since the byte comparison below would not say where a difference comes
  // from.
  ASSERT_EQ(Size(fromFile), Size(fromResource));
  const auto bytesOf = [](const TRef<TSurface>& s) {
    std::vector<std::uint8_t> bytes;
    Inspect(s, [&](const TSurfaceDesc& d) {
      const auto* p = static_cast<const std::uint8_t*>(d.Surface);
      bytes.assign(p, p + static_cast<std::size_t>(d.Pitch) * d.Height);
    });
    return bytes;
  };
  const std::vector<std::uint8_t> want = bytesOf(fromResource);
  EXPECT_TRUE(bytesOf(fromFile) == want);
  // Wipes the picture so that a reload which does nothing cannot pass.
  Fill(fromFile, 0x44);
  ReloadBitmapSurface(fromFile, "Sheet");
  EXPECT_TRUE(bytesOf(fromFile) == want);
}

// ---- palettes

TBytes PaletteBitmap(int bits, int colours, bool fileHeader) {
  // `colours` may be below 2^bits; the table and the stored count are then both shortened, so they
  // agree.
  TBmpWriter w = Paletted(bits);
  w.FileHeader = fileHeader;
  w.Table = DistinctTable(colours);
  w.ColorsUsed = static_cast<std::uint32_t>(colours);
  return w.Build();
}

// Reads the palette back from the object and not from the array it was made from.
std::vector<TPaletteEntry> Entries(const TRef<TPalette>& p) {
  std::vector<TPaletteEntry> e(PaletteSize);
  EXPECT_EQ(p->GetEntries(0, 0, PaletteSize, e.data()), DD_OK);
  return e;
}

TEST(Palette, DefaultRampLevels) {
  const TPaletteColors ramp = DefaultPaletteColors();
  // The index splits into 3 bits red, 3 bits green and 2 bits blue. Levels are k * 255 / 7 and k *
  // 255 / 3, rounded down. Index 16 is 000 100 00, which gives green level 4 = 145.
  constexpr std::uint8_t levels8[] = {0, 36, 72, 109, 145, 182, 218, 255};
  constexpr std::uint8_t levels4[] = {0, 85, 170, 255};
  for (int i = 0; i < PaletteSize; ++i)
    ASSERT_EQ(ramp[i], (TPaletteEntry{levels8[i >> 5], levels8[(i >> 2) & 7], levels4[i & 3], 0})) << i;
  EXPECT_EQ(ramp[16], (TPaletteEntry{0, 145, 0, 0}));
  EXPECT_EQ(ramp[255], (TPaletteEntry{255, 255, 255, 0}));

  const auto dd = Device();
  // An empty name gives the plain ramp and does not throw.
  const auto palette = LoadBitmapPalette(dd, "");
  ASSERT_TRUE(palette);
  EXPECT_EQ(Entries(palette), std::vector<TPaletteEntry>(ramp.begin(), ramp.end()));
}

TEST(Palette, ResourceTableOverRamp) {
  const TPaletteColors ramp = DefaultPaletteColors();
  struct {
    const char* Name;
    TBytes Data;
    // The number of entries the reader reports. Those from this position on must still be the
    // ramp.
    int Colours;
  } cases[] = {
      {"16 colours", PaletteBitmap(4, 16, false), 16},
      {"16 colours behind a file header", PaletteBitmap(4, 16, true), 16},
      {"24 bits", [] { TBmpWriter w; w.Bits = 24; w.FileHeader = false; return w.Build(); }(), 0},
      {"more than 256 claimed", [] { auto b = PaletteBitmap(8, 256, false); Poke32(b, 32, 100000); return b; }(), 256},
      {"header below 40", [] { auto b = PaletteBitmap(8, 256, false); Poke32(b, 0, 39); return b; }(), 0},
      {"table cut short", [] { auto b = PaletteBitmap(8, 256, false); b.resize(40 + 10 * 4 + 2); return b; }(), 10},
      {"shorter than a header", TBytes(30, 0x28), 0},
  };
  // The table cut to 40 + 10 * 4 + 2 bytes holds ten whole entries, and the two spare bytes are
  // ignored. The reader reports 10, and entry 10 onwards stays as it was.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPaletteColors got = ramp;
    EXPECT_EQ(ReadResourcePalette(Exactly(c.Data, c.Data.size()), got), c.Colours);
    const auto table = DistinctTable(256);
    for (int i = 0; i < PaletteSize; ++i) {
      // The resource reader sets the flags to 0, although the stored reserved bytes are mostly
      // nonzero.
      const TPaletteEntry want = i < c.Colours ? TPaletteEntry{table[i][2], table[i][1], table[i][0], 0} : ramp[i];
      ASSERT_EQ(got[i], want) << i;
    }
  }

  const auto dd = Device();
  const auto palette = LoadBitmapPalette(dd, "vuro1");
  ASSERT_TRUE(palette);
  // Builds the expected palette the same way by hand: first the ramp, then the sheet's table over
  // it.
  TPaletteColors sheet = ramp;
  ReadResourcePalette(FindResource("VURO1"), sheet);
  EXPECT_EQ(Entries(palette), std::vector<TPaletteEntry>(sheet.begin(), sheet.end()));
  EXPECT_EQ(Entries(palette)[0], (TPaletteEntry{0, 0, 0, 0}));
}

TEST(Palette, FileTableKeepsReservedBytesAndCountsAreClamped) {
  const TPaletteColors ramp = DefaultPaletteColors();
  const auto table = DistinctTable(256);
  struct {
    const char* Name;
    TBytes Data;
    int Colours;
  } cases[] = {
      {"16 colours", PaletteBitmap(4, 16, true), 16},
      {"256 colours", PaletteBitmap(8, 256, true), 256},
      {"more than 256 claimed", [] { auto b = PaletteBitmap(8, 256, true); Poke32(b, 46, 0xFFFFFFFFu); return b; }(), 256},
      {"V5 header", [] { auto w = Paletted(8); w.HeaderSize = 124; return w.Build(); }(), 0},
      {"24 bits", [] { TBmpWriter w; w.Bits = 24; return w.Build(); }(), 0},
      {"headers only", [] { auto b = PaletteBitmap(8, 256, true); b.resize(54); return b; }(), 0},
      {"shorter than its headers", [] { auto b = PaletteBitmap(8, 256, true); b.resize(50); return b; }(), 0},
      {"empty", TBytes{}, 0},
  };
  // Behind a file header the table starts at 14 + 40 = 54, so a file cut to 54 bytes has no entry.
  // A 124-byte header gives no colours here, although DecodeBmp reads such pictures.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPaletteColors got = ramp;
    EXPECT_EQ(ReadFilePalette(Exactly(c.Data, c.Data.size()), got), c.Colours);
    for (int i = 0; i < PaletteSize; ++i) {
      // Unlike the resource reader, the file reader passes the reserved byte on as the flags.
      const TPaletteEntry want = i < c.Colours ? TPaletteEntry{table[i][2], table[i][1], table[i][0], table[i][3]} : ramp[i];
      ASSERT_EQ(got[i], want) << i;
    }
  }
}

TEST(Palette, Os2TablesHaveThreeByteEntriesAndNoFlags) {
  const TPaletteColors ramp = DefaultPaletteColors();
  const auto table = DistinctTable(256);
  const auto os2 = [](int bits, bool fileHeader) {
    TBmpWriter w = Os2(Paletted(bits));
    w.FileHeader = fileHeader;
    return w.Build();
  };
  struct {
    const char* Name;
    TBytes Data;
    int Colours;
  } cases[] = {
      {"16 colours", os2(4, true), 16},
      {"256 colours", os2(8, true), 256},
      {"2 colours", os2(1, true), 2},
      {"table cut short", [&] { auto b = os2(8, true); b.resize(14 + 12 + 10 * 3 + 2); return b; }(), 10},
      {"24 bits", [] { TBmpWriter w; w.Bits = 24; return Os2(w).Build(); }(), 0},
      {"header cut short", [&] { auto b = os2(8, true); b.resize(14 + 11); return b; }(), 0},
  };
  // Both readers get the same bytes, file header included, and must agree. The cut table holds (10
  // * 3 + 2) / 3 = 10 whole entries.
  for (const auto& c : cases)
    for (const bool file : {true, false}) {
      SCOPED_TRACE(std::string(c.Name) + (file ? ", file" : ", resource"));
      TPaletteColors got = ramp;
      const TBytes data = Exactly(c.Data, c.Data.size());
      EXPECT_EQ(file ? ReadFilePalette(data, got) : ReadResourcePalette(data, got), c.Colours);
      for (int i = 0; i < PaletteSize; ++i) {
        const TPaletteEntry want = i < c.Colours ? TPaletteEntry{table[i][2], table[i][1], table[i][0], 0} : ramp[i];
        ASSERT_EQ(got[i], want) << i;
      }
    }
  TPaletteColors got = ramp;  // a bare DIB as a resource holds it
  EXPECT_EQ(ReadResourcePalette(os2(4, false), got), 16);
  EXPECT_EQ(got[15], (TPaletteEntry{table[15][2], table[15][1], table[15][0], 0}));
}

TEST_F(BitmapFiles, PaletteFromFileAndMissingFileThrows) {
  Write("Probe.BMP", PaletteBitmap(4, 16, true));
  const auto palette = LoadBitmapPalette(DD, "Probe");
  ASSERT_TRUE(palette);
  const auto e = Entries(palette);
  const auto table = DistinctTable(16);
  // Entry 5 must be red 95, green 250, blue 35 with flags 5.
  EXPECT_EQ(e[5], (TPaletteEntry{table[5][2], table[5][1], table[5][0], table[5][3]}));
  // The first index behind the 16 stored colours still has its ramp value.
  EXPECT_EQ(e[16], (TPaletteEntry{0, 145, 0, 0}));

  try {
    LoadBitmapPalette(DD, "Nowhere");
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    // The message names the ".BMP" file that was looked for, not just the name passed in.
    EXPECT_STREQ(error.what(), "Cannot open file \"Nowhere.BMP\"");
  }
}

// ---- clearing

TEST(ClearSurface, FillsEveryFormatWithTheColour) {
  const auto dd = Device();
  for (const auto& f : Formats) {
    SCOPED_TRACE(f.Name);
    // 37 pixels of 3 bytes are 111 bytes, not a multiple of 4, so a row cannot be filled with
    // whole 32-bit words alone.
    const auto s = MakeSurface(dd, 37, 11, f.Format);
    Fill(s, 0xA5);
    ClearSurface(s, 0);
    Inspect(s, [](const TSurfaceDesc& d) {
      for (std::uint32_t y = 0; y < d.Height; ++y)
        for (std::uint32_t x = 0; x < d.Width; ++x) ASSERT_EQ(ReadPixel(d, int(x), int(y)), 0u);
    });
  }
  const auto s = MakeSurface(dd, 640, 480, Rgb565Format);
  // The value is a raw pixel of the surface's format, here full red and blue in 5-6-5, and is
  // written without conversion. The first and last pixels show that the fill spans the surface.
  ClearSurface(s, 0xF81F);
  Inspect(s, [](const TSurfaceDesc& d) {
    EXPECT_EQ(ReadPixel(d, 0, 0), 0xF81Fu);
    EXPECT_EQ(ReadPixel(d, 639, 479), 0xF81Fu);
  });
  // A null surface is accepted and nothing happens.
  ClearSurface(TRef<TSurface>(), 0);
}

}  // namespace
