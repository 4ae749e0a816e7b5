#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "app/MainUtDX.h"
#include "display/MemoryPresenter.h"
#include "platform/Application.h"
#include "platform/KeyState.h"
#include "platform/ShowCursor.h"
#include "world/GameSystem.h"
#include "world/Globals.h"
#include "world/KeptScene.h"
#include "world/MoveOrder.h"

namespace {
// A memory display whose full-screen mode can be refused.
class TTestPresenter : public TMemoryPresenter {
 public:
  bool RefuseMode = false;
  bool SetDisplayMode(std::uint32_t width, std::uint32_t height, const TPixelFormat& format) override {
    return !RefuseMode && TMemoryPresenter::SetDisplayMode(width, height, format);
  }
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KeyTableReset();
    Window = std::make_unique<TBasic>([this](SDL_Window*, bool) {
      auto presenter = std::make_unique<TTestPresenter>();
      presenter->RefuseMode = RefuseMode;
      presenter->UseRgb555Mode(Rgb555);
      Screen = presenter.get();
      return presenter;
    });
    Window->FormCreate();
  }
  void TearDown() override {
    Window->FormDestroy();
    Window.reset();
    BytesPerPixel = 2;
    WalkFrame = 6;
    FaceCount = 2;
    KeyTableReset();
  }

  std::unique_ptr<TBasic> Window;
  TTestPresenter* Screen = nullptr;
  bool RefuseMode = false;
  bool Rgb555 = false;
};
}  // namespace

TEST_F(MainWindowTest, FullScreenSetUpBuildsTheDisplayAndTheWorldOnce) {
  Window->DDFormShow(true);
  EXPECT_EQ(BytesPerPixel, 2);
  EXPECT_EQ(Window->PixelFormat, 2);
  ASSERT_TRUE(Window->BackBuffer);
  ASSERT_TRUE(Window->SpriteSheets[1]);
  EXPECT_FALSE(Window->Palette);
  EXPECT_FALSE(Window->Clipper);
  TSurfaceDesc desc;
  Window->BackBuffer->GetSurfaceDesc(desc);
  EXPECT_EQ(desc.Width, 640u);
  EXPECT_EQ(desc.Height, 480u);
  EXPECT_NE(GameSystem, nullptr);
  EXPECT_FALSE(CursorVisible());
  EXPECT_FALSE(Window->FrameHooksOn);  // frames wait for the activation

  TDirectDraw* device = Window->DirectDraw.Get();
  Window->DDFormShow(true);  // a second showing sets nothing up again
  EXPECT_EQ(Window->DirectDraw.Get(), device);
}

TEST_F(MainWindowTest, WindowSetUpTakesTheDesktopsDepth) {
  Window->DDFormShow(false);
  EXPECT_EQ(BytesPerPixel, 4);
  EXPECT_EQ(Window->PixelFormat, 7);
  EXPECT_TRUE(Window->Clipper);
  EXPECT_FALSE(Window->Palette);
}

namespace {
// The window built once, on a display whose full-screen mode is 5-5-5.
class MainWindowRgb555Test : public MainWindowTest {
 protected:
  void SetUp() override {
    Rgb555 = true;
    MainWindowTest::SetUp();
  }
};

// The window built once, on a display that refuses the full-screen mode.
class MainWindowRefusedModeTest : public MainWindowTest {
 protected:
  void SetUp() override {
    RefuseMode = true;
    MainWindowTest::SetUp();
  }
};
}  // namespace

TEST_F(MainWindowRgb555Test, FiveFiveFiveModeIsRecognised) {
  Window->DDFormShow(true);
  EXPECT_EQ(Window->PixelFormat, 3);
}

TEST_F(MainWindowRefusedModeTest, RefusedModeIsReportedWithItsNumberAndNoWorldIsBuilt) {
  try {
    Window->DDFormShow(true);
    FAIL() << "the refused mode must raise an error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "640 x 480 모드 실패 : 590");
  }
  EXPECT_FALSE(Window->NeedSetup);
  EXPECT_EQ(GameSystem, nullptr);
}

