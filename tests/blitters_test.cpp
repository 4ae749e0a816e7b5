/*
 * Drives the sprite drawing of the game's TSystem and checks single pixels afterwards. Tests paint
 * source pixels on Sheet(), draw them as picture 1 onto the 640 by 480 Back(), then read the
 * result back with Pixel(). A source value of 0 is transparent throughout, and rectangles exclude
 * their right and bottom edges. UseFormat switches the pixel layout, so tests that need another
 * one call it before painting anything.
 */
#include <gtest/gtest.h>

#include "DisplayFixture.h"

using BlittersTest = DisplayTest;

// Masks applied after shifting a whole pixel right by one or two bits. They clear the bits that a
// channel would otherwise push into its lower neighbour.
struct TDarkMasksForTest {
  std::uint32_t Half, Quarter;
};

// Without topLeft the anchor is the bottom centre: a 60 by 45 tile at (10, 50) starts at (-20, 5),
// so 20 columns go, x becomes 0 and the left edge moves from 60 to 80. Half an odd width rounds
// up: 37 gives 19, hence 100 - 19 = 81.
TEST_F(BlittersTest, ClipToScreenTurnsTheAnchorIntoACutRectangle) {
  struct Case {
    const char* name;
    TPoint at;
    TRect rect;
    bool topLeft;
    TPoint x;
    TRect clipped;
  };
  // Entirely off the right side, the tile starts at 670 and its right edge becomes 120 - 90 = 30,
  // left of its left edge 60. Callers must treat such an inverted rectangle as empty.
  const TRect tile{60, 137, 120, 182};
  const Case cases[] = {
      {"left cut", {10, 50}, tile, false, {0, 5}, {80, 137, 120, 182}},
      {"right cut", {650, 300}, tile, false, {620, 255}, {60, 137, 80, 182}},
      {"fully right", {700, 300}, tile, false, {670, 255}, {60, 137, 30, 182}},
      {"top-left corner", {-5, -3}, {417, 16, 435, 34}, true, {0, 0}, {422, 19, 435, 34}},
      {"bottom cut", {300, 490}, tile, false, {270, 445}, {60, 137, 120, 172}},
      {"odd width rounds up", {100, 100}, {0, 0, 37, 15}, false, {81, 85}, {0, 0, 37, 15}},
      {"inside", {300, 200}, tile, false, {270, 155}, tile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ClipToScreen changes position and rectangle in place, so it gets copies of the case's
    // values.
    std::int32_t x = c.at.X, y = c.at.Y;
    TRect rect = c.rect;
    GameSystem->ClipToScreen(x, y, rect, c.topLeft);
    EXPECT_EQ((TPoint{x, y}), c.x);
    EXPECT_EQ(rect, c.clipped);
  }
}

TEST_F(BlittersTest, BlitSkipsTransparentPixelsAndLeavesTheCallersRectangle) {
  SetPixel(Sheet(), 10, 10, 0x1234);
  SetPixel(Sheet(), 11, 10, 0);
  SetPixel(Back(), 100, 100, 0x5555);
  SetPixel(Back(), 101, 100, 0x5555);
  const TRect rect{10, 10, 12, 11};
  GameSystem->Blit(100, 100, 1, rect, true);
  EXPECT_EQ(Pixel(Back(), 100, 100), 0x1234u);
  EXPECT_EQ(Pixel(Back(), 101, 100), 0x5555u);
  EXPECT_EQ(rect, (TRect{10, 10, 12, 11}));
}

// Each anchor on a back buffer of its own.
class BlittersScreenDoorTest : public BlittersTest, public testing::WithParamInterface<TPoint> {};

TEST_P(BlittersScreenDoorTest, ScreenDoorWritesOnePixelInThreeFixedToTheScreen) {
  const TPoint at = GetParam();
  FillRect(Sheet(), {0, 0, 6, 6}, 0xFFFF);
  GameSystem->BlitScreenDoor(at.X, at.Y, 1, {0, 0, 6, 6}, true);
  // The pattern depends on screen coordinates, not on the picture's own. At anchor (1, 2) the
  // first corner gives 1 + 4 = 5, which is not divisible by 3, so it stays 0; a pattern tied to
  // the picture would fill it.
  for (int y = at.Y; y < at.Y + 6; ++y)
    for (int x = at.X; x < at.X + 6; ++x)
      EXPECT_EQ(Pixel(Back(), x, y), (x + 2 * y) % 3 == 0 ? 0xFFFFu : 0u) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Anchors, BlittersScreenDoorTest, testing::Values(TPoint{0, 0}, TPoint{1, 2}));

TEST_F(BlittersTest, DarkeningHalvesEveryChannelOnItsOwn) {
  struct Case {
    const char* name;
    TPixelFormat format;
    std::uint16_t bytes;
    std::uint8_t code;
    std::uint32_t source, half, threeQuarter;
  };
  // The source 0x0001 halves to 0 but is still opaque: transparency is decided before darkening,
  // so black must replace the 0x11 underneath. Three quarters is the sum of the masked half and
  // the masked quarter.
  const Case cases[] = {
      {"5-6-5 white", Rgb565Format, 2, 2, 0xFFFF, 0x7BEF, 0x7BEF + 0x39E7},
      {"5-5-5 white", Rgb555Format, 2, 3, 0x7FFF, 0x3DEF, 0x3DEF + 0x1CE7},
      {"unknown code counts as 5-6-5", Rgb565Format, 2, 0, 0xFFFF, 0x7BEF, 0x7BEF + 0x39E7},
      {"darkened to black", Rgb565Format, 2, 2, 0x0001, 0x0000, 0x0000},
      {"24-bit", Rgb888Format, 3, 5, 0xFF8040, 0x7F4020, 0x7F4020 + 0x3F2010},
      {"32-bit", Xrgb8888Format, 4, 7, 0x00FF8040, 0x007F4020, 0x007F4020 + 0x003F2010},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseFormat(c.format, c.bytes, c.code);
    SetPixel(Sheet(), 0, 0, c.source);
    SetPixel(Sheet(), 1, 0, 0);  // transparent
    SetPixel(Back(), 10, 10, 0x11);
    SetPixel(Back(), 11, 10, 0x22);
    GameSystem->BlitHalf(10, 10, 1, {0, 0, 2, 1}, true);
    EXPECT_EQ(Pixel(Back(), 10, 10), c.half);
    EXPECT_EQ(Pixel(Back(), 11, 10), 0x22u);
    GameSystem->BlitThreeQuarter(10, 11, 1, {0, 0, 1, 1}, true);
    EXPECT_EQ(Pixel(Back(), 10, 11), c.threeQuarter);
  }
}

TEST_F(BlittersTest, EightBitDarkeningFallsBackToTheScreenDoor) {
  // Palette pixels are indices, so shifting them would select unrelated colours. Both darkening
  // calls therefore thin the picture out instead.
  UseFormat(Palette8Format, 1, 1);
  FillRect(Sheet(), {0, 0, 3, 1}, 0x42);
  GameSystem->BlitHalf(0, 0, 1, {0, 0, 3, 1}, true);
  GameSystem->BlitThreeQuarter(0, 1, 1, {0, 0, 3, 1}, true);
  EXPECT_EQ(Pixel(Back(), 0, 0), 0x42u);  // unchanged index, not halved
  EXPECT_EQ(Pixel(Back(), 1, 0), 0u);
  EXPECT_EQ(Pixel(Back(), 1, 1), 0x42u);  // (1 + 2) mod 3 = 0
  EXPECT_EQ(Pixel(Back(), 0, 1), 0u);
}

TEST_F(BlittersTest, PicturesClippedToNothingAreNotDrawn) {
  FillRect(Sheet(), {0, 0, 60, 45}, 0xFFFF);
  // With the bottom-centre anchor, the three positions put the picture past the right edge, past
  // the left edge and above the top.
  for (auto blit : {&TSystem::Blit, &TSystem::BlitScreenDoor, &TSystem::BlitHalf, &TSystem::BlitThreeQuarter}) {
    (GameSystem.get()->*blit)(700, 300, 1, {0, 0, 60, 45}, false);
    (GameSystem.get()->*blit)(-100, 300, 1, {0, 0, 60, 45}, false);
    (GameSystem.get()->*blit)(300, -10, 1, {0, 0, 60, 45}, false);
  }
  WithPixels(Back(), [](std::uint8_t* p, std::int32_t pitch) {
    // Compares only the 1280 visible bytes of each two-byte-pixel row, since pitch may be larger.
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640 * 2; ++x) ASSERT_EQ(p[y * pitch + x], 0);
  });
}

