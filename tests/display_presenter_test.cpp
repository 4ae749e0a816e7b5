#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/DirectDraw.h"
#include "display/SdlPresenter.h"
#include "platform/KeyCodes.h"

namespace {

// A real SDL window on the headless video driver; the platform layer makes the game's own.
class SdlPresentation : public testing::Test {
protected:
  // The software renderer of the dummy driver reads back what was presented.
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    Window = SDL_CreateWindow("velmora test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480, 0);
    ASSERT_NE(Window, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    Device.Reset();
    if (Window != nullptr) SDL_DestroyWindow(Window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  TSdlPresenter& Make(bool fullScreen) {
    auto presenter = std::make_unique<TSdlPresenter>(Window, fullScreen);
    TSdlPresenter& p = *presenter;
    EXPECT_EQ(DirectDrawCreate(Device, std::move(presenter)), DD_OK);
    return p;
  }

  // The colour the renderer shows at a window pixel, as 8-bit channels.
  SDL_Color ShownAt(TSdlPresenter& p, int x, int y) {
    std::uint32_t argb = 0;
    const SDL_Rect one{x, y, 1, 1};
    EXPECT_EQ(SDL_RenderReadPixels(p.Renderer(), &one, SDL_PIXELFORMAT_ARGB8888, &argb, 4), 0) << SDL_GetError();
    return SDL_Color{static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                     static_cast<std::uint8_t>(argb), 255};
  }

  // The full-screen primary with its back buffer, on the display mode already set.
  void MakeFlipChain(TRef<TSurface>& primary, TRef<TSurface>& back) {
    TSurfaceDesc desc;
    desc.Flags = SdCaps | SdBackBufferCount;
    desc.Caps = CapsPrimarySurface | CapsFlip | CapsComplex | CapsSystemMemory;
    desc.BackBufferCount = 1;
    ASSERT_EQ(Device->CreateSurface(desc, primary), DD_OK);
    ASSERT_EQ(primary->GetAttachedSurface(CapsBackBuffer, back), DD_OK);
  }

  SDL_Window* Window = nullptr;
  TRef<TDirectDraw> Device;
};

TEST_F(SdlPresentation, WindowBltOntoThePrimaryShowsTheBackBuffer) {
  TSdlPresenter& screen = Make(false);
  EXPECT_FALSE(screen.HasRealVsync()) << "the dummy driver does not wait: the 60 Hz timer must take over";
  ASSERT_EQ(Device->SetCooperativeLevel(Window, CoopNormal), DD_OK);
  TSurfaceDesc desc;
  desc.Flags = SdCaps;
  desc.Caps = CapsPrimarySurface;
  TRef<TSurface> primary, back;
  ASSERT_EQ(Device->CreateSurface(desc, primary), DD_OK);
  desc.Flags = SdCaps | SdWidth | SdHeight;
  desc.Caps = CapsOffscreenPlain | CapsSystemMemory;
  desc.Width = 640;
  desc.Height = 480;
  ASSERT_EQ(Device->CreateSurface(desc, back), DD_OK);
  TPixelFormat format;
  back->GetPixelFormat(format);
  TSurfaceDesc primaryDesc;
  primary->GetSurfaceDesc(primaryDesc);
  EXPECT_EQ(primaryDesc.Width, 640u);
  EXPECT_EQ(primaryDesc.PixelFormat, format) << "the window's surfaces are in the desktop's format";

  TBltFx fx;
  fx.FillColor = PackColor(format, 0, 255, 0);
  ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, BltColorFill, &fx), DD_OK);
  const TRect corner{600, 440, 640, 480};
  fx.FillColor = PackColor(format, 255, 0, 0);
  ASSERT_EQ(back->Blt(&corner, nullptr, nullptr, BltColorFill, &fx), DD_OK);

  TRef<TClipper> clipper;
  ASSERT_EQ(Device->CreateClipper(0, clipper), DD_OK);
  ASSERT_EQ(clipper->SetHWnd(0, Window), DD_OK);
  ASSERT_EQ(primary->SetClipper(clipper.Get()), DD_OK);
  ASSERT_EQ(Device->WaitForVerticalBlank(WaitVbBlockBegin), DD_OK);
  const TRect client = screen.ClientArea();
  ASSERT_EQ(primary->Blt(&client, back.Get(), nullptr, BltWait, nullptr), DD_OK);

  const SDL_Color middle = ShownAt(screen, 320, 240), lower = ShownAt(screen, 620, 460);
  EXPECT_GT(middle.g, 200);
  EXPECT_LT(middle.r, 50);
  EXPECT_GT(lower.r, 200);
  EXPECT_LT(lower.g, 50);
}

TEST_F(SdlPresentation, FullScreenScalesTheModeIntoTheDesktopAndFlips) {
  TSdlPresenter& screen = Make(true);
  ASSERT_EQ(Device->SetCooperativeLevel(Window, CoopExclusiveFullScreen), DD_OK);
  ASSERT_EQ(Device->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
  EXPECT_NE(SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  int logicalW = 0, logicalH = 0;
  SDL_RenderGetLogicalSize(screen.Renderer(), &logicalW, &logicalH);
  EXPECT_EQ(logicalW, 640);
  EXPECT_EQ(logicalH, 480);
  EXPECT_EQ(SDL_RenderGetIntegerScale(screen.Renderer()), SDL_TRUE);

  TRef<TSurface> primary, back;
  ASSERT_NO_FATAL_FAILURE(MakeFlipChain(primary, back));
  TPixelFormat format;
  back->GetPixelFormat(format);
  EXPECT_EQ(format.RBitMask, 0xF800u);
  TBltFx fx;
  fx.FillColor = 0x07E0;  // green in 5-6-5
  ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, BltColorFill, &fx), DD_OK);
  ASSERT_EQ(primary->Flip(nullptr, FlipWait), DD_OK);

  // Read in logical coordinates: the middle of the display is green.
  const SDL_Color middle = ShownAt(screen, 320, 240);
  EXPECT_GT(middle.g, 200);
  EXPECT_LT(middle.r, 50);
}

TEST_F(SdlPresentation, RendererResetOrSwitchingAwayLosesEverySurfaceUntilRestored) {
  Make(true);
  ASSERT_EQ(Device->SetCooperativeLevel(Window, CoopExclusiveFullScreen), DD_OK);
  ASSERT_EQ(Device->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
  TSurfaceDesc desc;
  desc.Flags = SdCaps | SdBackBufferCount;
  desc.Caps = CapsPrimarySurface | CapsFlip | CapsComplex;
  desc.BackBufferCount = 1;
  TRef<TSurface> primary, sheet;
  ASSERT_EQ(Device->CreateSurface(desc, primary), DD_OK);
  desc = TSurfaceDesc{};
  desc.Flags = SdCaps | SdWidth | SdHeight;
  desc.Width = desc.Height = 16;
  ASSERT_EQ(Device->CreateSurface(desc, sheet), DD_OK);

  // Renderer resets, and the full-screen window switched away from (focus lost, minimised).
  std::vector<SDL_Event> losses;
  for (std::uint32_t type : {SDL_RENDER_TARGETS_RESET, SDL_RENDER_DEVICE_RESET}) {
    SDL_Event event{};
    event.type = type;
    losses.push_back(event);
  }
  for (std::uint8_t what : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    event.window.windowID = SDL_GetWindowID(Window);
    losses.push_back(event);
  }
  for (SDL_Event& event : losses) {
    SCOPED_TRACE(event.type == SDL_WINDOWEVENT ? static_cast<int>(event.window.event) : static_cast<int>(event.type));
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    EXPECT_EQ(primary->Flip(nullptr, 0), DDERR_SURFACELOST);
    EXPECT_TRUE(sheet->IsLost());
    EXPECT_EQ(primary->Restore(), DD_OK);
    EXPECT_EQ(sheet->Restore(), DD_OK);
    EXPECT_EQ(primary->Flip(nullptr, 0), DD_OK);
  }
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// The frame that runs for the switch-away event is drawn, then flipped into the loss; what the
// renderer shows afterwards is still the frame before it, and the next drawn one after.
TEST_F(SdlPresentation, SwitchingAwayLeavesTheLastFrameShown) {
  TSdlPresenter& screen = Make(true);
  ASSERT_EQ(Device->SetCooperativeLevel(Window, CoopExclusiveFullScreen), DD_OK);
  ASSERT_EQ(Device->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
  TRef<TSurface> primary, back;
  ASSERT_NO_FATAL_FAILURE(MakeFlipChain(primary, back));
  int losses = 0;
  auto drawAndFlip = [&](std::uint32_t colour) {
    TBltFx fx;
    fx.FillColor = colour;
    EXPECT_EQ(back->Blt(nullptr, nullptr, nullptr, BltColorFill, &fx), DD_OK);
    HRESULT result = primary->Flip(nullptr, FlipWait);
    if (result == DDERR_SURFACELOST) {
      // As the game's recovery does: restore, then flip again.
      ++losses;
      EXPECT_EQ(primary->Restore(), DD_OK);
      result = primary->Flip(nullptr, FlipWait);
    }
    return result;
  };
  constexpr std::uint32_t Green = 0x07E0, Red = 0xF800, Blue = 0x001F;

  for (std::uint8_t what : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}) {
    SCOPED_TRACE(static_cast<int>(what));
    ASSERT_EQ(drawAndFlip(Green), DD_OK);
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    event.window.windowID = SDL_GetWindowID(Window);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    EXPECT_EQ(drawAndFlip(Red), DD_OK);
    EXPECT_EQ(losses, 1);
    losses = 0;
    const SDL_Color kept = ShownAt(screen, 320, 240);
    EXPECT_GT(kept.g, 200) << "the frame before the loss stays";
    EXPECT_LT(kept.r, 50);

    ASSERT_EQ(drawAndFlip(Blue), DD_OK);
    const SDL_Color next = ShownAt(screen, 320, 240);
    EXPECT_GT(next.b, 200);
    EXPECT_LT(next.g, 50);
  }
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

}  // namespace

// A screen smaller than the game: the whole picture scaled down, corners included, and the
// screen's last pixels standing for the game's edges so that every edge still scrolls.
TEST_F(SdlPresentation, SmallerScreenShowsTheWholePictureScaledDownWithReachableEdges) {
  SDL_SetWindowSize(Window, 320, 240);
  TSdlPresenter& screen = Make(false);
  ASSERT_TRUE(screen.SetDisplayMode(640, 480, Rgb565Format));
  std::vector<std::uint16_t> frame(std::size_t{640} * 480, 0x001F);  // blue, with red and green corners
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      frame[static_cast<std::size_t>(y) * 640 + x] = 0xF800;
      frame[static_cast<std::size_t>(479 - y) * 640 + 639 - x] = 0x07E0;
    }
  screen.Present(frame.data(), 640 * 2, 640, 480, Rgb565Format, nullptr, false);
  EXPECT_EQ(SDL_RenderGetIntegerScale(screen.Renderer()), SDL_FALSE);
  float scaleX = 0, scaleY = 0;
  SDL_RenderGetScale(screen.Renderer(), &scaleX, &scaleY);
  EXPECT_FLOAT_EQ(scaleX, 0.5f);
  EXPECT_FLOAT_EQ(scaleY, 0.5f);

  // Read back in window pixels: no logical size in the way.
  SDL_RenderSetLogicalSize(screen.Renderer(), 0, 0);
  SDL_RenderSetScale(screen.Renderer(), 1, 1);
  EXPECT_GT(ShownAt(screen, 1, 1).r, 200);
  EXPECT_GT(ShownAt(screen, 318, 238).g, 200);
  EXPECT_GT(ShownAt(screen, 160, 120).b, 200);
  ASSERT_TRUE(screen.SetDisplayMode(640, 480, Rgb565Format));

  struct TCase {
    TPoint Logical, Game;
  };
  // SDL maps the last screen pixel (319) to game pixel 638: short of the edge band at 639.
  for (const TCase& c : {TCase{{638, 478}, {639, 479}}, TCase{{637, 477}, {637, 477}}, TCase{{0, 0}, {0, 0}},
                         TCase{{320, 240}, {320, 240}}, TCase{{640, -1}, {640, -1}}}) {
    const TPoint got = ReachEdges(Window, c.Logical);
    EXPECT_EQ(got.X, c.Game.X) << c.Logical.X;
    EXPECT_EQ(got.Y, c.Game.Y) << c.Logical.Y;
  }
}

// At a whole factor every game pixel has screen pixels of its own: positions pass unchanged.
TEST_F(SdlPresentation, WholeFactorScreensKeepPointerPositions) {
  SDL_SetWindowSize(Window, 1280, 960);
  TSdlPresenter& screen = Make(false);
  ASSERT_TRUE(screen.SetDisplayMode(640, 480, Rgb565Format));
  std::vector<std::uint16_t> frame(std::size_t{640} * 480, 0);
  screen.Present(frame.data(), 640 * 2, 640, 480, Rgb565Format, nullptr, false);
  EXPECT_EQ(SDL_RenderGetIntegerScale(screen.Renderer()), SDL_TRUE);
  for (const TPoint p : {TPoint{638, 478}, TPoint{639, 479}, TPoint{0, 0}}) {
    const TPoint got = ReachEdges(Window, p);
    EXPECT_EQ(got.X, p.X);
    EXPECT_EQ(got.Y, p.Y);
  }
}
