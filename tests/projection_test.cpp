#include <gtest/gtest.h>

#include "WorldFixture.h"

class ProjectionTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    GameSystem->ViewCellX = 60;
    GameSystem->ViewCellY = 40;
  }
};

TEST_F(ProjectionTest, KnownPointsAndCells) {
  struct Case {
    TPoint screen, cell;
  };
  const Case toMap[] = {
      {{320, 240}, {50, 55}},
      {{301, 228}, {50, 54}},        // upper-left corner of the box: Y - 1
      {{300, 227}, {50, 54}},        // the box corner itself
      {{300, 241}, {50, 55}},        // left tip stays with the box (7*0 + 15*14 = 210)
      {{359, 254}, {50, 56}},        // bottom-right corner: 7*59 + 15*27 > 630, Y + 1
      {{359, 227}, {51, 55}},        // top-right corner: X + 1
      {{300, 254}, {49, 55}},        // bottom-left corner: X - 1
  };
  for (const Case& c : toMap) {
    SCOPED_TRACE(testing::Message() << "(" << c.screen.X << ", " << c.screen.Y << ")");
    EXPECT_EQ(Map().ScreenToMap(c.screen), c.cell);
  }
  EXPECT_EQ(Map().MapToScreen({50, 55}), (TPoint{300, 227}));
  EXPECT_EQ(Map().MapToScreen({50, 54}), (TPoint{270, 213}));
  EXPECT_EQ(Map().MapToScreen({60, 40}), (TPoint{150, -123}));
}

TEST_F(ProjectionTest, ScreenToMapInvertsMapToScreenOverEveryPointOfTheDiamond) {
  for (int y = 30; y < 70; y += 3)
    for (int x = 40; x < 80; x += 3) {
      const TPoint cell{x, y};
      const TPoint box = Map().MapToScreen(cell);
      if (box.X < 0 || box.Y < 0) continue;  // callers pass non-negative points
      ASSERT_EQ(Map().ScreenToMap({box.X + 30, box.Y + 14}), cell);
      // Inside the diamond |rx - 30| / 30 + |ry - 14| / 14 < 1, or on it where the cell's
      // diamond is the one inscribed in a picking box (the others are made of corner
      // triangles, whose edge points stay with the box's own cell).
      const bool inscribed = box.X % 60 == 0;
      const int limit = inscribed ? 420 : 419;
      for (int ry = 0; ry < 28; ++ry)
        for (int rx = 0; rx < 60; ++rx)
          if (14 * std::abs(rx - 30) + 30 * std::abs(ry - 14) <= limit) {
            ASSERT_EQ(Map().ScreenToMap({box.X + rx, box.Y + ry}), cell) << rx << "," << ry;
          }
    }
}