TEST(SetupMessageTest, NumberedMessagesCarryTheCodesOwnNumber) {
  EXPECT_EQ(SetupMessage("640 x 480 모드 실패 : ", DDERR_UNSUPPORTEDMODE), "640 x 480 모드 실패 : 590");
  EXPECT_EQ(SetupMessage("후면 버퍼 생성 실패 : ", DDERR_SURFACELOST), "후면 버퍼 생성 실패 : 450");
  EXPECT_EQ(SetupMessage("가상 버퍼 생성 실패", DDERR_GENERIC), "가상 버퍼 생성 실패");
}

TEST(PixelFormatCodeTest, FromBytesAndRedMask) {
  struct Case {
    std::uint16_t bytes;
    std::uint32_t red;
    std::uint8_t code;
  };
  const Case cases[] = {{1, 0, 1},        {2, 0xF800, 2},     {2, 0x7C00, 3}, {2, 0x001F, 4},
                        {2, 0x0F00, 0},   {3, 0xFF0000, 5},   {3, 0x0000FF, 6}, {3, 0x00FF00, 0},
                        {4, 0x00FF00, 7}, {5, 0xFF0000, 0}};
  for (const Case& c : cases) EXPECT_EQ(PixelFormatCode(c.bytes, c.red), c.code) << c.bytes << " " << c.red;
}

TEST_F(MainWindowTest, CheckResultRestoresReloadsAndAsksForARepeat) {
  Window->DDFormShow(true);
  std::uint32_t before = 0, after = 0;
  auto probe = [&](std::uint32_t& out) {
    TSurfaceDesc desc;
    ASSERT_EQ(Window->SpriteSheets[1]->Lock(nullptr, desc, LockWait), DD_OK);
    const auto* p = static_cast<const std::uint8_t*>(desc.Surface);
    out = 0;
    for (std::uint32_t y = 0; y < desc.Height; y += 7)
      for (std::uint32_t x = 0; x < desc.Width * 2; x += 13) out = out * 31 + p[y * desc.Pitch + x];
    Window->SpriteSheets[1]->Unlock(desc.Surface);
  };
  probe(before);
  Window->DirectDraw->LoseAll();
  EXPECT_FALSE(Window->CheckResult(DDERR_SURFACELOST));
  EXPECT_FALSE(Window->PrimarySurface->IsLost());
  EXPECT_FALSE(Window->SpriteSheets[1]->IsLost());
  probe(after);
  EXPECT_EQ(after, before);  // the sheet was reloaded

  EXPECT_TRUE(Window->CheckResult(DD_OK));
  EXPECT_FALSE(Window->CheckResult(DDERR_WASSTILLDRAWING));
  EXPECT_TRUE(Window->CheckResult(DDERR_GENERIC));
}

TEST_F(MainWindowTest, LostFlipIsRestoredAndFlippedAgainInTheSameFrame) {
  Window->DDFormShow(true);
  const int presents = Screen->Presents;
  Window->DirectDraw->LoseAll();
  Window->PresentFrame();
  // Restored and flipped again; the back buffer has held nothing since the loss, so the screen
  // keeps its picture.
  EXPECT_EQ(Screen->Presents, presents);
  EXPECT_FALSE(Window->PrimarySurface->IsLost());
  EXPECT_FALSE(Window->SpriteSheets[1]->IsLost());
  // The next drawn frame reaches the screen with its first flip.
  TBltFx fx;
  fx.FillColor = 0x07E0;
  ASSERT_EQ(Window->BackBuffer->Blt(nullptr, nullptr, nullptr, BltColorFill, &fx), DD_OK);
  Window->PresentFrame();
  EXPECT_EQ(Screen->Presents, presents + 1);
  std::uint16_t shown = 0;
  std::memcpy(&shown, Screen->Frame.data(), 2);
  EXPECT_EQ(shown, 0x07E0);
}

namespace {
// The main window on a memory display whose client area is exactly the picture, as the real
// window's is, with a way to tell whether the sprite sheet was reloaded.
class SwitchAwayTest : public MainWindowTest {
 protected:
  void Show(bool fullScreen) {
    Window->FormDestroy();
    Window = std::make_unique<TBasic>([this](SDL_Window*, bool) {
      auto presenter = std::make_unique<TTestPresenter>();
      presenter->SetClientArea({0, 0, ScreenWidth, ScreenHeight});
      presenter->SetDesktopFormat(Desktop);
      Screen = presenter.get();
      return presenter;
    });
    Window->FormCreate();
    Window->DDFormShow(fullScreen);
  }

