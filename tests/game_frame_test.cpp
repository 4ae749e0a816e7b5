#include <gtest/gtest.h>

#include "DisplayFixture.h"
#include "platform/Cursor.h"
#include "world/GameFrame.h"

class GameFrameTest : public SolidSheetTest {
 protected:
  void SetUp() override {
    SolidSheetTest::SetUp();
    Hold(2);
    Hold(3);
    CursorTableMove({320, 240});
  }
  void TearDown() override {
    CursorTableMove({320, 240});
    SolidSheetTest::TearDown();
  }
  // The mouse over the middle of a cell, for the view the next frame will draw.
  void PointAt(TPoint cell) {
    const TPerson& p = Person(GameSystem->Selected);
    const TPoint origin = GameSystem->FreeView ? TPoint{GameSystem->ViewX, GameSystem->ViewY} : TPoint{p.X, p.Y};
    GameSystem->ViewCellX = origin.X + 10;
    GameSystem->ViewCellY = origin.Y + 5 - 20;
    const TPoint box = Map().MapToScreen(cell);
    CursorTableMove({box.X + 30, box.Y + 14});
  }
  struct TView {
    bool FreeView;
    std::int32_t ViewX, ViewY, ScrollX, ScrollY;
    friend bool operator==(const TView&, const TView&) = default;
    friend std::ostream& operator<<(std::ostream& o, const TView& v) {
      return o << (v.FreeView ? "free " : "follow ") << v.ViewX << "," << v.ViewY << " +" << v.ScrollX << "," << v.ScrollY;
    }
  };
  TView View() const {
    return {GameSystem->FreeView, GameSystem->ViewX, GameSystem->ViewY, GameSystem->ScrollX, GameSystem->ScrollY};
  }
};

TEST_F(GameFrameTest, FirstEdgePushDetachesTheViewWhereThePersonStands) {
  Place(1, 40, 60);
  CursorTableMove({0, 240});
  GameFrame();
  EXPECT_EQ(View(), (TView{true, 40, 60, 0, 0}));
  EXPECT_EQ(Count(PointerColour), 0);  // no cursor while scrolling
  GameFrame();
  EXPECT_EQ(View(), (TView{true, 40, 60, -30, 0}));
  GameFrame();
  EXPECT_EQ(View(), (TView{true, 39, 59, 0, 0}));
  EXPECT_EQ(Display.Presents, 3);
}