TEST_F(BlittersTest, LostSheetIsRestoredAndTheCopyRepeated) {
  SetPixel(Sheet(), 5, 5, 0x7777);
  Sheet().Lose();
  GameSystem->Blit(50, 50, 1, {5, 5, 6, 6}, true);
  EXPECT_EQ(Display.Restores, 1);
  EXPECT_FALSE(Sheet().IsLost());

  Sheet().Lose();
  SetPixel(Back(), 60, 60, 0x1111);
  GameSystem->BlitHalf(60, 60, 1, {5, 5, 6, 6}, true);
  // The counter is cumulative, so 2 means BlitHalf made one restore of its own.
  EXPECT_EQ(Display.Restores, 2);
}

TEST_F(BlittersTest, FailedRestoreGivesUpWithoutTouchingPixelsOrKeepingALock) {
  Display.RestoreFails = true;
  SetPixel(Sheet(), 5, 5, 0x7777);
  SetPixel(Back(), 60, 60, 0x1111);
  Back().Lose();  // the source locks, the destination does not
  GameSystem->BlitThreeQuarter(60, 60, 1, {5, 5, 6, 6}, true);
  GameSystem->Blit(60, 60, 1, {5, 5, 6, 6}, true);
  // Each call tries to restore once and then stops, even though the attempt fails; a retry loop
  // would raise the count or never end.
  EXPECT_EQ(Display.Restores, 2);
  TSurfaceDesc desc;
  EXPECT_EQ(Sheet().Lock(nullptr, desc, LockWait), DD_OK);  // not left locked
  Sheet().Unlock(desc.Surface);
}