  // Pixels of the last frame given to the presenter that are the filler of a lost surface.
  std::size_t FillerPixels() const {
    const std::size_t bytes = static_cast<std::size_t>(BytesPerPixelOf(Screen->FrameFormat));
    std::size_t filler = 0;
    for (std::size_t i = 0; i + bytes <= Screen->Frame.size(); i += bytes) {
      std::size_t k = 0;
      while (k < bytes && Screen->Frame[i + k] == LostPattern) ++k;
      filler += k == bytes;
    }
    return filler;
  }
  // Pixels of the last frame that are not black: a drawn scene has many.
  std::size_t LitPixels() const {
    const std::size_t bytes = static_cast<std::size_t>(BytesPerPixelOf(Screen->FrameFormat));
    std::size_t lit = 0;
    for (std::size_t i = 0; i + bytes <= Screen->Frame.size(); i += bytes) {
      bool any = false;
      for (std::size_t k = 0; k < bytes; ++k) any = any || Screen->Frame[i + k] != 0;
      lit += any;
    }
    return lit;
  }

  // The sheet's first byte turned into one the bitmap does not have there; a reload undoes it.
  void MarkSheet() {
    TSurfaceDesc desc;
    ASSERT_EQ(Window->SpriteSheets[1]->Lock(nullptr, desc, LockWait), DD_OK);
    auto* first = static_cast<std::uint8_t*>(desc.Surface);
    Original = *first;
    *first = static_cast<std::uint8_t>(~Original);
    Window->SpriteSheets[1]->Unlock(desc.Surface);
  }
  bool SheetReloaded() {
    TSurfaceDesc desc;
    if (Window->SpriteSheets[1]->Lock(nullptr, desc, LockWait) != DD_OK) return false;
    const bool reloaded = *static_cast<const std::uint8_t*>(desc.Surface) == Original;
    Window->SpriteSheets[1]->Unlock(desc.Surface);
    return reloaded;
  }

  std::uint8_t Original = 0;
  // The desktop's format, for every display made from now on.
  TPixelFormat Desktop = Xrgb8888Format;
};
}  // namespace

