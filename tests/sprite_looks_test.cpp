// Every blitter at every pixel size, placed inside the screen and cut at each edge, against a
// pixel-by-pixel model: widths that end in whole vectors, half vectors and single pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "DisplayFixture.h"

namespace {

enum class TBlitter { Keyed, ScreenDoor, Half, ThreeQuarter };

struct TFormatCase {
  const char* Name;
  TPixelFormat Format;
  std::uint16_t Bytes;
  std::uint8_t Code;
  std::uint32_t Top;  // the colour bits: values above them would test the key's mask, not the look
};

// Bytes picks between the 8-bit fallback, the 16-bit masks and the byte-wide masks in the model;
// Code is compared there just to tell 5-5-5 from 5-6-5.
const TFormatCase Formats[] = {
    {"8-bit", Palette8Format, 1, 1, 0xFF},          {"5-6-5", Rgb565Format, 2, 2, 0xFFFF},
    {"5-5-5", Rgb555Format, 2, 3, 0x7FFF},           {"24-bit", Rgb888Format, 3, 5, 0xFFFFFF},
    {"32-bit", Xrgb8888Format, 4, 7, 0xFFFFFF},
};

// What the screen pixel (x, y) becomes under the source pixel s, or `under` where nothing is written.
std::uint32_t Expected(TBlitter blitter, const TFormatCase& f, std::uint32_t s, std::uint32_t under, int x, int y) {
  // Zero is the transparent colour, and the test also passes zero for screen pixels outside the
  // sprite, so both must keep what was there.
  if (s == 0) return under;
  // The pattern is tied to screen coordinates, not to the sprite's corner: row 0 keeps x = 0, 3, 6
  // and row 1 keeps x = 1, 4, 7. A sprite cut at the left edge must therefore not restart it.
  const bool door = (x + 2 * y) % 3 == 0;
  // After a shift by one, the low bit of a channel lands in the top bit of the channel below, and
  // the mask clears it. For 5-6-5, 0xFFFF >> 1 is 0x7FFF, and 0x7BEF drops bits 10 and 4.
  const std::uint32_t half = f.Bytes >= 3 ? 0x7F7F7F7F : f.Code == 3 ? 0x3DEF : 0x7BEF;
  const std::uint32_t quarter = f.Bytes >= 3 ? 0x3F3F3F3F : f.Code == 3 ? 0x1CE7 : 0x39E7;
  // 8-bit cannot darken palette indices: both darkenings fall back to the screen door.
  if (f.Bytes == 1 && blitter != TBlitter::Keyed) blitter = TBlitter::ScreenDoor;
  switch (blitter) {
    case TBlitter::Keyed: return s;
    case TBlitter::ScreenDoor: return door ? s : under;
    case TBlitter::Half: return (s >> 1) & half;
    // Both parts are rounded down before the sum, so a 5-bit channel of 31 gives 15 + 7 = 22, not
    // 23. The sum still fits the channel, so nothing carries into its neighbour.
    case TBlitter::ThreeQuarter: return ((s >> 1) & half) + ((s >> 2) & quarter);
  }
  return under;
}

class SpriteLooksTest : public DisplayTest {
 protected:
  // The pixels of a rectangle, row by row.
  std::vector<std::uint32_t> Read(TSurface& surface, const TRect& r) {
    std::vector<std::uint32_t> out;
    WithPixels(surface, [&](std::uint8_t* p, std::int32_t pitch) {
      for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
          // Starts at zero because the copy fills just BytesPerPixel bytes, and the rest must not
          // disturb the comparison.
          std::uint32_t v = 0;
          std::memcpy(&v, p + std::ptrdiff_t{y} * pitch + std::ptrdiff_t{x} * BytesPerPixel, BytesPerPixel);
          out.push_back(v);
        }
    });
    return out;
  }
  template <class F>
  void Fill(TSurface& surface, const TRect& r, F value) {
    WithPixels(surface, [&](std::uint8_t* p, std::int32_t pitch) {
      for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
          // Called once per pixel, row by row, so a seeded generator puts the same values on the
          // same pixels in each run.
          const std::uint32_t v = value();
          std::memcpy(p + std::ptrdiff_t{y} * pitch + std::ptrdiff_t{x} * BytesPerPixel, &v, BytesPerPixel);
        }
    });
  }
};