// A sheet with the ring and person frame 0, its last 10 rows transparent.
class BlittersRingTest : public BlittersTest {
 protected:
  void SetUp() override {
    BlittersTest::SetUp();
    GameSystem->FrameRects[0] = {251, 1, 305, 71};
    FillRect(Sheet(), {416, 0, 453, 15}, 0x07E0);  // ring
    FillRect(Sheet(), {251, 1, 305, 61}, 0xF800);  // person frame 0
  }
};

TEST_F(BlittersRingTest, TheSelectedPersonGetsTheRingUnderItsFrameInDraw) {
  // Frame rows 230..299 on screen; the ring, anchored at (301, 298), rows 283..297.
  Person(1).Draw({300, 300});
  // Row 295 lies in the frame's transparent last ten rows, 290..299, so the ring shows through.
  // Row 285 is opaque in the frame, and row 298 is below the ring.
  EXPECT_EQ(Pixel(Back(), 300, 295), 0x07E0u);
  EXPECT_EQ(Pixel(Back(), 300, 285), 0xF800u);  // the frame is drawn over the ring
  EXPECT_EQ(Pixel(Back(), 300, 298), 0u);
}

TEST_F(BlittersRingTest, NeitherAnotherPersonNorTheSeeThroughDrawGetsTheRing) {
  Person(2).Draw({300, 300});
  Person(1).DrawSeeThrough({100, 300});
  for (int y = 280; y < 300; ++y)
    for (int x = 60; x < 320; ++x) ASSERT_NE(Pixel(Back(), x, y), 0x07E0u) << x << "," << y;
  // Proves that person 2 was drawn, so the missing ring colour is not due to an empty screen.
  EXPECT_EQ(Pixel(Back(), 300, 285), 0xF800u);
}

TEST_F(BlittersTest, WideRowsDarkenEveryOpaquePixelAndKeepWhatLiesUnderTransparentOnes) {
  struct Case {
    const char* name;
    TPixelFormat format;
    std::uint16_t bytes;
    std::uint8_t code;
  };
  const Case cases[] = {{"5-6-5", Rgb565Format, 2, 2}, {"5-5-5", Rgb555Format, 2, 3}, {"32-bit", Xrgb8888Format, 4, 7}};
  // Widths that end in whole vectors, an eight-byte step and single pixels, for either size.
  for (const int width : {11, 13})
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << ", " << width << " pixels");
    UseFormat(c.format, c.bytes, c.code);
    const std::uint32_t top = c.bytes == 4 ? 0xFFFFFF : c.code == 3 ? 0x7FFF : 0xFFFF;
    // Opaque pixels with transparent ones in between.
    std::vector<std::uint32_t> row;
    // The changing shift gives neighbours different values, so a result written to the wrong pixel
    // is noticed.
    for (int i = 0; i < width; ++i) row.push_back(i % 3 == 1 ? 0 : (top >> (i % 4)) | 1);
    for (int i = 0; i < width; ++i) {
      SetPixel(Sheet(), i, 0, row[static_cast<std::size_t>(i)]);
      SetPixel(Back(), 20 + i, 5, 0x21);
      SetPixel(Back(), 20 + i, 6, 0x21);
    }
    GameSystem->BlitHalf(20, 5, 1, {0, 0, width, 1}, true);
    GameSystem->BlitThreeQuarter(20, 6, 1, {0, 0, width, 1}, true);
    const TDarkMasksForTest m = c.bytes == 4 ? TDarkMasksForTest{0x7F7F7F, 0x3F3F3F}
                               : c.code == 3 ? TDarkMasksForTest{0x3DEF, 0x1CE7}
                                             : TDarkMasksForTest{0x7BEF, 0x39E7};
    for (int i = 0; i < width; ++i) {
      const std::uint32_t s = row[static_cast<std::size_t>(i)];
      // The expected value is worked out pixel by pixel, independent of how the row is processed.
      // In 5-6-5, i = 5 has source 0x7FFF, and 0x3FFF masked with 0x7BEF gives 0x3BEF.
      const std::uint32_t half = s ? (s >> 1) & m.Half : 0x21;
      const std::uint32_t threeQuarter = s ? ((s >> 1) & m.Half) + ((s >> 2) & m.Quarter) : 0x21;
      // The mask leaves the unused top byte of 32-bit pixels out of the comparison.
      EXPECT_EQ(Pixel(Back(), 20 + i, 5) & 0xFFFFFF, half) << i;
      EXPECT_EQ(Pixel(Back(), 20 + i, 6) & 0xFFFFFF, threeQuarter) << i;
    }
  }
}