// The presenter's event watch marks the loss as soon as the switch-away event is queued, and the
// message hook runs one more frame for that event: that frame flips (or blits) into the loss.
TEST_F(SwitchAwayTest, TheScreenKeepsTheLastFrameAndComesBackWithADrawnOne) {
  struct Case {
    const char* Name;
    bool FullScreen;
    void (*Away)(TBasic&);
    void (*Back)(TBasic&);
    bool LossPendingOnReturn;
  };
  const Case cases[] = {
      {"focus lost", true, [](TBasic& w) { w.WMActivateApp(false); }, [](TBasic& w) { w.WMActivateApp(true); },
       false},
      // Focus lost and gained again in one pump of events: the loss meets the first frame back.
      {"focus lost, loss still pending on return", true, [](TBasic& w) { w.WMActivateApp(false); },
       [](TBasic& w) { w.WMActivateApp(true); }, true},
      // The focus-lost event behind the minimise finds the frames off: its loss waits for the return.
      {"minimised", true, [](TBasic& w) { w.FormMinimize(); }, [](TBasic& w) { w.FormOnRestore(); }, true},
      // A window runs on while another application is active; its back end lost the device.
      {"window, device lost", false, [](TBasic&) {}, [](TBasic&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Show(c.FullScreen);
    Window->WMActivateApp(true);
    // The persons light their surroundings from their first update on.
    for (int i = 0; i < 3; ++i) Window->RunFrame();
    const std::vector<std::uint8_t> last = Screen->Frame;
    const int presents = Screen->Presents;
    ASSERT_EQ(FillerPixels(), 0u);
    ASSERT_GT(LitPixels() * 8, Screen->FrameWidth * Screen->FrameHeight);
    MarkSheet();

    Screen->SignalDeviceLost();
    bool handled = false;
    Window->AppMessage(handled);
    c.Away(*Window);
    EXPECT_EQ(Screen->Presents, presents);
    EXPECT_TRUE(Screen->Frame == last) << "the screen keeps the last real frame";
    EXPECT_TRUE(SheetReloaded()) << "the surfaces were lost for real and the sheet reloaded";
    EXPECT_FALSE(Window->PrimarySurface->IsLost());

    c.Back(*Window);
    if (c.LossPendingOnReturn) Screen->SignalDeviceLost();
    // A frame that flips into a loss shows nothing; the one after it shows its scene.
    int frames = 0;
    while (Screen->Presents == presents && frames < 3) {
      Window->RunFrame();
      ++frames;
      if (Screen->Presents == presents) {
        EXPECT_TRUE(Screen->Frame == last) << "frame " << frames;
      }
    }
    EXPECT_EQ(frames, c.LossPendingOnReturn ? 2 : 1);
    EXPECT_EQ(Screen->Presents, presents + 1);
    EXPECT_EQ(FillerPixels(), 0u);
    EXPECT_GT(LitPixels() * 8, Screen->FrameWidth * Screen->FrameHeight);
  }
}

TEST_F(MainWindowTest, WindowFramesAreBlittedIntoTheClientArea) {
  Window->DDFormShow(false);
  Screen->SetClientArea({100, 50, 740, 530});
  TSurfaceDesc desc;
  ASSERT_EQ(Window->BackBuffer->Lock(nullptr, desc, LockWait), DD_OK);
  const std::uint32_t marker = 0x00123456;
  std::memcpy(desc.Surface, &marker, 4);
  Window->BackBuffer->Unlock(desc.Surface);
  const int blanks = Screen->VerticalBlanks;
  Window->PresentFrame();
  EXPECT_EQ(Screen->VerticalBlanks, blanks + 1);  // paced by the vertical blank
  // The client area, wherever the window stands, shows the frame from its top-left corner.
  ASSERT_GE(Screen->Frame.size(), 4u);
  std::uint32_t shown = 0;
  std::memcpy(&shown, Screen->Frame.data(), 4);
  EXPECT_EQ(shown & 0xFFFFFF, marker);
}

TEST_F(MainWindowTest, FrameHooksFollowActivationAndMinimising) {
  Window->DDFormShow(true);
  struct Step {
    const char* name;
    void (*act)(TBasic&);
    bool hooks;
  };
  const Step steps[] = {
      {"activated", [](TBasic& w) { w.WMActivateApp(true); }, true},
      {"deactivated in full screen", [](TBasic& w) { w.WMActivateApp(false); }, false},
      {"minimised while off", [](TBasic& w) { w.FormMinimize(); }, false},
      {"restored: still off", [](TBasic& w) { w.FormOnRestore(); }, false},
      {"activated again", [](TBasic& w) { w.WMActivateApp(true); }, true},
      {"minimised while on", [](TBasic& w) { w.FormMinimize(); }, false},
      {"restored: on again", [](TBasic& w) { w.FormOnRestore(); }, true},
      // The focus may come back before the restore does.
      {"deactivated once more", [](TBasic& w) { w.WMActivateApp(false); }, false},
      {"minimised without the focus", [](TBasic& w) { w.FormMinimize(); }, false},
      {"focus back before the restore", [](TBasic& w) { w.WMActivateApp(true); }, true},
      {"restored after the focus: still on", [](TBasic& w) { w.FormOnRestore(); }, true},
  };
  for (const Step& step : steps) {
    step.act(*Window);
    EXPECT_EQ(Window->FrameHooksOn, step.hooks) << step.name;
    EXPECT_EQ(static_cast<bool>(Application.OnIdle), step.hooks) << step.name;
    EXPECT_EQ(static_cast<bool>(Application.OnMessage), step.hooks) << step.name;
  }
  EXPECT_EQ(Window->FpsFrames, -50);
  // And the game draws again.
  const int presents = Screen->Presents;
  bool done = true;
  Application.OnIdle(done);
  EXPECT_EQ(Screen->Presents, presents + 1);
}

TEST_F(MainWindowTest, AWindowKeepsRunningFramesWhenAnotherApplicationIsActive) {
  Window->DDFormShow(false);
  Window->WMActivateApp(true);
  Window->WMActivateApp(false);
  EXPECT_TRUE(Window->FrameHooksOn);
  const int presents = Screen->Presents;
  bool done = true;
  Window->AppIdle(done);
  EXPECT_FALSE(done);  // called again at once
  EXPECT_EQ(Screen->Presents, presents + 1);
}

TEST_F(MainWindowTest, FullScreenRunsNoFrameWhileInactive) {
  Window->DDFormShow(true);
  Window->AppActive = false;
  const int presents = Screen->Presents;
  bool handled = false;
  Window->AppMessage(handled);
  EXPECT_EQ(Screen->Presents, presents);
  Window->AppActive = true;
  Window->AppMessage(handled);
  EXPECT_EQ(Screen->Presents, presents + 1);
  EXPECT_FALSE(handled);
}

TEST_F(MainWindowTest, ErrorsAreShownWithFramesHeldAndThenTheWindowCloses) {
  Window->DDFormShow(true);
  Window->WMActivateApp(true);
  Window->AppException(std::runtime_error("boom"));
  EXPECT_TRUE(Window->FrameHooksOn);  // back as before the box
  EXPECT_TRUE(Window->CloseRequested());
}

TEST_F(MainWindowTest, F12ClosesAndOtherKeysDoNot) {
  Window->FormKeyDown(VK_ESCAPE);
  EXPECT_FALSE(Window->CloseRequested());
  Window->FormKeyDown(VK_F12);
  EXPECT_TRUE(Window->CloseRequested());
}

namespace {
// DDFormDestroy gives back what the game took from the desktop and the display; the music and
// the sound outlive it, to go last in FormDestroy. In each mode, each with a window of its own.
class MainWindowTeardownTest : public MainWindowTest, public ::testing::WithParamInterface<bool> {};
}  // namespace

TEST_P(MainWindowTeardownTest, GivesEverythingBackAndEndsTheSoundLast) {
  const bool fullScreen = GetParam();
  // The show count as it stands, left as it was.
  auto shown = [] {
    ShowCursor(false);
    return ShowCursor(true);
  };
  auto grabbed = [this] { return (SDL_GetWindowFlags(Window->Handle()) & SDL_WINDOW_INPUT_GRABBED) != 0; };
  SCOPED_TRACE(fullScreen ? "full screen" : "window");
  SDL_EnableScreenSaver();
  const int before = shown();
  Window->DDFormShow(fullScreen);
  Window->WMActivateApp(true);
  ClipCursorToWindow(Window->Handle(), true);
  ASSERT_FALSE(SDL_IsScreenSaverEnabled());
  ASSERT_TRUE(grabbed());
  ASSERT_TRUE(Window->FrameHooksOn);
  const int running = shown();
  EXPECT_EQ(running, before - (FullScreen ? 1 : 0));  // hidden by the built-in setting, not the mode

  Window->DDFormDestroy();
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  EXPECT_EQ(shown(), running + 1);  // by one, in both modes
  EXPECT_FALSE(grabbed());
  EXPECT_FALSE(Window->FrameHooksOn);
  EXPECT_FALSE(Application.OnIdle);
  EXPECT_FALSE(Application.OnMessage);
  EXPECT_EQ(GameSystem, nullptr);
  EXPECT_FALSE(Window->BackCanvas);
  EXPECT_FALSE(Window->PrimarySurface);
  EXPECT_FALSE(Window->BackBuffer);
  EXPECT_FALSE(Window->SpriteSheets[1]);
  EXPECT_FALSE(Window->DirectDraw);
  EXPECT_EQ(static_cast<bool>(Window->Clipper), !fullScreen);  // dropped with the window object
  EXPECT_FALSE(Application.OnException);
  EXPECT_FALSE(Application.OnMinimize);
  EXPECT_FALSE(Application.OnRestore);
  EXPECT_TRUE(Window->Music);
  EXPECT_TRUE(Window->Sound);

  Window->FormDestroy();
  EXPECT_FALSE(Window->Music);
  EXPECT_FALSE(Window->Sound);
}

INSTANTIATE_TEST_SUITE_P(Modes, MainWindowTeardownTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "FullScreen" : "Window"; });

TEST_F(MainWindowTest, HeadsUpTextStartsAfterTheFirstFiftyOneFrames) {
  Window->DDFormShow(true);
  Window->Hud = true;
  Window->WMActivateApp(true);
  for (int i = 0; i < 51; ++i) Window->PresentFrame();
  EXPECT_EQ(GameSystem->Fps, 0);
  EXPECT_EQ(WalkFrame, 6);
  Window->TickStart -= 1000;  // as if a second had passed since the measurement began
  Window->PresentFrame();
  EXPECT_NEAR(GameSystem->Fps, 2.0, 0.01);
  EXPECT_EQ(WalkFrame, 0);  // a slow display: steps end at their first tick
  EXPECT_EQ(FaceCount, 0);
  // The brush behind the text reached the screen.
  const std::uint16_t brush = ((90 >> 3) << 11) | ((40 >> 2) << 5) | (180 >> 3);
  std::uint16_t corner;
  std::memcpy(&corner, Screen->Frame.data() + 2, 2);
  EXPECT_EQ(corner, brush);
}

TEST_F(MainWindowTest, WithoutTheHudThePacingStaysAsBuilt) {
  Window->DDFormShow(true);
  Window->WMActivateApp(true);
  for (int i = 0; i < 120; ++i) Window->PresentFrame();
  EXPECT_EQ(WalkFrame, 6);
  EXPECT_EQ(FaceCount, 2);
  EXPECT_EQ(GameSystem->Fps, 0);
}

TEST(HudTextTest, FramesPerSecondInAFieldOfFive) {
  EXPECT_EQ(FpsText(7.25), "FPS :  7.25");
  EXPECT_EQ(FpsText(60), "FPS : 60.00");
  EXPECT_EQ(FpsText(123.456), "FPS : 123.46");
  EXPECT_EQ(FpsText(0.125), "FPS :  0.12");  // an exact half goes to the even neighbour
  EXPECT_EQ(RoundHalfEven(12.5), 12);
  EXPECT_EQ(RoundHalfEven(13.5), 14);
  EXPECT_EQ(RoundHalfEven(60.0 / 5), 12);
  EXPECT_EQ(RoundHalfEven(2.49), 2);
  EXPECT_EQ(RoundHalfEven(1e300), INT32_MAX);
}

// Alt+Enter both ways, while a person walks: the world goes on where it stood, the display is
// another, and the first frame on it is the whole scene, drawn afresh in the new format.
TEST_F(SwitchAwayTest, SwitchingBothWaysKeepsTheWorldAndDrawsTheSceneAfresh) {
  Show(true);
  Window->WMActivateApp(true);
  std::vector<bool> chosen;
  Window->OnFullScreenChosen = [&chosen](bool fullScreen) { chosen.push_back(fullScreen); };
  for (int i = 0; i < 3; ++i) Window->RunFrame();
  const TSystem* world = GameSystem.get();
  ASSERT_NE(world, nullptr);
  TPerson& walker = *GameSystem->Persons[1];
  const TPoint start{walker.X, walker.Y};
  ASSERT_TRUE(MoveOrder(1, {walker.X, walker.Y + 3}) || MoveOrder(1, {walker.X, walker.Y - 3}));
  for (int i = 0; i < 2; ++i) Window->RunFrame();
  ASSERT_TRUE(walker.Moving || !walker.Path.empty());

  const struct {
    bool FullScreen;
    std::uint16_t Bytes;
  } steps[] = {{false, 4}, {true, 2}, {false, 4}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.FullScreen ? "to full screen" : "to a window");
    const std::uint64_t fresh = GameSystem->Kept->Counts.Fresh;
    const TPoint before{walker.X, walker.Y};
    Window->FormToggleFullScreen();
    EXPECT_EQ(Window->ShowsFullScreen(), step.FullScreen);
    EXPECT_EQ(GameSystem.get(), world) << "the same world";
    EXPECT_EQ(BytesPerPixel, step.Bytes);
    EXPECT_EQ(static_cast<bool>(Window->Clipper), !step.FullScreen);
    EXPECT_TRUE(Window->FrameHooksOn);
    EXPECT_EQ(TPoint({walker.X, walker.Y}), before) << "nothing stepped during the switch";
    const int presents = Screen->Presents;
    Window->RunFrame();
    EXPECT_EQ(Screen->Presents, presents + 1);
    EXPECT_EQ(GameSystem->Kept->Counts.Fresh, fresh + 1) << "the kept scene was told";
    EXPECT_EQ(BytesPerPixelOf(Screen->FrameFormat), step.Bytes);
    EXPECT_EQ(FillerPixels(), 0u);
    EXPECT_GT(LitPixels() * 8, Screen->FrameWidth * Screen->FrameHeight);
  }
  EXPECT_EQ(chosen, (std::vector<bool>{false, true, false}));
  // The walk went on across the switches, to its end.
  for (int i = 0; i < 400 && (walker.Moving || !walker.Path.empty()); ++i) Window->RunFrame();
  EXPECT_FALSE(walker.Moving);
  EXPECT_NE(TPoint({walker.X, walker.Y}), start);
}

