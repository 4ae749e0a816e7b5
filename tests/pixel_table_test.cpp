/*
 * Checks pixel lookup tables entry by entry, with SDL_ConvertPixels as the reference. SdlConverts
 * lays the values out as an image, lets SDL convert it and reads the pixels back as integers; the
 * tests then compare these with the entries TPixelTable built for the same pair of formats. 16-bit
 * sources are tried with all 65536 values, palettes with all 256 indices. Unsupported formats must
 * leave the table empty.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <numeric>
#include <vector>

#include "display/PixelAccess.h"
#include "display/PixelTable.h"

namespace {

// What SDL makes of values, converted as frame rows of 640 pixels are, read as LoadPixel reads them.
std::vector<std::uint32_t> SdlConverts(const std::vector<std::uint32_t>& values, std::uint32_t from, std::uint32_t to) {
  constexpr int Row = 640;
  const int inBytes = SDL_BYTESPERPIXEL(from), outBytes = SDL_BYTESPERPIXEL(to);
  // Rounded up to whole rows: 65536 values need 103 rows, the last holding only 256 of them. The
  // other 384 pixels stay zero and are dropped when the results are read back.
  const std::size_t rows = (values.size() + Row - 1) / Row;
  std::vector<std::uint8_t> in(rows * Row * static_cast<std::size_t>(inBytes)), out(rows * Row * static_cast<std::size_t>(outBytes));
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Only 2-byte and 4-byte sources are written; with another pixel size the input would stay
    // zero.
    if (inBytes == 2) StorePixel<2>(in.data() + i * 2, values[i]);
    if (inBytes == 4) StorePixel<4>(in.data() + i * 4, values[i]);
  }
  EXPECT_EQ(SDL_ConvertPixels(Row, static_cast<int>(rows), from, in.data(), Row * inBytes, to, out.data(), Row * outBytes), 0)
      << SDL_GetError();
  std::vector<std::uint32_t> converted(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::uint8_t* p = out.data() + i * static_cast<std::size_t>(outBytes);
    converted[i] = outBytes == 2 ? LoadPixel<2>(p) : outBytes == 3 ? LoadPixel<3>(p) : LoadPixel<4>(p);
  }
  return converted;
}

// The layouts an X11, Wayland or framebuffer window surface comes in.
constexpr std::uint32_t SurfaceFormats[] = {
    SDL_PIXELFORMAT_RGB888,   SDL_PIXELFORMAT_BGR888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888,
    SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_BGR565,   SDL_PIXELFORMAT_RGB555,
    SDL_PIXELFORMAT_RGB24,    SDL_PIXELFORMAT_BGR24,  SDL_PIXELFORMAT_ARGB2101010,
};

TEST(PixelTable, EverySixteenBitValueAsSdlConvertsIt) {
  for (const std::uint32_t from : {SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB555}) {
    for (const std::uint32_t to : SurfaceFormats) {
      SCOPED_TRACE(testing::Message() << SDL_GetPixelFormatName(from) << " to " << SDL_GetPixelFormatName(to));
      TPixelTable table;
      ASSERT_TRUE(table.BuildFrom16(from, to));
      ASSERT_EQ(table.Size(), 65536u);
      EXPECT_EQ(table.Bytes(), SDL_BYTESPERPIXEL(to));
      std::vector<std::uint32_t> values(65536);
      std::iota(values.begin(), values.end(), 0u);
      const std::vector<std::uint32_t> expected = SdlConverts(values, from, to);
      // All wrong values are counted but only the first three are named, since a bad format pair
      // could otherwise print thousands of failures.
      int wrong = 0;
      for (std::uint32_t v = 0; v < 65536; ++v)
        if (table[v] != expected[v] && ++wrong < 4) ADD_FAILURE() << "value " << v;
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(PixelTable, PaletteIndicesAsTheExpandedColoursConvert) {
  std::vector<TPaletteEntry> palette(PaletteSize);
  // The channels run differently, so a swapped pair shows: entry 3 is 3, 252, 21. The third one
  // wraps at 256, so entry 37 gets 259 - 256 = 3.
  for (int i = 0; i < PaletteSize; ++i)
    palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                            static_cast<std::uint8_t>(i * 7), 0};
  for (const TPaletteEntry* entries : {static_cast<const TPaletteEntry*>(palette.data()),
                                       static_cast<const TPaletteEntry*>(nullptr)}) {
    for (const std::uint32_t to : SurfaceFormats) {
      SCOPED_TRACE(testing::Message() << (entries ? "palette" : "3-3-2") << " to " << SDL_GetPixelFormatName(to));
      TPixelTable table;
      ASSERT_TRUE(table.BuildFromPalette(entries, to));
      ASSERT_EQ(table.Size(), 256u);
      std::vector<std::uint32_t> expanded(256);
      for (std::uint32_t i = 0; i < 256; ++i) expanded[i] = ExpandedIndex(entries, static_cast<std::uint8_t>(i));
      const std::vector<std::uint32_t> expected = SdlConverts(expanded, SDL_PIXELFORMAT_RGB888, to);
      for (std::uint32_t i = 0; i < 256; ++i) ASSERT_EQ(table[i], expected[i]) << "index " << i;
    }
  }
  // Entry 3 packs as 0xFF, 0x03, 0xFC, 0x15. Without a palette the 3, 3 and 2 bits of index 0xFF
  // move to the top of their bytes: 7 << 5 = 0xE0 twice, then 3 << 6 = 0xC0.
  EXPECT_EQ(ExpandedIndex(palette.data(), 3), 0xFF03FC15u);
  EXPECT_EQ(ExpandedIndex(nullptr, 0xFF), 0xFFE0E0C0u) << "3-3-2 widened as the renderer always showed it";
}

TEST(PixelTable, FormatsItCannotServeGiveAnEmptyTable) {
  TPixelTable table;
  // The first pair fails on its source, which is not 16-bit, the other two on their destination.
  for (const auto& [from, to] : {std::pair{SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB888},
                                 std::pair{SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_INDEX8},
                                 std::pair{SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_UNKNOWN}}) {
    EXPECT_FALSE(table.BuildFrom16(from, to));
    EXPECT_TRUE(table.Empty());
    EXPECT_EQ(table.Bytes(), 0);
  }
}

}  // namespace
