#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "DisplayFixture.h"
#include "platform/Cursor.h"
#include "world/GameFrame.h"

// Outside the fixture so that the case tables can hold views.
struct TView {
  bool FreeView;
  std::int32_t ViewX, ViewY, ScrollX, ScrollY;
  friend bool operator==(const TView&, const TView&) = default;
  friend std::ostream& operator<<(std::ostream& o, const TView& v) {
    return o << (v.FreeView ? "free " : "follow ") << v.ViewX << "," << v.ViewY << " +" << v.ScrollX << "," << v.ScrollY;
  }
};

// A case's name as a test name: runs of anything but letters and digits become one '_'.
static std::string TestName(const char* name) {
  std::string out;
  for (const char* c = name; *c; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c)))
      out += *c;
    else if (!out.empty() && out.back() != '_')
      out += '_';
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out;
}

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
  TView View() const {
    return {GameSystem->FreeView, GameSystem->ViewX, GameSystem->ViewY, GameSystem->ScrollX, GameSystem->ScrollY};
  }
  // The smallest rectangle holding every back-buffer pixel of the colour; empty when none.
  TRect Box(std::uint32_t colour) {
    TRect box{640, 480, 0, 0};
    WithPixels(Back(), [&](std::uint8_t* p, std::int32_t pitch) {
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
          std::uint16_t v;
          std::memcpy(&v, p + static_cast<std::ptrdiff_t>(y) * pitch + static_cast<std::ptrdiff_t>(x) * 2, 2);
          if (v != colour) continue;
          box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1)};
        }
    });
    return box.Right == 0 ? TRect{} : box;
  }
  // The second pointer picture in a colour of its own, so the two can be told apart.
  static constexpr std::uint32_t SecondPointerColour = 0x07FF;
  void PaintSecondPointer() { Paint({435, 16, 453, 34}, SecondPointerColour); }
};

static std::ostream& operator<<(std::ostream& o, const TRect& r) {
  return o << "(" << r.Left << ", " << r.Top << ")-(" << r.Right << ", " << r.Bottom << ")";
}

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

struct TEdgeScrollCase {
  const char* name;
  TPoint mouse;
  std::vector<TView> after;  // one per frame, from a free view on (50, 50) with no offset
};
static void PrintTo(const TEdgeScrollCase& c, std::ostream* o) { *o << c.name; }
static const TEdgeScrollCase EdgeScrollCases[] = {
    {"top edge", {320, 0}, {{true, 51, 49, 0, 0}, {true, 52, 48, 0, 0}}},
    {"bottom edge", {320, 479}, {{true, 49, 51, 0, 0}}},
    {"right edge", {639, 240}, {{true, 51, 51, -30, 0}, {true, 51, 51, 0, 0}}},
    {"top-left corner", {0, 0}, {{true, 50, 50, -30, -14}, {true, 50, 48, 0, 0}}},
    {"beyond the left edge", {-40, 240}, {{true, 50, 50, -30, 0}}},
};

// Each mouse position in a world of its own.
class GameFrameEdgeScrollTest : public GameFrameTest, public testing::WithParamInterface<TEdgeScrollCase> {};

