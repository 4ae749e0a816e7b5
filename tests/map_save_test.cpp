#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "WorldFixture.h"
#include "platform/AtomicFile.h"
#include "world/MapSave.h"

namespace {
namespace fs = std::filesystem;

class MapSaveTest : public WorldTest {
 protected:
  void TearDown() override {
    WorldTest::TearDown();
    fs::remove_all(Folder);
  }
  // A world made again from the file, as the next start makes it.
  void StartAgainFrom(const std::string& path) {
    GameSystem = std::make_unique<TSystem>();
    for (int n = 1; n <= 3; ++n) GameSystem->Persons[n] = std::make_unique<TPerson>(n);
    GameSystem->Map = std::make_unique<TMap>(path, TMapFileRule::Kept);
  }
  fs::path Folder = fs::temp_directory_path() / ("velmora_save_" + std::to_string(::getpid()));
};

// Edit, save, start again: every layer of every cell as it was, the persons where they stood,
// and a step that was under way leaves no reservation behind.
TEST_F(MapSaveTest, ASavedMapStartsAgainWithTheSameCells) {
  Map().SetCell(Terrain, 3, 4, 5);
  Map().SetCell(Height, 3, 4, 9);
  Map().SetCell(Height, 99, 99, 1);
  Map().SetCell(Terrain, 0, 0, 2);
  Map().LightArea(50, 50, 7);
  Hold(2);
  Hold(3);
  Person(1).AtWill = false;
  Person(1).TryStep(1, 0);
  ASSERT_TRUE(Person(1).Moving);
  ASSERT_EQ(Map().GetCell(Occupant, 51, 50), 101);

  const std::vector<std::uint8_t> saved = MapAsItStands(*GameSystem);
  ASSERT_EQ(saved.size(), MapBytes);
  const std::string path = (Folder / "velmora" / "Map.Dat").string();
  ASSERT_EQ(WriteFileAtomically(path, saved), TWriteResult::Written);
  const auto before = Map().Cells;

  StartAgainFrom(path);
  for (std::size_t i = 0; i < MapBytes; ++i) {
    if (i == TMap::Index(Occupant, 51, 50)) {
      EXPECT_EQ(Map().Cells[i], 0) << "the reservation of the step under way";
      continue;
    }
    ASSERT_EQ(Map().Cells[i], before[i]) << "byte " << i;
  }
  EXPECT_EQ(Map().GetCell(Terrain, 3, 4), 5 * 4 + 3);
  EXPECT_EQ(Map().GetCell(Explored, 50, 56), 1);
  const std::pair<int, int> stood[] = {{0, 0}, {50, 50}, {10, 90}, {90, 10}};
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(Person(n).X, stood[n].first);
    EXPECT_EQ(Person(n).Y, stood[n].second);
  }
  // The cell the step was heading for is free to walk onto.
  EXPECT_TRUE(Map().CanStep(50, 50, 51, 50));
}

// Another person's mark on the cell a step heads for is not the stepper's to clear.
TEST_F(MapSaveTest, OnlyTheSteppersOwnReservationIsGivenBack) {
  Hold(1);
  Person(1).Moving = true;
  Person(1).StepX = 1;
  Map().SetCell(Occupant, 51, 50, 2);
  EXPECT_EQ(MapAsItStands(*GameSystem)[TMap::Index(Occupant, 51, 50)], 2);
  Person(1).StepX = -60;  // a step off the map is never read there
  EXPECT_EQ(MapAsItStands(*GameSystem).size(), MapBytes);
}

// A kept map is the player's work: whatever stands at its path but a whole map stops the start
// with a message naming the file, and nothing is made in its place; only where nothing stands
// does a random grid begin. The shipped map's rule stays as it was.
TEST_F(MapSaveTest, AKeptMapThatIsNotWholeIsDamaged) {
  fs::create_directories(Folder / "folder");
  ASSERT_EQ(::mkfifo((Folder / "fifo").c_str(), 0600), 0);
  fs::create_symlink(Folder / "nowhere", Folder / "dangling");
  const std::string cut = WriteTempFile("cut.dat", std::vector<std::uint8_t>(MapBytes - 500, 1));
  struct Case {
    const char* Name;
    std::string Path;
    const char* Message;  // nullptr: a random grid, no error
  } cases[] = {
      {"a folder", (Folder / "folder").string(), "is not a regular file."},
      {"a FIFO", (Folder / "fifo").string(), "is not a regular file."},
      {"a link to nothing", (Folder / "dangling").string(), "is not a regular file."},
      {"cut short", cut, "is damaged: it holds 49500 bytes where 50000 are needed."},
      {"nothing there", (Folder / "new.dat").string(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!c.Message) {
      const TMap random(c.Path, TMapFileRule::Kept);
      EXPECT_NE(random.Cells, TMap(TMap::TEmpty{}).Cells);
      EXPECT_FALSE(fs::exists(c.Path));
      continue;
    }
    try {
      const TMap map(c.Path, TMapFileRule::Kept);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.Path), std::string::npos) << error.what();
    }
    if (c.Path != cut) {
      EXPECT_NO_THROW(TMap(c.Path, TMapFileRule::Shipped));
    }
  }
  EXPECT_TRUE(fs::is_fifo(Folder / "fifo"));
  EXPECT_EQ(fs::file_size(cut), MapBytes - 500);
  fs::remove(cut);
}

// Root reads every file, so as root the check runs in a child that has become nobody.
TEST_F(MapSaveTest, AKeptMapThatMayNotBeReadIsDamaged) {
  fs::create_directories(Folder);
  const std::string path = (Folder / "Map.Dat").string();
  ASSERT_EQ(WriteFileAtomically(path, std::vector<std::uint8_t>(MapBytes, 0)), TWriteResult::Written);
  fs::permissions(path, fs::perms::none);
  const auto refused = [&] {
    try {
      const TMap map(path, TMapFileRule::Kept);
    } catch (const std::runtime_error& error) {
      return std::string(error.what()) == "The map file \"" + path + "\" cannot be read.";
    }
    return false;
  };
  if (::geteuid() != 0) {
    EXPECT_TRUE(refused());
    return;
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t Nobody = 65534;
    const bool dropped = ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0;
    ::_exit(dropped && refused() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}
}  // namespace
