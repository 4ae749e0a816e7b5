#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <limits>
#include <stdexcept>

#include "WorldFixture.h"

using MapTest = WorldTest;

TEST_F(MapTest, TileIndexCarriesEdgeBitsOfTheTwoBackNeighbours) {
  struct Case {
    const char* name;
    int x, y;
    std::uint8_t kind, height, behindLeft /* (x, y-1) */, behindRight /* (x+1, y) */;
    std::uint8_t expected;
  };
  const Case cases[] = {
      {"flat", 10, 10, 3, 0, 0, 0, 12},
      {"behind-left differs", 10, 10, 3, 2, 0, 2, 13},
      {"behind-right differs", 10, 10, 2, 2, 2, 5, 10},
      {"both higher", 10, 10, 1, 1, 4, 4, 7},
      {"one higher one lower", 10, 10, 1, 2, 3, 1, 7},
      {"top row has no Y-1 neighbour", 10, 0, 5, 1, 0, 1, 20},
      {"column 99 has no X+1 neighbour", 99, 10, 0, 1, 1, 0, 0},
      {"terrain above 5 falls back to common ground", 10, 10, 9, 0, 0, 0, FallbackKind * 4},
      {"terrain 255 never leaves the 24 tiles", 10, 10, 255, 3, 0, 0, FallbackKind * 4 + 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMap map(TMap::TEmpty{});
    map.SetCell(Terrain, c.x, c.y, c.kind);
    map.SetCell(Height, c.x, c.y, c.height);
    map.SetCell(Height, c.x, c.y - 1, c.behindLeft);
    map.SetCell(Height, c.x + 1, c.y, c.behindRight);
    EXPECT_EQ(map.GetCell(Terrain, c.x, c.y), c.expected);
    EXPECT_LT(map.GetCell(Terrain, c.x, c.y), 24);
  }
}

TEST_F(MapTest, CellsOffTheMapReadZeroAndIgnoreWrites) {
  TMap map(TMap::TEmpty{});
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {100, 5}, {5, 100}}) {
    map.SetCell(Height, x, y, 7);
    EXPECT_EQ(map.GetCell(Height, x, y), 0);
  }
  map.SetCell(7, 3, 3, 9);  // no such layer
  for (std::uint8_t b : map.Cells) ASSERT_EQ(b, 0);
  map.SetCell(Explored, 3, 3, 1);
  EXPECT_EQ(map.GetCell(9, 3, 3), 0);
  EXPECT_EQ(map.Cells[TMap::Index(Explored, 3, 3)], 1);
}

