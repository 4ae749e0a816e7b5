/*
 * Checks ScaledCopy pixel by pixel against a plain model of scaling. FitScreen places a game frame
 * in a window, TScaleMap turns that fit into row and column ranges, and ScaledCopy draws the
 * chosen game rows and columns, through a colour table or straight from converted pixels. TTarget
 * starts filled with a marker byte, so ExpectScaled can check both the drawn pixels and those that
 * had to stay as they were. The last two tests cover the map's ranges alone and calls that must
 * draw nothing.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <functional>
#include <vector>

#include "display/PixelAccess.h"
#include "display/ScaledCopy.h"

namespace {

constexpr std::uint8_t Untouched = 0xAB;

// A surface-sized buffer with room around the area, so that writes past it show.
struct TTarget {
  // The 7 extra bytes make the pitch differ from the width in bytes: 9 pixels of 4 bytes give 43,
  // not 36. Code that steps rows by width would land on wrong pixels.
  TTarget(int width, int height, int bytes)
      : Width(width), Height(height), Bytes(bytes), Pitch(width * bytes + 7),
        Pixels(static_cast<std::size_t>(Pitch) * height, Untouched) {}
  std::uint32_t At(int x, int y) const {
    const std::uint8_t* p = Pixels.data() + static_cast<std::ptrdiff_t>(y) * Pitch + std::ptrdiff_t{x} * Bytes;
    return Bytes == 2 ? LoadPixel<2>(p) : Bytes == 3 ? LoadPixel<3>(p) : LoadPixel<4>(p);
  }
  // A pixel counts as unwritten only if all its bytes still hold the marker; one changed byte is
  // enough to fail.
  bool Unwritten(int x, int y) const {
    const std::uint8_t* p = Pixels.data() + static_cast<std::ptrdiff_t>(y) * Pitch + std::ptrdiff_t{x} * Bytes;
    for (int i = 0; i < Bytes; ++i)
      if (p[i] != Untouched) return false;
    return true;
  }
  // Points at the area's first pixel, not the buffer's. ScaledCopy gets this with the buffer's
  // pitch, so its own positions count from the area's corner.
  std::uint8_t* Area(const TScreenFit& fit) {
    return Pixels.data() + static_cast<std::ptrdiff_t>(fit.Area.Top) * Pitch + std::ptrdiff_t{fit.Area.Left} * Bytes;
  }
  // Pitch has to be declared before Pixels, because members are initialized in this order and the
  // buffer's size is computed from Pitch.
  int Width, Height, Bytes, Pitch;
  std::vector<std::uint8_t> Pixels;
};

// Every pixel of the area shows the game pixel its centre falls on; rows outside [first, end),
// columns outside [left, right) and everything around the area stay as they were.
void ExpectScaled(const TTarget& target, const TScreenFit& fit, int first, int end, int left, int right,
                  const std::function<std::uint32_t(int, int)>& expected) {
  int wrong = 0;
  for (int y = 0; y < target.Height; ++y)
    for (int x = 0; x < target.Width; ++x) {
      const bool inArea = x >= fit.Area.Left && x < fit.Area.Right && y >= fit.Area.Top && y < fit.Area.Bottom;
      // The 0.5 takes the pixel's centre. At scale 2, the fourth column of the area gives 3.5 / 2
      // = 1.75, so game column 1. The minimum keeps a result rounded up at the far edge inside the
      // frame.
      const int gx = std::min(fit.GameWidth - 1, static_cast<int>(std::floor((x - fit.Area.Left + 0.5) / fit.Scale)));
      const int gy = std::min(fit.GameHeight - 1, static_cast<int>(std::floor((y - fit.Area.Top + 0.5) / fit.Scale)));
      const bool drawn = inArea && gy >= first && gy < end && gx >= left && gx < right;
      const bool ok = drawn ? target.At(x, y) == expected(gx, gy) : target.Unwritten(x, y);
      // The count rises only on a mismatch, and just the first three are described; the check
      // after the loop reports the total.
      if (!ok && ++wrong <= 3) ADD_FAILURE() << "at " << x << "," << y << (drawn ? " wrong pixel" : " written");
    }
  EXPECT_EQ(wrong, 0);
}

// Both ranges are half-open: First 1 and End 3 draw game rows 1 and 2.
struct TScaleCase {
  const char* Why;
  int Width, Height;          // the window
  int GameWidth, GameHeight;  // the frame
  int First, End;             // game rows drawn
  int Left, Right;            // game columns drawn
};
// Most windows are no exact multiple of their frame, so space is left over around the picture. In
// the cases scaled down there are fewer window columns than game columns, 7 for 10, so some game
// columns are not shown at all.
constexpr TScaleCase Cases[] = {
    {"factor 1 with bars", 9, 6, 5, 3, 0, 3, 0, 5},
    {"factor 2, odd sizes", 13, 9, 5, 3, 0, 3, 0, 5},
    {"factor 2, some columns", 13, 9, 5, 3, 0, 3, 1, 4},
    {"factor 3, some rows and columns", 17, 12, 5, 4, 1, 3, 2, 5},
    {"factor 4, the last row, the first column", 21, 13, 5, 3, 2, 3, 0, 1},
    {"factor 5, through the column map", 26, 16, 5, 3, 0, 3, 1, 3},
    {"scaled down across", 7, 9, 10, 6, 0, 6, 0, 10},
    {"scaled down both ways, some rows and columns", 7, 5, 11, 7, 2, 5, 3, 9},
    {"a 640 x 480 game on 1302 x 965", 1302, 965, 640, 480, 100, 107, 37, 301},
};

TEST(ScaledCopy, SixteenBitFramesLookedUpAndScaled) {
  TPixelTable table;
  // One destination for each pixel size: 4, 2 and 3 bytes.
  for (const std::uint32_t to : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_BGR24}) {
    ASSERT_TRUE(table.BuildFrom16(SDL_PIXELFORMAT_RGB565, to));
    for (const TScaleCase& c : Cases) {
      SCOPED_TRACE(testing::Message() << c.Why << " into " << SDL_GetPixelFormatName(to));
      // Four spare bytes end each frame row, so the copy must step by the pitch: a frame 5 wide
      // has rows of 14 bytes, not 10.
      const std::int32_t pitch = c.GameWidth * 2 + 4;
      std::vector<std::uint8_t> frame(static_cast<std::size_t>(pitch) * c.GameHeight);
      // Neighbouring pixels get different values, so a copy shifted by one shows: (0, 0) is 7, (1,
      // 0) is 2748 and (0, 1) is 40510.
      auto value = [](int x, int y) { return static_cast<std::uint32_t>((x * 2741 + y * 40503 + 7) & 0xFFFF); };
      for (int y = 0; y < c.GameHeight; ++y)
        for (int x = 0; x < c.GameWidth; ++x) StorePixel<2>(frame.data() + std::ptrdiff_t{y} * pitch + std::ptrdiff_t{x} * 2, value(x, y));
      const TScreenFit fit = FitScreen(c.Width, c.Height, c.GameWidth, c.GameHeight);
      TTarget target(c.Width, c.Height, table.Bytes());
      ScaledCopy({frame.data(), pitch, &table, 2}, table.Bytes(), TScaleMap(fit), target.Area(fit), target.Pitch, c.First,
                 c.End, c.Left, c.Right);
      ExpectScaled(target, fit, c.First, c.End, c.Left, c.Right, [&](int x, int y) { return table[value(x, y)]; });
    }
  }
}

TEST(ScaledCopy, PaletteAndConvertedFramesScaleTheSameWay) {
  TPixelTable table;
  ASSERT_TRUE(table.BuildFromPalette(nullptr, SDL_PIXELFORMAT_RGB888));
  for (const TScaleCase& c : Cases) {
    SCOPED_TRACE(c.Why);
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(c.GameWidth) * c.GameHeight);
    std::vector<std::uint8_t> converted(indices.size() * 4);
    // The index wraps at 256, so i = 7 gives 270 - 256 = 14. The same picture is kept twice, as
    // indices and as window pixels already looked up, so one expectation serves both copies.
    for (std::size_t i = 0; i < indices.size(); ++i) {
      indices[i] = static_cast<std::uint8_t>(i * 37 + 11);
      StorePixel<4>(converted.data() + i * 4, table[indices[i]]);
    }
    const TScreenFit fit = FitScreen(c.Width, c.Height, c.GameWidth, c.GameHeight);
    const auto index = [&](int x, int y) { return table[indices[static_cast<std::size_t>(y) * c.GameWidth + static_cast<std::size_t>(x)]]; };
    TTarget looked(c.Width, c.Height, 4), copied(c.Width, c.Height, 4);
    ScaledCopy({indices.data(), c.GameWidth, &table, 1}, 4, TScaleMap(fit), looked.Area(fit), looked.Pitch, c.First,
               c.End, c.Left, c.Right);
    ExpectScaled(looked, fit, c.First, c.End, c.Left, c.Right, index);
    // Without a table the source pixels are already in the window's format and are only scaled.
    ScaledCopy({converted.data(), c.GameWidth * 4, nullptr, 0}, 4, TScaleMap(fit), copied.Area(fit), copied.Pitch, c.First,
               c.End, c.Left, c.Right);
    ExpectScaled(copied, fit, c.First, c.End, c.Left, c.Right, index);
  }
}

TEST(ScaledCopy, EveryWindowRowAndColumnShowsExactlyOneGameRowAndColumn) {
  for (const TScaleCase& c : Cases) {
    SCOPED_TRACE(c.Why);
    const TScreenFit fit = FitScreen(c.Width, c.Height, c.GameWidth, c.GameHeight);
    const TScaleMap map(fit);
    ASSERT_EQ(map.GameHeight(), c.GameHeight);
    EXPECT_EQ(map.First(0), 0);
    EXPECT_EQ(map.End(c.GameHeight - 1), fit.Area.Bottom - fit.Area.Top);
    // Each row's range ends where the next begins. With the first at 0 and the last at the area's
    // height, the rows cover the area without gap or overlap, even if some ranges are empty.
    for (int y = 0; y + 1 < c.GameHeight; ++y) EXPECT_EQ(map.End(y), map.First(y + 1));
    EXPECT_EQ(map.FirstColumn(0), 0);
    // FirstColumn also takes the game width itself, one past the last column, and gives the area's
    // width. That makes FirstColumn(column + 1) a usable end for the last column.
    EXPECT_EQ(map.FirstColumn(c.GameWidth), fit.Area.Right - fit.Area.Left);
    for (int x = 0; x < map.Width(); ++x) {
      // Column and FirstColumn must agree: at factor 2, window columns 2 and 3 both belong to game
      // column 1, whose range is [2, 4).
      const int column = map.Column(x);
      EXPECT_TRUE(x >= map.FirstColumn(column) && x < map.FirstColumn(column + 1)) << x;
    }
  }
}

TEST(ScaledCopy, MismatchedTablesAndEmptyAreasDrawNothing) {
  TPixelTable small;
  ASSERT_TRUE(small.BuildFromPalette(nullptr, SDL_PIXELFORMAT_RGB888));
  const std::vector<std::uint8_t> frame(64, 1);
  const TScreenFit fit = FitScreen(8, 4, 4, 2);
  TTarget target(8, 4, 4);
  // A 256-entry table cannot serve 16-bit values; a 4-byte table no 2-byte surface.
  ScaledCopy({frame.data(), 8, &small, 2}, 4, TScaleMap(fit), target.Area(fit), target.Pitch, 0, 2, 0, 4);
  ScaledCopy({frame.data(), 8, &small, 1}, 2, TScaleMap(fit), target.Area(fit), target.Pitch, 0, 2, 0, 4);
  // The map comes from an empty window while the pointer is still a real one, so only the map can
  // tell the copy that there is nothing to draw.
  ScaledCopy({frame.data(), 8, &small, 1}, 4, TScaleMap(FitScreen(0, 0, 4, 2)), target.Area(fit), target.Pitch, 0, 2, 0,
             4);
  // Row 2 is already past the frame's two rows, so nothing is drawn although the range ends at 9.
  // In the next call the column range [3, 3) is empty.
  ScaledCopy({frame.data(), 8, &small, 1}, 4, TScaleMap(fit), target.Area(fit), target.Pitch, 2, 9, 0, 4);
  ScaledCopy({frame.data(), 8, &small, 1}, 4, TScaleMap(fit), target.Area(fit), target.Pitch, 0, 2, 3, 3);
  // One check serves all five calls, since they share the target and a write by one of them would
  // remain.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_TRUE(target.Unwritten(x, y));
}

}  // namespace