TEST_F(GameFrameTest, EdgeScrollingCarriesInTheFixedOrder) {
  struct Case {
    const char* name;
    TPoint mouse;
    std::vector<TView> after;  // one per frame, from a free view on (50, 50) with no offset
  };
  const Case cases[] = {
      {"top edge", {320, 0}, {{true, 51, 49, 0, 0}, {true, 52, 48, 0, 0}}},
      {"bottom edge", {320, 479}, {{true, 49, 51, 0, 0}}},
      {"right edge", {639, 240}, {{true, 51, 51, -30, 0}, {true, 51, 51, 0, 0}}},
      {"top-left corner", {0, 0}, {{true, 50, 50, -30, -14}, {true, 50, 48, 0, 0}}},
      {"beyond the left edge", {-40, 240}, {{true, 50, 50, -30, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    GameSystem->FreeView = true;
    GameSystem->ViewX = GameSystem->ViewY = 50;
    CursorTableMove(c.mouse);
    for (const TView& expected : c.after) {
      GameFrame();
      EXPECT_EQ(View(), expected);
    }
  }
}

TEST_F(GameFrameTest, HeldArrowKeyKeepsTheCursorWorkingAtAnEdge) {
  KeyTableDown(VK_UP);
  CursorTableMove({0, 240});
  GameFrame();
  EXPECT_FALSE(GameSystem->FreeView);
  EXPECT_EQ(GameSystem->ScrollX, -30);
  EXPECT_GT(Count(PointerColour), 0);
  EXPECT_EQ(GameSystem->CursorFrame, 1);
}

TEST_F(GameFrameTest, KeypadRaisesAndLowersOncePerPressWithinZeroToNine) {
  PointAt({52, 50});
  KeyTableDown(VK_ADD);  // held down over several frames
  GameFrame();
  GameFrame();
  EXPECT_EQ(Map().GetCell(Height, 52, 50), 1);
  KeyTableUp(VK_ADD);
  Map().SetCell(Height, 52, 50, 9);
  Press(VK_ADD);
  GameFrame();
  EXPECT_EQ(Map().GetCell(Height, 52, 50), 9);
  Map().SetCell(Height, 52, 50, 0);
  Press(VK_SUBTRACT);
  GameFrame();
  EXPECT_EQ(Map().GetCell(Height, 52, 50), 0);
  Map().SetCell(Height, 52, 50, 4);
  Press(VK_SUBTRACT);
  GameFrame();
  EXPECT_EQ(Map().GetCell(Height, 52, 50), 3);
}

TEST_F(GameFrameTest, HeldDigitsPaintTheLastOneWins) {
  PointAt({52, 50});
  KeyTableDown('4');
  GameFrame();
  EXPECT_EQ(Map().GetCell(Terrain, 52, 50) / 4, 3);
  EXPECT_EQ(GameSystem->PaintTerrain, 3);
  KeyTableDown('2');
  KeyTableDown('5');
  KeyTableUp('4');
  PointAt({53, 50});
  GameFrame();
  EXPECT_EQ(Map().GetCell(Terrain, 53, 50) / 4, 4);
  EXPECT_EQ(GameSystem->PaintTerrain, 4);
}

TEST_F(GameFrameTest, LeftButtonSelectsOnlyAStandingPerson) {
  Place(2, 53, 50);
  Person(2).TryStep(0, 1);  // reserves (53, 51) with 102
  KeyTableDown(VK_LBUTTON);
  PointAt({53, 51});
  GameFrame();
  EXPECT_EQ(GameSystem->Selected, 1);
  PointAt({53, 50});
  GameFrame();
  EXPECT_EQ(GameSystem->Selected, 2);
}

TEST_F(GameFrameTest, RightClickSendsTheSelectedPersonWalking) {
  PointAt({52, 52});
  Press(VK_RBUTTON);
  GameFrame();
  EXPECT_TRUE(Person(1).Moving);  // the order and the first step in the same frame
  EXPECT_EQ(Person(1).Path, "866");
}

TEST_F(GameFrameTest, WithoutFocusNoKeyActsButTheMouseStillScrolls) {
  GameSystem->FreeView = true;
  GameSystem->ViewX = GameSystem->ViewY = 50;
  Press(VK_ADD);
  KeyTableSetFocus(false);
  PointAt({52, 50});
  GameFrame();
  EXPECT_EQ(Map().GetCell(Height, 52, 50), 0);
  CursorTableMove({320, 0});
  GameFrame();
  EXPECT_EQ(View(), (TView{true, 51, 49, 0, 0}));
  KeyTableSetFocus(true);
  PointAt({52, 50});
  GameFrame();
  EXPECT_EQ(Map().GetCell(Height, 52, 50), 1);  // the press was kept for when focus came back
}

TEST_F(GameFrameTest, CursorMarksTheGroundAndTheTopOfARaisedCell) {
  Map().SetCell(Height, 52, 50, 2);
  PointAt({52, 50});
  GameFrame();
  EXPECT_GT(Count(YellowColour), 0);
  EXPECT_GT(Count(RedColour), 0);
  Map().SetCell(Height, 52, 50, 0);
  GameFrame();
  EXPECT_EQ(Count(YellowColour), 0);
  EXPECT_GT(Count(RedColour), 0);
  EXPECT_EQ(GameSystem->CursorFrame, 0);
}

TEST_F(GameFrameTest, LightIsRebuiltAfterTheFrameIsDrawn) {
  GameFrame();
  EXPECT_EQ(Map().GetCell(Light, 50, 50), 2);  // by person 1's update, for the next frame
  EXPECT_EQ(Count(TileColour(0)), 0);           // the first frame drew the map file's light: none
  GameFrame();
  EXPECT_GT(Count(TileColour(0)), 0);
}
