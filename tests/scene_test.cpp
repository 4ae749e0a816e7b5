#include <gtest/gtest.h>

#include <cstring>

#include "DisplayFixture.h"
#include "platform/Settings.h"

// The scene on a back buffer and screen of the build's size.
class SceneTest : public SolidSheetTest {
 protected:
  void SetUp() override {
    SolidSheetTest::SetUp();
    ScreenWidth = BuiltScreenWidth;
    ScreenHeight = BuiltScreenHeight;
    Display.BackBuffer = MakeSurface(Rgb565Format, ScreenWidth, ScreenHeight);
    // A free view whose origin cell (50, 50) has its height-0 anchor at Origin.
    GameSystem->FreeView = true;
    GameSystem->ViewX = 50;
    GameSystem->ViewY = 50;
    Place(2, 50, 50);
    GameSystem->Selected = 1;
  }
  void TearDown() override {
    ScreenWidth = SavedWidth;
    ScreenHeight = SavedHeight;
    SolidSheetTest::TearDown();
  }
  static constexpr TPoint Origin = Use800x600 ? TPoint{390, 322} : TPoint{330, 266};
  static constexpr int Common = 3 * 4;  // tile index of a flat kind-3 cell
  static constexpr int ScreenPixels = BuiltScreenWidth * BuiltScreenHeight;

  // How many pixels of the whole back buffer hold the colour.
  int Count(std::uint32_t colour) {
    int n = 0;
    WithPixels(Back(), [&](std::uint8_t* p, std::int32_t pitch) {
      for (int y = 0; y < BuiltScreenHeight; ++y)
        for (int x = 0; x < BuiltScreenWidth; ++x) {
          std::uint16_t v;
          std::memcpy(&v, p + static_cast<std::ptrdiff_t>(y) * pitch + static_cast<std::ptrdiff_t>(x) * 2, 2);
          n += v == colour;
        }
    });
    return n;
  }

 private:
  std::uint16_t SavedWidth = ScreenWidth;
  std::uint16_t SavedHeight = ScreenHeight;
};

TEST_F(SceneTest, UnseenCellsStayBlackEvenWithAPersonOnThem) {
  GameSystem->DrawScene();
  EXPECT_EQ(Count(0), ScreenPixels);
  Map().SetCell(Explored, 50, 50, 1);  // explored but dark: the tile at half, the person hidden
  Map().SetCell(Terrain, 50, 50, 3);
  GameSystem->DrawScene();
  EXPECT_EQ(Count(Half(TileColour(Common))), 60 * 45);
  EXPECT_EQ(Count(FrameColour), 0);
}

TEST_F(SceneTest, ViewCellIsSetBeforeDrawingSoPickingMatches) {
  GameSystem->DrawScene();
  // The centre cell lies (10, 5) from the origin, (11, 6) at 800 x 600; the view cell is its
  // top row, 20 or 24 rows up.
  EXPECT_EQ(GameSystem->ViewCellX, Use800x600 ? 61 : 60);
  EXPECT_EQ(GameSystem->ViewCellY, Use800x600 ? 32 : 35);
  const TPoint box = Map().MapToScreen({50, 50});
  EXPECT_EQ((TPoint{box.X + 30, box.Y + 39}), Origin);
}

TEST_F(SceneTest, ColumnsStackThirteenPixelsPerLevel) {
  for (int height : {0, 3, 9}) {
    SCOPED_TRACE(height);
    Map().SetCell(Terrain, 51, 50, 3);
    Map().SetCell(Height, 51, 50, static_cast<std::uint8_t>(height));
    Lit(51, 50);
    GameSystem->DrawScene();
    const TPoint anchor{Origin.X + 30, Origin.Y - 14};  // (51, 50): 30 right, 14 up
    const std::uint32_t colour = TileColour(Map().GetCell(Terrain, 51, 50));
    for (int k = 0; k <= height; ++k) EXPECT_EQ(Pixel(Back(), anchor.X, anchor.Y - 1 - 13 * k), colour) << k;
    EXPECT_EQ(Pixel(Back(), anchor.X, anchor.Y), 0u);
    EXPECT_EQ(Pixel(Back(), anchor.X, anchor.Y - 13 * height - 45), colour);
    EXPECT_EQ(Pixel(Back(), anchor.X, anchor.Y - 13 * height - 46), 0u);
  }
}

