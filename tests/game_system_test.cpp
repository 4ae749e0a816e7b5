/*
 * Checks world creation and teardown, the key table, the random generator and the tick arithmetic.
 * The world tests write a temporary map, pass its path to CreateWorld and inspect the result
 * through the global GameSystem. World, key table and random state are shared by the whole
 * process, so tests reset what they rely on before using it. KeyState is a query with a side
 * effect: reading a key uses up its pressed mark, so the order of the reads matters.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "WorldFixture.h"
#include "platform/Ticks.h"

namespace {
class CreateWorldTest : public ::testing::Test {
 protected:
  void SetUp() override { KeyTableReset(); }
  void TearDown() override {
    DestroyWorld();
    KeyTableReset();
    for (const auto& path : Files) std::filesystem::remove(path);
  }
  // Every byte is zero except the Occupant cell at x, y, which holds 3, so person 3 should start
  // there. The path goes into Files for TearDown to delete.
  std::string MapWithPerson3At(int x, int y) {
    std::vector<std::uint8_t> bytes(MapBytes, 0);
    bytes[TMap::Index(Occupant, x, y)] = 3;
    Files.push_back(WriteTempFile("world.dat", bytes));
    return Files.back();
  }
  std::vector<std::string> Files;
};
}  // namespace

TEST(TSystemTest, ConstructionDefaults) {
  const TSystem system;
  EXPECT_EQ(system.Selected, 1);
  EXPECT_FALSE(system.FreeView);
  EXPECT_EQ(system.CursorFrame, 0);
  EXPECT_EQ(system.PaintTerrain, 0);
  EXPECT_EQ(system.Fps, 0);
  EXPECT_EQ(system.Map, nullptr);
  EXPECT_EQ(system.Persons[1], nullptr);
}

TEST_F(CreateWorldTest, BuildsPersonsMapTilesAndFrameRectangles) {
  CreateWorld(MapWithPerson3At(10, 20));
  ASSERT_NE(GameSystem, nullptr);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(GameSystem->Persons[n]->Number, n);
  EXPECT_EQ(GameSystem->Persons[3]->X, 10);
  EXPECT_EQ(GameSystem->Persons[3]->Y, 20);
  // Tiles lie four to a row, 60 by 45 pixels, from y = 2: 13 is column 1, row 3, so left is 60 and
  // top is 2 + 3 * 45 = 137.
  EXPECT_EQ(GameSystem->Tiles[13]->SourceRect, (TRect{60, 137, 120, 182}));
  EXPECT_EQ(GameSystem->Tiles[13]->SurfaceIndex, 1);
  EXPECT_EQ(GameSystem->Tiles[0]->SourceRect, (TRect{0, 2, 60, 47}));
  EXPECT_EQ(GameSystem->Tiles[23]->SourceRect, (TRect{180, 227, 240, 272}));
  EXPECT_EQ(GameSystem->FrameRects[7], (TRect{306, 143, 360, 213}));
  EXPECT_EQ(GameSystem->FrameRects[11], (TRect{361, 214, 415, 284}));
}

TEST_F(CreateWorldTest, PressesBeforeTheStartDoNotActButHeldKeysStayDown) {
  KeyTableDown(VK_ESCAPE);
  KeyTableUp(VK_ESCAPE);
  KeyTableDown(VK_UP);  // held through the start
  CreateWorld(MapWithPerson3At(1, 1));
  EXPECT_FALSE(WasPressed(KeyState(VK_ESCAPE)));
  const std::uint16_t up = KeyState(VK_UP);
  EXPECT_TRUE(IsDown(up));
  EXPECT_FALSE(WasPressed(up));
}

TEST_F(CreateWorldTest, ADamagedMapFileLeavesNoWorld) {
  const std::string path = WriteTempFile("cut.dat", std::vector<std::uint8_t>(1000, 0));
  Files.push_back(path);
  EXPECT_THROW(CreateWorld(path), std::runtime_error);
  EXPECT_EQ(GameSystem, nullptr);
}

TEST_F(CreateWorldTest, AMissingMapFileGivesARandomWorld) {
  CreateWorld("/nonexistent/velmora/Map.Dat");
  ASSERT_NE(GameSystem, nullptr);
  // Integer division by 4 gives 3 for the terrain values 12 to 15, so this counts that group.
  int common = 0;
  for (int y = 0; y < MapSize; ++y)
    for (int x = 0; x < MapSize; ++x) common += GameSystem->Map->GetCell(Terrain, x, y) / 4 == 3;
  EXPECT_GT(common, 7000);
  DestroyWorld();
  EXPECT_EQ(GameSystem, nullptr);
  DestroyWorld();  // frees only what exists
}

TEST(KeyStateTest, DownNowAndPressedSinceTheLastQuery) {
  KeyTableReset();
  EXPECT_EQ(KeyState(VK_HOME), 0);
  KeyTableDown(VK_HOME);
  std::uint16_t state = KeyState(VK_HOME);
  EXPECT_TRUE(IsDown(state));
  EXPECT_TRUE(WasPressed(state));
  state = KeyState(VK_HOME);  // the first query used the press up
  EXPECT_TRUE(IsDown(state));
  EXPECT_FALSE(WasPressed(state));
  KeyTableUp(VK_HOME);
  EXPECT_EQ(KeyState(VK_HOME), 0);

  // A press and release between two queries still reads as pressed once.
  KeyTableDown(VK_ADD);
  KeyTableUp(VK_ADD);
  // Bit 0 is the pressed mark alone; a key that is down adds 0x8000.
  EXPECT_EQ(KeyState(VK_ADD), 1);
  EXPECT_EQ(KeyState(VK_ADD), 0);
  // Codes outside the table read as 0.
  EXPECT_EQ(KeyState(-1), 0);
  EXPECT_EQ(KeyState(4096), 0);
}

TEST(KeyStateTest, WithoutFocusNothingReadsAndMarksAreKept) {
  KeyTableReset();
  KeyTableDown(VK_LBUTTON);
  KeyTableSetFocus(false);
  EXPECT_EQ(KeyState(VK_LBUTTON), 0);
  KeyTableSetFocus(true);
  // The unfocused query returned 0 without using up the mark, so both bits are still set.
  EXPECT_EQ(KeyState(VK_LBUTTON), 0x8001);
  KeyTableReset();
}

TEST(RandomTest, FixedInitialStateAndRange) {
  RandSeed();
  std::vector<std::int32_t> first;
  for (int i = 0; i < 1000; ++i) first.push_back(Random(100));
  RandSeed();
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(Random(100), first[static_cast<std::size_t>(i)]);
  int counts[4] = {};
  for (int i = 0; i < 40000; ++i) {
    const std::int32_t r = Random(4);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 4);
    ++counts[r];
  }
  // 40000 draws over 4 values average 10000 each; the tolerance is 5 percent.
  for (int c : counts) EXPECT_NEAR(c, 10000, 500);
  EXPECT_EQ(Random(0), 0);
}

TEST(TicksTest, ElapsedTimeSurvivesTheWrap) {
  // Unsigned subtraction wraps: 0x100 ticks up to the wrap plus 0x100 after it make 0x200.
  EXPECT_EQ(TicksSince(0xFFFFFF00u, 0x00000100u), 0x200u);
  EXPECT_EQ(TicksSince(1000, 1500), 500u);
}