// A change of the screen under a walking game: the picture is fitted afresh and drawn whole.
// Only a window whose desktop took another depth needs its display made anew, in that depth.
TEST_F(SwitchAwayTest, AChangedScreenIsDrawnWholeAndAWindowTakesTheDesktopsNewDepth) {
  const struct {
    const char* Name;
    bool FullScreen;
    TPixelFormat NewDesktop;
    bool MadeAnew;
    std::uint16_t Bytes;
  } cases[] = {
      {"full screen, another size", true, Xrgb8888Format, false, 2},
      {"full screen, a 16-bit desktop: the mode is the game's own", true, Rgb565Format, false, 2},
      {"window, another size", false, Xrgb8888Format, false, 4},
      {"window, a 16-bit desktop", false, Rgb565Format, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Desktop = Xrgb8888Format;
    BytesPerPixel = 2;  // as built: the window made next takes its full-screen depth from it
    Show(c.FullScreen);
    Window->WMActivateApp(true);
    for (int i = 0; i < 3; ++i) Window->RunFrame();
    const TSystem* world = GameSystem.get();
    TPerson& walker = *GameSystem->Persons[1];
    ASSERT_TRUE(MoveOrder(1, {walker.X, walker.Y + 3}) || MoveOrder(1, {walker.X, walker.Y - 3}));
    Window->RunFrame();
    const TPoint before{walker.X, walker.Y};
    const std::uint64_t fresh = GameSystem->Kept->Counts.Fresh;
    const TDirectDraw* device = Window->DirectDraw.Get();
    TMemoryPresenter* told = Screen;

    Desktop = c.NewDesktop;
    Screen->SetDesktopFormat(c.NewDesktop);
    Window->FormScreenChanged();

    EXPECT_EQ(Window->DirectDraw.Get() != device, c.MadeAnew);
    if (!c.MadeAnew) {
      EXPECT_EQ(told->ScreenChanges, 1) << "the presenter was told";
    }
    EXPECT_EQ(Window->ShowsFullScreen(), c.FullScreen);
    EXPECT_EQ(GameSystem.get(), world) << "the same world";
    EXPECT_EQ(TPoint({walker.X, walker.Y}), before) << "nothing stepped during the change";
    EXPECT_EQ(BytesPerPixel, c.Bytes);
    EXPECT_TRUE(Window->FrameHooksOn);
    const int presents = Screen->Presents;
    Window->RunFrame();
    EXPECT_EQ(Screen->Presents, presents + 1);
    EXPECT_EQ(GameSystem->Kept->Counts.Fresh, fresh + 1) << "the kept scene was told";
    EXPECT_EQ(BytesPerPixelOf(Screen->FrameFormat), c.Bytes);
    EXPECT_EQ(FillerPixels(), 0u);
    EXPECT_GT(LitPixels() * 8, Screen->FrameWidth * Screen->FrameHeight);
  }
}