// Heights above 9 from a map file are drawn as 9, the person on top included; the byte stays.
TEST_F(SceneTest, StoredHeightsAboveNineDrawTheNineLevelColumn) {
  Lit(50, 50);  // person 2 stands here
  Lit(51, 50);
  const auto frame = [&](std::uint8_t height) {
    Map().SetCell(Height, 50, 50, height);
    Map().SetCell(Height, 51, 50, height);
    GameSystem->DrawScene();
    std::vector<std::uint8_t> pixels;
    WithPixels(Back(), [&](std::uint8_t* p, std::int32_t pitch) {
      pixels.assign(p, p + static_cast<std::ptrdiff_t>(pitch) * BuiltScreenHeight);
    });
    return pixels;
  };
  const auto nine = frame(9);
  const std::uint32_t top = Pixel(Back(), Origin.X + 30, Origin.Y - 14 - 13 * 9 - 45);
  EXPECT_EQ(top, TileColour(Map().GetCell(Terrain, 51, 50)));
  EXPECT_EQ(Pixel(Back(), Origin.X + 30, Origin.Y - 14 - 13 * 9 - 46), 0u);
  for (std::uint8_t height : {10, 255}) {
    SCOPED_TRACE(int{height});
    EXPECT_TRUE(frame(height) == nine);
    EXPECT_EQ(Map().GetCell(Height, 51, 50), height);
  }
}

TEST_F(SceneTest, LightAndWaterPickTheLook) {
  struct Case {
    const char* name;
    std::uint8_t kind, light;
    bool water;
    std::uint32_t (*look)(std::uint32_t);
  };
  const Case cases[] = {
      {"bright ground", 3, 2, false, [](std::uint32_t c) { return c; }},
      {"dim ground", 3, 1, false, &SolidSheetTest::ThreeQuarter},
      {"dark ground", 3, 0, false, &SolidSheetTest::Half},
      {"odd light value", 3, 7, false, &SolidSheetTest::ThreeQuarter},
      {"dim water stays bright", 4, 1, true, [](std::uint32_t c) { return c; }},
      {"dark water", 4, 0, true, &SolidSheetTest::Half},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map().SetCell(Terrain, 51, 50, c.kind);
    Lit(51, 50, c.light);
    GameSystem->DrawScene();
    const TPoint anchor{Origin.X + 30, Origin.Y - 14 + (c.water ? 13 : 0)};
    EXPECT_EQ(Pixel(Back(), anchor.X, anchor.Y - 1), c.look(TileColour(c.kind * 4)));
    EXPECT_EQ(Pixel(Back(), anchor.X, anchor.Y), 0u);
  }
}

TEST_F(SceneTest, PersonStandsTwentyPixelsAboveItsTopTile) {
  Map().SetCell(Height, 50, 50, 2);
  Lit(50, 50);
  GameSystem->DrawScene();
  const int feet = Origin.Y - 46;
  EXPECT_EQ(Pixel(Back(), Origin.X, feet - 1), FrameColour);
  EXPECT_NE(Pixel(Back(), Origin.X, feet), FrameColour);
  EXPECT_EQ(Pixel(Back(), Origin.X, feet - 70), FrameColour);
  EXPECT_NE(Pixel(Back(), Origin.X, feet - 71), FrameColour);
  EXPECT_EQ(Count(RingColour), 0);  // person 2 is not selected
}

