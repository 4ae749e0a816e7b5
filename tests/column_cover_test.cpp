// Leaving out the tiles that the columns in front paint over must not change one pixel: the
// scene with them left out against the scene with every tile painted, on maps as tall and as
// broken as the heights go, lit, dark and unexplored, from views that cut columns at every edge.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SoakInput.h"
#include "app/HeadlessHost.h"
#include "platform/KeyState.h"
#include "platform/Random.h"
#include "world/GameFrame.h"
#include "world/GameSystem.h"
#include "world/Globals.h"
#include "world/ScenePainter.h"

namespace {
// Counts the terrain tiles a scene paints.
class TTileCount final : public TScenePainter {
 public:
  int Tiles = 0;
  void Terrain(TTile&, const TPoint&, TLook) override { ++Tiles; }
  void Person(TPerson&, const TPoint&) override {}
  void SeeThrough(TPerson&, const TPoint&) override {}
};

class ColumnCoverTest : public testing::Test {
 protected:
  void SetUp() override {
    KeyTableReset();
    RandSeed(7);
    CreateWorld(VELMORA_SOURCE_DIR "/resources/Map.Dat");
  }
  void TearDown() override { DestroyWorld(); }

  // Empty when the scene is the same either way; else where it first differs.
  std::string SameEitherWay() {
    GameSystem->HideCoveredTiles = false;
    GameSystem->DrawFreshScene();
    const std::vector<std::uint32_t> whole = Host.Pixels();
    GameSystem->HideCoveredTiles = true;
    GameSystem->DrawFreshScene();
    const std::vector<std::uint32_t> left = Host.Pixels();
    for (std::size_t i = 0; i < whole.size(); ++i)
      if (whole[i] != left[i])
        return "pixel " + std::to_string(i % static_cast<std::size_t>(ScreenWidth)) + ", " +
               std::to_string(i / static_cast<std::size_t>(ScreenWidth)) + " differs";
    return whole.size() == left.size() ? "" : "sizes differ";
  }

  int TilesPainted(bool hide) {
    GameSystem->HideCoveredTiles = hide;
    TTileCount count;
    PaintScene(*GameSystem, count);
    GameSystem->HideCoveredTiles = true;
    return count.Tiles;
  }

  THeadlessHost Host;
};

TEST_F(ColumnCoverTest, TheSceneIsTheSameWithTheCoveredTilesLeftOut) {
  struct TCase {
    const char* Name;
    std::function<int(int x, int y)> Height;
    std::function<int(int x, int y)> Kind;  // -1 keeps the map's
  };
  TSoakRandom rng(99);
  std::vector<int> noise(MapSize * MapSize);
  for (int& n : noise) n = rng.Between(0, 9);
  const auto keep = [](int, int) { return -1; };
  const TCase cases[] = {
      {"all at height 9", [](int, int) { return 9; }, keep},
      {"a checkerboard of 0 and 9", [](int x, int y) { return (x + y) % 2 == 0 ? 9 : 0; }, keep},
      {"random heights", [&](int x, int y) { return noise[static_cast<std::size_t>(y * MapSize + x)]; }, keep},
      {"stairs", [](int x, int y) { return (x + 2 * y) % 10; }, keep},
      {"ridges and valleys", [](int x, int) { return x % 3 == 0 ? 9 : 2; }, keep},
      {"water among the heights", [&](int x, int y) { return noise[static_cast<std::size_t>(y * MapSize + x)]; },
       [&](int x, int y) { return noise[static_cast<std::size_t>(x * MapSize + y)] < 4 ? WaterKind : 3; }},
      {"water at height 9 beside land", [](int, int) { return 9; },
       [](int x, int y) { return (x / 2 + y) % 3 == 0 ? WaterKind : 1; }},
  };
  TMap& map = *GameSystem->Map;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    for (int y = 0; y < MapSize; ++y)
      for (int x = 0; x < MapSize; ++x) {
        map.SetCell(Height, x, y, static_cast<std::uint8_t>(c.Height(x, y)));
        if (c.Kind(x, y) >= 0) map.SetCell(Terrain, x, y, static_cast<std::uint8_t>(c.Kind(x, y)));
        // Unexplored bands: those columns are not painted and cover nothing.
        map.SetCell(Explored, x, y, (x * 7 + y * 3) % 11 == 0 ? 0 : 1);
      }
    WorldStep();  // lit round the persons, half and three-quarter bright elsewhere
    GameSystem->FreeView = true;
    for (const TPoint view : {TPoint{50, 50}, TPoint{3, 3}, TPoint{95, 40}, TPoint{20, 80}})
      for (const TPoint scroll : {TPoint{0, 0}, TPoint{-29, 13}, TPoint{17, -9}}) {
        SCOPED_TRACE(testing::Message() << "view " << view.X << ", " << view.Y << " scrolled " << scroll.X << ", "
                                        << scroll.Y);
        GameSystem->ViewX = view.X;
        GameSystem->ViewY = view.Y;
        GameSystem->ScrollX = scroll.X;
        GameSystem->ScrollY = scroll.Y;
        ASSERT_EQ(SameEitherWay(), "");
      }
    // The view on the selected person, who stands lit among the heights.
    GameSystem->FreeView = false;
    ASSERT_EQ(SameEitherWay(), "");
  }
}

// Where columns stand close and tall, most of their tiles are not painted at all.
TEST_F(ColumnCoverTest, ATallMapPaintsLittleMoreThanAFlatOne) {
  TMap& map = *GameSystem->Map;
  for (int y = 0; y < MapSize; ++y)
    for (int x = 0; x < MapSize; ++x) {
      map.SetCell(Explored, x, y, 1);
      map.SetCell(Height, x, y, 0);
    }
  const int flat = TilesPainted(true);
  EXPECT_EQ(flat, TilesPainted(false));
  for (int y = 0; y < MapSize; ++y)
    for (int x = 0; x < MapSize; ++x) map.SetCell(Height, x, y, 9);
  EXPECT_EQ(TilesPainted(false), 10 * flat);
  EXPECT_LT(TilesPainted(true), 2 * flat);
}
}  // namespace
