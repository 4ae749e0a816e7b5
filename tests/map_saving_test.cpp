#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "app/MainUtDX.h"
#include "display/MemoryPresenter.h"
#include "platform/KeyState.h"
#include "platform/Ticks.h"
#include "world/GameSystem.h"
#include "world/Globals.h"
#include "world/MapSave.h"
#include "world/MoveOrder.h"

namespace {
namespace fs = std::filesystem;

// The main window on a memory display, full screen and active, saving into a scratch folder.
class MapSavingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KeyTableReset();
    KeyTableSetFocus(true);
    Window = std::make_unique<TBasic>([this](SDL_Window*, bool) {
      auto presenter = std::make_unique<TMemoryPresenter>();
      Screen = presenter.get();
      return presenter;
    });
    Window->FormCreate();
    Window->Places.Save = (Folder / "velmora" / "Map.Dat").string();
    Window->DDFormShow(true);
    Window->WMActivateApp(true);
  }
  void TearDown() override {
    Window->FormDestroy();
    Window.reset();
    KeyTableReset();
    fs::remove_all(Folder);
  }

  void CtrlS() {
    KeyTableDown(VK_CONTROL);
    KeyTableDown('S');
    Window->FormKeyDown('S');
    KeyTableUp('S');
    KeyTableUp(VK_CONTROL);
  }
  // Frames until the save has been written and its line taken up, as the game runs them.
  void FramesUntilSaved() {
    for (int i = 0; i < 2000 && Window->Saver->Busy(); ++i) {
      Window->RunFrame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(Window->Saver->Busy());
    Window->RunFrame();
  }
  std::string Line() {
    const std::string* line = Window->SaveLine.Current(GetTickCount());
    return line ? *line : "";
  }
  // Pixels of the heads-up brush in the bottom rows, where the line is drawn.
  int BrushPixelsAtTheBottom() {
    const std::uint16_t brush = ((90 >> 3) << 11) | ((40 >> 2) << 5) | (180 >> 3);
    int count = 0;
    for (std::uint32_t y = Screen->FrameHeight - 20; y < Screen->FrameHeight; ++y)
      for (std::uint32_t x = 0; x < 200; ++x) {
        std::uint16_t pixel;
        std::memcpy(&pixel, Screen->Frame.data() + (std::size_t{y} * Screen->FrameWidth + x) * 2, 2);
        count += pixel == brush;
      }
    return count;
  }
  static std::vector<std::uint8_t> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path Folder = fs::temp_directory_path() / ("velmora_saving_" + std::to_string(::getpid()));
  std::unique_ptr<TBasic> Window;
  TMemoryPresenter* Screen = nullptr;
};

// Ctrl+S writes the edited map, the line says so for two seconds and then leaves no trace on the
// screen, though the scene is kept from frame to frame.
TEST_F(MapSavingTest, CtrlSKeepsTheMapAndTheLineComesAndGoes) {
  ASSERT_TRUE(GameSystem->KeepScene);
  GameSystem->Map->SetCell(Terrain, 12, 34, 4);
  GameSystem->Map->SetCell(Height, 12, 34, 7);
  for (int i = 0; i < 5; ++i) Window->RunFrame();
  EXPECT_EQ(BrushPixelsAtTheBottom(), 0);

  CtrlS();
  const std::vector<std::uint8_t> expected = MapAsItStands(*GameSystem);
  FramesUntilSaved();
  EXPECT_EQ(Line(), "Map saved");
  EXPECT_GT(BrushPixelsAtTheBottom(), 200);
  const std::vector<std::uint8_t> saved = Read(Window->Places.Save);
  ASSERT_EQ(saved.size(), MapBytes);
  EXPECT_EQ(saved[TMap::Index(Terrain, 12, 34)], 4);
  EXPECT_EQ(saved[TMap::Index(Height, 12, 34)], 7);
  EXPECT_EQ(saved, expected);

  Window->RunFrame();
  EXPECT_GT(BrushPixelsAtTheBottom(), 200) << "still shown";
  // As if its two seconds were up.
  Window->SaveLine.Show(Line(), GetTickCount() - SaveLineMillis);
  Window->RunFrame();
  EXPECT_EQ(Line(), "");
  EXPECT_EQ(BrushPixelsAtTheBottom(), 0) << "the line stayed on the screen";
}

TEST_F(MapSavingTest, OnlyCtrlWithSSaves) {
  KeyTableDown('S');
  Window->FormKeyDown('S');
  KeyTableDown(VK_CONTROL);
  Window->FormKeyDown('A');
  for (int i = 0; i < 3; ++i) Window->RunFrame();
  EXPECT_FALSE(Window->Saver->Busy());
  EXPECT_FALSE(fs::exists(Window->Places.Save));
  EXPECT_EQ(Line(), "");
}

// Each refusal says why on the screen and on stderr, and leaves what stood at the path alone.
TEST_F(MapSavingTest, ARefusedSaveSaysWhyOnTheScreenAndOnStderr) {
  struct Case {
    const char* Name;
    std::string Save;
    const char* Line;
  } cases[] = {
      {"a folder", (Folder / "folder").string(), "Not saved: the path is not a regular file"},
      {"under a file", (Folder / "plain" / "Map.Dat").string(), "Not saved: the folder cannot be made"},
      {"nowhere", "", "Not saved: the folder cannot be made"},
  };
  fs::create_directories(Folder / "folder");
  std::ofstream(Folder / "plain") << "x";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Window->Places.Save = c.Save;
    testing::internal::CaptureStderr();
    CtrlS();
    FramesUntilSaved();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Line(), c.Line);
    EXPECT_NE(said.find(std::string("velmora: ") + c.Line), std::string::npos) << said;
    EXPECT_GT(BrushPixelsAtTheBottom(), 200);
  }
  EXPECT_TRUE(fs::is_directory(Folder / "folder"));
  EXPECT_TRUE(fs::is_empty(Folder / "folder"));
  EXPECT_EQ(Read((Folder / "plain").string()), (std::vector<std::uint8_t>{'x'}));
}

// Saving in the middle of a walk takes nothing from the walk: it goes on to its end.
TEST_F(MapSavingTest, AWalkGoesOnThroughASave) {
  TPerson& person = *GameSystem->Persons[static_cast<std::size_t>(GameSystem->Selected)];
  const TPoint from{person.X, person.Y};
  // A few cells away, wherever the shipped map lets the search find a way.
  TPoint target{};
  for (const TPoint d : {TPoint{4, 0}, TPoint{0, 4}, TPoint{-4, 0}, TPoint{0, -4}, TPoint{3, 3}}) {
    target = {from.X + d.X, from.Y + d.Y};
    if (MoveOrder(GameSystem->Selected, target)) break;
    target = from;
  }
  ASSERT_NE(target, from) << "no walk to order";
  int stepsAfterSave = 0;
  TPoint last = from;
  for (int i = 0; i < 1000; ++i) {
    if (i == 8) {
      ASSERT_TRUE(person.Moving || !person.Path.empty()) << "the walk ended before the save";
      CtrlS();
    }
    Window->RunFrame();
    if (i > 8 && TPoint{person.X, person.Y} != last) ++stepsAfterSave;
    last = {person.X, person.Y};
    if (i > 8 && !person.Moving && person.Path.empty()) break;
  }
  // Other persons wander and may stand in the way at the end; the steps after the save are what
  // tell that the walk went on.
  EXPECT_GT(stepsAfterSave, 0);
  FramesUntilSaved();
  EXPECT_EQ(Line(), "Map saved");
}
}  // namespace