TEST_F(SceneTest, SteppingPersonIsDrawnAtTheHigherLevelFromBothCells) {
  Map().SetCell(Height, 51, 50, 1);
  Lit(50, 50);
  Lit(51, 50);
  TPerson& p = Person(2);
  p.TryStep(1, 0);
  p.Advance();
  p.Advance();  // three ticks: offset (15, -7)
  ASSERT_TRUE(p.Moving);
  GameSystem->DrawScene();
  const TPoint feet{Origin.X + 15, Origin.Y - 13 - 20 - 7};
  EXPECT_EQ(Pixel(Back(), feet.X, feet.Y - 1), FrameColour);
  EXPECT_NE(Pixel(Back(), feet.X, feet.Y), FrameColour);

  // Drawn from the cell it enters only: the same place. The dark tile of the cell it leaves is
  // drawn later and covers its feet, so the head tells.
  Map().SetCell(Light, 50, 50, 0);
  GameSystem->DrawScene();
  const int head = feet.Y - 70;
  EXPECT_EQ(Pixel(Back(), feet.X, head), FrameColour);
  EXPECT_NE(Pixel(Back(), feet.X, head - 1), FrameColour);
  EXPECT_EQ(Pixel(Back(), feet.X - 27, head), FrameColour);
  EXPECT_NE(Pixel(Back(), feet.X - 28, head), FrameColour);
  EXPECT_EQ(Pixel(Back(), feet.X + 26, head), FrameColour);
  EXPECT_NE(Pixel(Back(), feet.X + 27, head), FrameColour);
}

TEST_F(SceneTest, FollowedPersonStaysStillWhileTheWorldGlides) {
  GameSystem->FreeView = false;
  GameSystem->Selected = 2;
  Lit(50, 50);
  TPerson& p = Person(2);
  const TPoint offsets[] = {{5, -2}, {10, -4}, {15, -7}, {20, -9}, {25, -11}};
  p.TryStep(1, 0);
  for (const TPoint& walk : offsets) {
    SCOPED_TRACE(p.StepTicks);
    GameSystem->DrawScene();
    EXPECT_EQ(Pixel(Back(), Origin.X, Origin.Y - 21), FrameColour);
    EXPECT_NE(Pixel(Back(), Origin.X, Origin.Y - 20 - 1 + 2), FrameColour);  // the ring below the feet
    // The person's old cell is drawn shifted by the opposite of its walk.
    EXPECT_EQ(Pixel(Back(), Origin.X - walk.X, Origin.Y - walk.Y - 1), TileColour(Map().GetCell(Terrain, 50, 50)));
    EXPECT_EQ(Pixel(Back(), Origin.X - walk.X, Origin.Y - walk.Y), 0u);
    p.Advance();
  }
}

TEST_F(SceneTest, PersonHiddenBehindAColumnShowsThroughOnePixelInThree) {
  Lit(50, 50);
  Map().SetCell(Height, 50, 51, 5);  // in front: drawn later, covers the person
  Lit(50, 51);
  GameSystem->DrawScene();
  // The person spans x -27..26, rows -90..-21 from the origin's anchor; the column x 0..59,
  // rows -96..13.
  for (int y = Origin.Y - 86; y < Origin.Y - 26; ++y)
    for (int x = Origin.X + 5; x < Origin.X + 25; ++x) {
      const bool door = (x + 2 * y) % 3 == 0;
      ASSERT_EQ(Pixel(Back(), x, y) == FrameColour, door) << x << "," << y;
    }
}

TEST_F(SceneTest, APacingOfZeroDrawsTheStepWithoutDividingByZero) {
  Lit(50, 50);
  Lit(51, 50);
  Person(2).TryStep(1, 0);  // one tick into the step
  WalkFrame = 0;            // the measured rate dropped below 2.5 frames a second
  GameSystem->DrawScene();  // taken as one frame per step: the person is drawn a whole cell on
  EXPECT_EQ(Pixel(Back(), Origin.X + 30, Origin.Y - 14 - 21), FrameColour);
}

TEST_F(SceneTest, AnExploredFlatMapFillsTheWholeScreen) {
  // The view's rows and columns reach past every edge of the screen, the bottom one included.
  for (int y = 0; y < MapSize; ++y)
    for (int x = 0; x < MapSize; ++x) Map().SetCell(Explored, x, y, 1);
  GameSystem->DrawScene();
  EXPECT_EQ(Count(Half(TileColour(0))), ScreenPixels);  // dark everywhere, no black left
}