TEST_F(SpriteLooksTest, EveryLookAtEveryPixelSizeMatchesThePixelModelWhereverItIsCut) {
  struct TPlace {
    const char* Name;
    int X, Y;  // top-left corner on the screen
  };
  constexpr int Height = 7, Margin = 20;
  std::mt19937 random(11);
  for (const TFormatCase& f : Formats)
    for (const int width : {5, 16, 37})
      for (const TPlace& at : std::initializer_list<TPlace>{{"inside", 301, 200},
                                                            {"cut left", -3, 100},
                                                            {"cut right", 640 - width + 2, 100},
                                                            {"cut top", 150, -4},
                                                            {"cut bottom", 151, 480 - 3},
                                                            {"top-left corner", -4, -2},
                                                            {"bottom-right corner", 640 - 3, 480 - 2},
                                                            {"off the left", -width, 50},
                                                            {"off the bottom", 40, 480}})
        for (const TBlitter blitter : {TBlitter::Keyed, TBlitter::ScreenDoor, TBlitter::Half, TBlitter::ThreeQuarter}) {
          SCOPED_TRACE(testing::Message() << f.Name << ", width " << width << ", " << at.Name << ", look "
                                          << static_cast<int>(blitter));
          UseFormat(f.Format, f.Bytes, f.Code);
          const TRect picture{100, 40, 100 + width, 40 + Height};
          // Runs and single pixels, a third of them transparent.
          Fill(Sheet(), picture, [&] { return random() % 3 == 0 ? 0u : (random() & f.Top) | 1u; });
          // The sprite plus a border of 20 pixels, to catch writes outside it, clipped to the 640
          // by 480 screen so that reading stays in bounds. For a sprite wholly off the left it is
          // still the strip x = 0 to 19.
          const TRect around{std::max(0, at.X - Margin), std::max(0, at.Y - Margin),
                             std::min(640, at.X + width + Margin), std::min(480, at.Y + Height + Margin)};
          Fill(Back(), around, [&] { return random() & f.Top; });
          // Both copies are taken before the blit, which overwrites the background the model
          // needs.
          const std::vector<std::uint32_t> source = Read(Sheet(), picture), before = Read(Back(), around);

          switch (blitter) {
            case TBlitter::Keyed: GameSystem->Blit(at.X, at.Y, 1, picture, true); break;
            case TBlitter::ScreenDoor: GameSystem->BlitScreenDoor(at.X, at.Y, 1, picture, true); break;
            case TBlitter::Half: GameSystem->BlitHalf(at.X, at.Y, 1, picture, true); break;
            case TBlitter::ThreeQuarter: GameSystem->BlitThreeQuarter(at.X, at.Y, 1, picture, true); break;
          }

          const std::vector<std::uint32_t> after = Read(Back(), around);
          const int aroundWidth = around.Right - around.Left;
          for (int y = around.Top; y < around.Bottom; ++y)
            for (int x = around.Left; x < around.Right; ++x) {
              const std::size_t k = static_cast<std::size_t>(y - around.Top) * static_cast<std::size_t>(aroundWidth) +
                                    static_cast<std::size_t>(x - around.Left);
              // Sprite coordinates of this screen pixel: with the corner at X = -3, screen column
              // 0 shows sprite column 3.
              const int i = x - at.X, j = y - at.Y;
              const bool covered = i >= 0 && i < width && j >= 0 && j < Height;
              // Meaningful for covered pixels alone; elsewhere it can be negative or fall in
              // another row, so it is not used there.
              const int from = j * width + i;
              const std::uint32_t s = covered ? source[static_cast<std::size_t>(from)] : 0;
              ASSERT_EQ(after[k], Expected(blitter, f, s, before[k], x, y)) << "at " << x << "," << y;
            }
        }
}

}  // namespace