TEST_P(GameFrameEdgeScrollTest, EdgeScrollingCarriesInTheFixedOrder) {
  const TEdgeScrollCase& c = GetParam();
  SCOPED_TRACE(c.name);
  GameSystem->FreeView = true;
  GameSystem->ViewX = GameSystem->ViewY = 50;
  CursorTableMove(c.mouse);
  for (const TView& expected : c.after) {
    GameFrame();
    EXPECT_EQ(View(), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Mouse, GameFrameEdgeScrollTest, testing::ValuesIn(EdgeScrollCases),
                         [](const auto& info) { return TestName(info.param.name); });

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

struct TPointerPlaceCase {
  const char* name;
  bool inside, focused, scrolls;
};
static void PrintTo(const TPointerPlaceCase& c, std::ostream* o) { *o << c.name; }
static const TPointerPlaceCase PointerPlaceCases[] = {
    {"over the focused client", true, true, true},
    {"out on the desktop, last seen at the edge", false, true, false},
    {"over the window while another one is active", true, false, false},
    {"out on the desktop over another window", false, false, false},
};

// Each place of the pointer in a world of its own.
class GameFramePointerPlaceTest : public GameFrameTest, public testing::WithParamInterface<TPointerPlaceCase> {};

TEST_P(GameFramePointerPlaceTest, OnlyAPointerOverTheFocusedClientPushesAtTheEdge) {
  // The fixture leaves the pointer's window state alone: put it back however the test ends.
  struct TBackOverTheClient {
    ~TBackOverTheClient() {
      CursorTableEnter(true);
      CursorTableSetFocus(true);
    }
  } restore;
  const TPointerPlaceCase& c = GetParam();
  SCOPED_TRACE(c.name);
  GameSystem->FreeView = true;
  GameSystem->ViewX = GameSystem->ViewY = 50;
  CursorTableEnter(c.inside);
  CursorTableSetFocus(c.focused);
  CursorTableMove({0, 240});
  GameFrame();
  EXPECT_EQ(View(), (TView{true, 50, 50, c.scrolls ? -30 : 0, 0}));
  // A pointer that does not push is drawn, as anywhere inside.
  EXPECT_EQ(Count(PointerColour) > 0, !c.scrolls);
}

INSTANTIATE_TEST_SUITE_P(Pointer, GameFramePointerPlaceTest, testing::ValuesIn(PointerPlaceCases),
                         [](const auto& info) { return TestName(info.param.name); });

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

struct TLandingCase {
  const char* name;
  TPoint cell;
  std::uint8_t height;
  TPoint scroll;  // free-view offsets before the frame
  int key;        // pressed (keypad) or held (arrow) in the frame; 0 for none
  TPoint nudge;   // mouse from the middle of the cell's box
  bool yellow;
  std::int32_t raised;  // rows the red diamond sits above the ground
  std::uint8_t heightAfter;
};
static void PrintTo(const TLandingCase& c, std::ostream* o) { *o << c.name; }
static const TLandingCase LandingCases[] = {
    {"flat cell", {52, 50}, 0, {0, 0}, 0, {0, 0}, false, 0, 0},
    {"raised by one: the red overlaps the yellow", {52, 50}, 1, {0, 0}, 0, {-9, 4}, true, 13, 1},
    {"raised by two", {52, 50}, 2, {0, 0}, 0, {6, -5}, true, 26, 2},
    {"scrolled view", {53, 49}, 2, {-20, 10}, 0, {8, -4}, true, 26, 2},
    {"plus in the same frame", {52, 50}, 0, {0, 0}, VK_ADD, {0, 0}, false, 0, 1},
    {"minus in the same frame", {52, 50}, 3, {0, 0}, VK_SUBTRACT, {0, 0}, true, 39, 2},
    // (45, 45) has its box's left corner on the screen's left edge; the offsets move on.
    {"arrow held at the left edge", {45, 45}, 1, {-20, 10}, VK_UP, {-30, 0}, true, 13, 1},
    // A stored byte above the top is drawn at the top: the diamond goes where the column ends.
    {"stored height 255", {52, 50}, 255, {0, 0}, 0, {0, 0}, true, 13 * 9, 255},
};

// Each cell, offset and key in a world of its own.
class GameFrameLandingTest : public GameFrameTest, public testing::WithParamInterface<TLandingCase> {};

// The diamonds sit on the box of the cell under the mouse and the pointer on the mouse itself,
// both moved by the offsets the scene of the frame was drawn with; the height is the one from
// before this frame's edits.
TEST_P(GameFrameLandingTest, CursorAndPointerLandWhereTheSceneWasDrawn) {
  const TLandingCase& c = GetParam();
  SCOPED_TRACE(c.name);
  PaintSecondPointer();
  GameSystem->FreeView = true;
  GameSystem->ViewX = GameSystem->ViewY = 50;
  GameSystem->ScrollX = c.scroll.X;
  GameSystem->ScrollY = c.scroll.Y;
  Map().SetCell(Height, c.cell.X, c.cell.Y, c.height);
  PointAt(c.cell);
  const TPoint box = Map().MapToScreen(c.cell);
  const TPoint mouse{box.X + 30 + c.nudge.X, box.Y + 14 + c.nudge.Y};
  CursorTableMove(mouse);
  if (c.key == VK_UP)
    KeyTableDown(c.key);
  else if (c.key != 0)
    Press(c.key);
  GameFrame();

  const TPoint ground{box.X - c.scroll.X, box.Y - c.scroll.Y};
  const TRect red{ground.X, ground.Y - c.raised, ground.X + 64, ground.Y - c.raised + 23};
  EXPECT_EQ(Box(RedColour), red);
  // Drawn first, the yellow one shows below the red one.
  const TRect yellow{ground.X, std::max(ground.Y, red.Bottom), ground.X + 64, ground.Y + 23};
  EXPECT_EQ(Box(YellowColour), c.yellow ? yellow : TRect{});
  const TPoint pointer{mouse.X - c.scroll.X, mouse.Y - c.scroll.Y};
  EXPECT_EQ(Box(SecondPointerColour), (TRect{pointer.X, pointer.Y, pointer.X + 18, pointer.Y + 18}));
  EXPECT_EQ(Map().GetCell(Height, c.cell.X, c.cell.Y), c.heightAfter);
  if (c.key == VK_UP) {
    EXPECT_NE(View(), (TView{true, 50, 50, c.scroll.X, c.scroll.Y}));
  }
}

INSTANTIATE_TEST_SUITE_P(Cells, GameFrameLandingTest, testing::ValuesIn(LandingCases),
                         [](const auto& info) { return TestName(info.param.name); });

TEST_F(GameFrameTest, PointerPicturesTakeTurnsFrameByFrame) {
  PaintSecondPointer();
  PointAt({52, 50});
  const TPoint mouse = GetCursorPos();
  const TRect pointer{mouse.X, mouse.Y, mouse.X + 18, mouse.Y + 18};
  for (int frame : {1, 0, 1, 0}) {
    SCOPED_TRACE(frame);
    GameFrame();
    EXPECT_EQ(GameSystem->CursorFrame, frame);
    EXPECT_EQ(Box(frame == 1 ? SecondPointerColour : PointerColour), pointer);
    EXPECT_EQ(Box(frame == 1 ? PointerColour : SecondPointerColour), TRect{});
  }
}