TEST_F(MapTest, CanStepUpOneDownAnyNotOntoPersons) {
  struct Case {
    const char* name;
    int toX, toY;
    std::uint8_t toHeight, toOccupant;
    bool expected;
  };
  // The walker stands on (20, 20) at height 2.
  const Case cases[] = {
      {"up one", 21, 20, 3, 0, true},       {"up two", 21, 20, 4, 0, false},
      {"down two", 21, 20, 0, 0, true},     {"same level", 21, 20, 2, 0, true},
      {"person 2 there", 21, 20, 2, 2, false}, {"person 2 stepping in", 21, 20, 2, 102, false},
      {"mark 4 means nothing", 21, 20, 2, 4, true}, {"mark 100 means nothing", 21, 20, 2, 100, true},
      {"off the map right", 100, 5, 0, 0, false},   {"off the map left", -1, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMap map(TMap::TEmpty{});
    map.SetCell(Height, 20, 20, 2);
    map.SetCell(Height, c.toX, c.toY, c.toHeight);
    map.SetCell(Occupant, c.toX, c.toY, c.toOccupant);
    EXPECT_EQ(map.CanStep(20, 20, c.toX, c.toY), c.expected);
  }
}

TEST_F(MapTest, LightAreaOfRadiusSevenLightsTheDiscAndRing) {
  TMap map(TMap::TEmpty{});
  map.LightArea(50, 50, 7);
  EXPECT_EQ(map.GetCell(Light, 55, 53), 2);  // d = 34
  EXPECT_EQ(map.GetCell(Light, 56, 52), 1);  // d = 40
  EXPECT_EQ(map.GetCell(Light, 56, 53), 0);  // d = 45
  EXPECT_EQ(map.GetCell(Explored, 55, 53), 1);
  EXPECT_EQ(map.GetCell(Explored, 56, 52), 1);
  EXPECT_EQ(map.GetCell(Explored, 56, 53), 0);
  int bright = 0, dim = 0, explored = 0;
  for (int y = 0; y < MapSize; ++y)
    for (int x = 0; x < MapSize; ++x) {
      bright += map.GetCell(Light, x, y) == 2;
      dim += map.GetCell(Light, x, y) == 1;
      explored += map.GetCell(Explored, x, y);
    }
  EXPECT_EQ(bright, 109);
  EXPECT_EQ(dim, 28);
  EXPECT_EQ(explored, 137);

  // The light is cut at the border of the grid.
  TMap corner(TMap::TEmpty{});
  corner.LightArea(0, 0, 7);
  int lit = 0;
  for (std::size_t i = Light; i < MapBytes; i += CellLayers) lit += corner.Cells[i] != 0;
  EXPECT_LT(lit, 137 / 2);
}

TEST_F(MapTest, BrightStaysBrightUnderAnotherDimRingAndClearLightKeepsExplored) {
  TMap map(TMap::TEmpty{});
  map.LightArea(50, 50, 7);
  map.LightArea(56, 50, 7);  // (50, 50) lies in its dim ring (d = 36)
  EXPECT_EQ(map.GetCell(Light, 50, 50), 2);
  map.ClearLight();
  for (std::size_t i = Light; i < MapBytes; i += CellLayers) ASSERT_EQ(map.Cells[i], 0);
  EXPECT_EQ(map.GetCell(Explored, 50, 50), 1);
}

TEST_F(MapTest, ClearLightTouchesNoOtherLayer) {
  TMap map(TMap::TEmpty{});
  for (std::size_t i = 0; i < MapBytes; ++i) map.Cells[i] = static_cast<std::uint8_t>(i * 7 + 1);
  const auto before = map.Cells;
  map.ClearLight();
  for (std::size_t i = 0; i < MapBytes; ++i)
    ASSERT_EQ(map.Cells[i], i % CellLayers == Light ? 0 : before[i]) << "byte " << i;
}

TEST_F(MapTest, RadiusRoundingHalvesToEven) {
  // r = 5: 7r²/10 = 17.5 rounds to 18, so d = 18 is bright; D = 20.
  TMap map(TMap::TEmpty{});
  map.LightArea(50, 50, 5);
  EXPECT_EQ(map.GetCell(Light, 53, 53), 2);  // d = 18: bright only if 17.5 rounded up
  EXPECT_EQ(map.GetCell(Light, 54, 52), 1);  // d = 20: dim
  EXPECT_EQ(map.GetCell(Light, 55, 50), 0);  // d = 25
}

namespace {
// The light of one person as a plain scan of every cell of the grid, the way the lit area is
// defined: bright within 7r²/10 (halves to even), dim within r² - 5, dim never over bright.
void LightEveryCell(TMap& map, std::int64_t x, std::int64_t y, std::int64_t radius) {
  const std::int64_t n = 7 * radius * radius;
  std::int64_t bright = n / 10;
  if (n % 10 > 5 || (n % 10 == 5 && bright % 2 != 0)) ++bright;
  const std::int64_t dim = radius * radius - 5;
  for (int cy = 0; cy < MapSize; ++cy)
    for (int cx = 0; cx < MapSize; ++cx) {
      const std::int64_t d = (cx - x) * (cx - x) + (cy - y) * (cy - y);
      auto& light = map.Cells[TMap::Index(Light, cx, cy)];
      auto& explored = map.Cells[TMap::Index(Explored, cx, cy)];
      if (d <= bright) {
        light = 2;
        explored = 1;
      } else if (d <= dim) {
        if (light == 0) light = 1;
        explored = 1;
      }
    }
}

// Light already on the grid (from the other persons) and earlier exploring, in a pattern.
TMap LitBefore() {
  TMap map(TMap::TEmpty{});
  for (int y = 0; y < MapSize; ++y)
    for (int x = 0; x < MapSize; ++x) {
      map.SetCell(Light, x, y, static_cast<std::uint8_t>((7 * x + 3 * y) % 3));
      map.SetCell(Explored, x, y, static_cast<std::uint8_t>((x / 3 + y) % 2));
      map.SetCell(Height, x, y, static_cast<std::uint8_t>(x % 4));
    }
  return map;
}
}  // namespace

// Only the box the radius reaches is looked at: every byte of the grid must come out as the
// scan of the whole grid leaves it, at the corners and edges, off the grid, and for radii of
// none, below zero and wider than the grid.
TEST_F(MapTest, LightAreaMatchesAScanOfTheWholeGrid) {
  const TPoint centres[] = {{0, 0},   {99, 99}, {0, 99},  {99, 0},    {0, 50},   {50, 0},    {99, 37},
                            {37, 99}, {50, 50}, {1, 98},  {-3, 40},   {105, 60}, {40, -8},   {60, 107},
                            {-6, -6}, {104, 104}, {-400, 50}, {50, 2000}};
  const std::int32_t radii[] = {0, 1, 2, 3, 4, 5, 7, 8, 13, -1, -7, -20, 70, 99, 100, 141, 142, 168, 300, 5000};
  for (const TPoint c : centres)
    for (const std::int32_t r : radii) {
      SCOPED_TRACE(::testing::Message() << "centre " << c.X << ", " << c.Y << ", radius " << r);
      TMap boxed = LitBefore();
      TMap scanned = LitBefore();
      boxed.LightArea(c.X, c.Y, r);
      LightEveryCell(scanned, c.X, c.Y, r);
      ASSERT_TRUE(boxed.Cells == scanned.Cells);
    }
}

// The largest radii and centres stay defined (UBSan watches) and light what they reach.
TEST_F(MapTest, LightAreaAtTheLimitsOfItsNumbers) {
  constexpr std::int32_t Low = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t High = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* name;
    std::int32_t x, y, radius;
    int bright;  // cells lit bright afterwards
  };
  const Case cases[] = {
      {"widest radius from the middle", 50, 50, High, MapSize * MapSize},
      {"lowest radius from a corner", 0, 99, Low, MapSize * MapSize},
      {"far corner of the numbers, widest radius", Low, Low, High, 0},
      {"other far corner, lowest radius", High, High, Low, 0},
      {"far off, no radius", Low, High, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMap map(TMap::TEmpty{});
    map.LightArea(c.x, c.y, c.radius);
    int bright = 0;
    for (int y = 0; y < MapSize; ++y)
      for (int x = 0; x < MapSize; ++x) bright += map.GetCell(Light, x, y) == 2;
    EXPECT_EQ(bright, c.bright);
  }
}

namespace {
std::vector<std::uint8_t> MapFile(std::size_t size) { return std::vector<std::uint8_t>(size, 0); }
void Mark(std::vector<std::uint8_t>& file, int x, int y, std::uint8_t n) { file[TMap::Index(Occupant, x, y)] = n; }
}  // namespace

TEST_F(MapTest, LoadingPlacesPersonsTheLastMarkWins) {
  auto file = MapFile(MapBytes + 123);  // bytes past 50,000 are ignored
  Mark(file, 30, 10, 2);
  Mark(file, 20, 40, 2);  // later in row order
  Mark(file, 10, 20, 3);
  Mark(file, 60, 60, 101);  // a reservation does not place anybody
  file[TMap::Index(Explored, 5, 5)] = 1;
  const std::string path = WriteTempFile("placement.dat", file);

  ASSERT_TRUE(Map().LoadFromFile(path));
  EXPECT_EQ(Person(2).X, 20);
  EXPECT_EQ(Person(2).Y, 40);
  EXPECT_EQ(Person(3).X, 10);
  EXPECT_EQ(Person(3).Y, 20);
  EXPECT_EQ(Person(1).X, 50);  // unmarked: keeps its cell
  EXPECT_EQ(Map().GetCell(Occupant, 30, 10), 2);  // both marks stay in the map
  EXPECT_EQ(Map().GetCell(Explored, 5, 5), 1);
  std::filesystem::remove(path);
}

TEST_F(MapTest, ShortFileIsAClearErrorAndLeavesTheGridAlone) {
  Map().SetCell(Height, 7, 7, 4);
  const std::string path = WriteTempFile("short.dat", MapFile(MapBytes - 1));
  try {
    Map().LoadFromFile(path);
    FAIL() << "a short map file must raise an error";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("49999"), std::string::npos) << error.what();
  }
  EXPECT_EQ(Map().GetCell(Height, 7, 7), 4);
  std::filesystem::remove(path);
}

