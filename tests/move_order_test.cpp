#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "world/MoveOrder.h"

using MoveOrderTest = WorldTest;

TEST_F(MoveOrderTest, GivesTheSearchedPathAndClearsAtWill) {
  EXPECT_TRUE(MoveOrder(1, {52, 52}));
  EXPECT_EQ(Person(1).Path, "8866");
  EXPECT_FALSE(Person(1).AtWill);
  // A new order replaces the old path.
  EXPECT_TRUE(MoveOrder(1, {50, 47}));
  EXPECT_EQ(Person(1).Path, "444");
}

TEST_F(MoveOrderTest, NoOrderLeavesThePersonAsItWas) {
  Person(1).Path = "keep";
  struct Case {
    const char* name;
    std::int32_t number;
    TPoint target;
  };
  const Case cases[] = {
      {"own cell", 1, {50, 50}},          {"number 0", 0, {52, 52}},
      {"number 4", 4, {52, 52}},          {"26 before, outside the window", 1, {23, 24}},
      {"two beyond the window", 1, {76, 50}}, {"far off the map", 1, {INT32_MIN, INT32_MAX}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(MoveOrder(c.number, c.target));
    EXPECT_EQ(Person(1).Path, "keep");
    EXPECT_TRUE(Person(1).AtWill);
  }
}

TEST_F(MoveOrderTest, TargetsRightBesideTheWindowEdgeAreReached) {
  // Offsets -26 and +25 lie just outside the window, next to its open edge cells.
  ASSERT_TRUE(MoveOrder(1, {50 - 26, 50}));
  EXPECT_EQ(Person(1).Path, std::string(26, '2'));
  ASSERT_TRUE(MoveOrder(1, {50, 50 + 25}));
  EXPECT_EQ(Person(1).Path, std::string(25, '6'));
}

TEST_F(MoveOrderTest, TheGoalItselfIsNeverJudged) {
  Map().SetCell(Height, 53, 50, 5);  // too high to climb
  ASSERT_TRUE(MoveOrder(1, {53, 50}));
  EXPECT_EQ(Person(1).Path, "888");
  Place(2, 50, 53);
  ASSERT_TRUE(MoveOrder(1, {50, 53}));
  EXPECT_EQ(Person(1).Path, "666");
}

TEST_F(MoveOrderTest, CellsTooHighFromThePersonsCellAreWalkedAround) {
  // A ramp 1, 2 would be climbable step by step, but every cell is judged from the start.
  Map().SetCell(Height, 51, 50, 1);
  Map().SetCell(Height, 52, 50, 2);
  ASSERT_TRUE(MoveOrder(1, {53, 50}));
  const std::string path = Person(1).Path;
  EXPECT_EQ(path.size(), 5u);
  TPoint at{50, 50};
  for (char c : path) {
    at.X += c == '8' ? 1 : c == '2' ? -1 : 0;
    at.Y += c == '6' ? 1 : c == '4' ? -1 : 0;
    EXPECT_NE(at, (TPoint{52, 50})) << path;
  }
  // Deep cells are fine to enter.
  Map().SetCell(Height, 50, 50, 9);
  Map().SetCell(Height, 51, 50, 0);
  Map().SetCell(Height, 52, 50, 0);
  ASSERT_TRUE(MoveOrder(1, {53, 50}));
  EXPECT_EQ(Person(1).Path, "888");
}

TEST_F(MoveOrderTest, UsesUpEarlierEscapeAndRightButtonPresses) {
  Press(VK_ESCAPE);
  Press(VK_RBUTTON);
  ASSERT_TRUE(MoveOrder(1, {52, 50}));
  Frame();
  EXPECT_TRUE(Person(1).Moving);  // not cancelled by the presses made before the order
  EXPECT_FALSE(Person(1).AtWill);
}

TEST_F(MoveOrderTest, OffMapCellsNearTheEdgeCanEndAPath) {
  Place(1, 0, 50);
  ASSERT_TRUE(MoveOrder(1, {-1, 50}));
  EXPECT_EQ(Person(1).Path, "2");
  Frame();
  EXPECT_FALSE(Person(1).Moving);  // the walk ignores the step off the map
  EXPECT_EQ(Person(1).X, 0);
  EXPECT_FALSE(MoveOrder(1, {-3, 50}));  // off-map cells in between are blocked
}
