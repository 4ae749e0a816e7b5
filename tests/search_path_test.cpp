/*
 * Pins the exact paths the search returns, as strings with one digit per step: 8 is x + 1, 2 is x
 * - 1, 6 is y + 1 and 4 is y - 1. Each case builds a grid, blocks cells in it and compares the
 * whole string, so a different choice between equally short paths fails too. An empty string means
 * no path or no step needed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "world/SearchPath.h"

namespace {
struct TGrid {
  int Width = 50, Height = 50;
  std::vector<std::uint8_t> Cells = std::vector<std::uint8_t>(std::size_t{50} * 50, 0);
  void Block(int x, int y) { Cells[static_cast<std::size_t>(y) * Width + x] = 1; }
  std::string Path(TPoint start, TPoint goal) const {
    auto search = std::make_unique<TSearchPath>(Width, Height, Cells.data());
    // Starts non-empty so that a search which leaves the old text in place fails the cases
    // expecting an empty path.
    std::string path = "stale";
    search->GetPath(start, goal, path);
    return path;
  }
};

std::string Repeat(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }
}  // namespace

TEST(SearchPathTest, OpenGridPathsFollowTheQueueAndNeighbourOrder) {
  struct Case {
    TPoint goal;
    std::string path;
  };
  const Case cases[] = {
      {{27, 27}, "8866"}, {{23, 23}, "4422"}, {{27, 23}, "4488"},      {{23, 27}, "2266"},
      {{28, 26}, "8886"}, {{25, 20}, "44444"}, {{26, 25}, "8"},        {{24, 25}, "2"},
      {{25, 26}, "6"},    {{25, 24}, "4"},    {{25, 25}, ""},
      {{0, 0}, Repeat('4', 25) + Repeat('2', 25)},
  };
  const TGrid grid;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "goal (" << c.goal.X << ", " << c.goal.Y << ")");
    EXPECT_EQ(grid.Path({25, 25}, c.goal), c.path);
  }
}

TEST(SearchPathTest, BlockedCells) {
  TGrid blockedGoal;
  blockedGoal.Block(27, 25);
  EXPECT_EQ(blockedGoal.Path({25, 25}, {27, 25}), "88");  // the last step may enter a blocked goal

  TGrid blockedStart;
  blockedStart.Block(25, 25);
  EXPECT_EQ(blockedStart.Path({25, 25}, {27, 27}), "");
  EXPECT_EQ(blockedStart.Path({25, 25}, {25, 25}), "");

  TGrid wall;
  for (int y = 20; y <= 30; ++y) wall.Block(26, y);
  // Going round by y = 19 or by y = 31 takes 14 steps either way; the tie goes to the 4 side.
  EXPECT_EQ(wall.Path({25, 25}, {27, 25}), Repeat('4', 6) + "88" + Repeat('6', 6));

  TGrid enclosed;
  for (auto [x, y] : {std::pair{24, 25}, {26, 25}, {25, 24}, {25, 26}}) enclosed.Block(x, y);
  EXPECT_EQ(enclosed.Path({25, 25}, {30, 30}), "");
}

TEST(SearchPathTest, GoalsOutsideTheGrid) {
  const TGrid grid;
  const std::string east = grid.Path({25, 25}, {50, 30});
  ASSERT_FALSE(east.empty());
  // A goal one cell outside is entered like a blocked one, by the last step only; two cells
  // outside is out of reach.
  EXPECT_EQ(east.back(), '8');  // the last step goes from x = 49 onto the goal
  EXPECT_EQ(east.size(), 30u);
  EXPECT_EQ(grid.Path({25, 25}, {51, 30}), "");

  const std::string west = grid.Path({25, 25}, {-1, 30});
  ASSERT_FALSE(west.empty());
  EXPECT_EQ(west.back(), '2');
  EXPECT_EQ(grid.Path({25, 25}, {-2, 30}), "");
}

TEST(SearchPathTest, GoalsBeyondTheStorageNeverWriteOutsideIt) {
  // A full-size grid puts goals at -1 and 100 right beside open cells.
  TGrid big;
  big.Width = big.Height = 100;
  big.Cells.assign(std::size_t{100} * 100, 0);
  // By row arithmetic (100, 50) is index 5100, the same as the open cell (0, 51), so the index
  // alone cannot tell that this goal is outside.
  const std::string east = big.Path({50, 50}, {100, 50});
  EXPECT_EQ(east, Repeat('8', 50));
  EXPECT_EQ(big.Path({50, 50}, {50, -1}), Repeat('4', 51));
  for (TPoint far : {TPoint{1000, 5}, TPoint{-5000, -5000}, TPoint{INT32_MAX, INT32_MIN}, TPoint{101, 101}})
    EXPECT_EQ(big.Path({50, 50}, far), "");
}