TEST_F(MapTest, DamagedMessageNamesTheFileAndBothSizes) {
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, MapBytes - 1}) {
    SCOPED_TRACE(size);
    const std::string path = WriteTempFile("damaged.dat", MapFile(size));
    try {
      Map().LoadFromFile(path);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), "The map file \"" + path + "\" is damaged: it holds " +
                                               std::to_string(size) + " bytes where 50000 are needed.");
    }
    std::filesystem::remove(path);
  }
}

// A FIFO with no writer, a folder or a device named Map.Dat is no map file: false at once, never
// a wait in open() and never "damaged: 0 bytes". The constructor then makes a random map.
TEST_F(MapTest, NoRegularFileIsNoMapFile) {
  const auto folder = std::filesystem::temp_directory_path() / ("velmora_maps_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "folder" / "Map.Dat");
  std::filesystem::create_directories(folder / "fifo");
  const std::string fifo = (folder / "fifo" / "Map.Dat").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, (folder / "folder" / "Map.Dat").string(), std::string("/dev/null"),
                                  (folder / "missing" / "Map.Dat").string()}) {
    SCOPED_TRACE(path);
    Map().SetCell(Height, 7, 7, 4);
    auto load = std::async(std::launch::async, [&] { return Map().LoadFromFile(path); });
    if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // Free the blocked open with a writer that leaves at once, so the test fails instead of hanging.
      const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
      ADD_FAILURE() << "LoadFromFile waited on " << path;
      try {
        load.get();
      } catch (const std::exception&) {
      }
      continue;
    }
    EXPECT_FALSE(load.get());
    EXPECT_EQ(Map().GetCell(Height, 7, 7), 4);

    const TMap random(path);
    int common = 0;
    for (int y = 0; y < MapSize; ++y)
      for (int x = 0; x < MapSize; ++x) common += random.Cells[TMap::Index(Terrain, x, y)] == 3;
    EXPECT_GT(common, 7000);  // about 81 % of a generated map
  }
  std::filesystem::remove_all(folder);
}

TEST_F(MapTest, MissingFileReportsFalseAndLeavesTheGridAlone) {
  Map().SetCell(Height, 7, 7, 4);
  EXPECT_FALSE(Map().LoadFromFile("/nonexistent/velmora/Map.Dat"));
  EXPECT_EQ(Map().GetCell(Height, 7, 7), 4);
}

TEST_F(MapTest, GeneratedMapFollowsTheDrawThresholds) {
  TMap map(TMap::TEmpty{});
  map.Generate();
  int kinds[6] = {}, raised = 0;
  for (int y = 0; y < MapSize; ++y)
    for (int x = 0; x < MapSize; ++x) {
      const std::uint8_t kind = map.Cells[TMap::Index(Terrain, x, y)];
      ASSERT_LE(kind, 3);
      ++kinds[kind];
      ASSERT_LE(map.GetCell(Height, x, y), 4);
      raised += map.GetCell(Height, x, y) > 0;
      ASSERT_EQ(map.GetCell(Occupant, x, y), 0);
      ASSERT_EQ(map.GetCell(Explored, x, y), 0);
      ASSERT_EQ(map.GetCell(Light, x, y), 0);
    }
  // 10,000 draws: generous bands around 81 %, 12 %, 4 %, 3 % and 4 % raised.
  EXPECT_NEAR(kinds[3], 8100, 300);
  EXPECT_NEAR(kinds[2], 1200, 200);
  EXPECT_NEAR(kinds[1], 400, 120);
  EXPECT_NEAR(kinds[0], 300, 110);
  EXPECT_NEAR(raised, 400, 120);
}
