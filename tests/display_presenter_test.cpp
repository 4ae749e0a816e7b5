#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "display/DirectDraw.h"
#include "display/SdlPresenter.h"
#include "platform/ScreenFit.h"
#include "platform/KeyCodes.h"

namespace {

// A real SDL window on the headless video driver; the platform layer makes the game's own.
class SdlWindow : public testing::Test {
protected:
  // The software renderer of the dummy driver reads back what was presented.
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

  // The video subsystem has to be up before a window can be made. A failed assertion here skips
  // the test body, but TearDown still runs, which is why it checks Window for null.
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    Window = SDL_CreateWindow("velmora test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480, 0);
    ASSERT_NE(Window, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    // The device goes first because it holds the presenter, which was built on this window.
    // Surfaces that a test kept in local variables are already gone by now.
    Device.Reset();
    if (Window != nullptr) SDL_DestroyWindow(Window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Builds a presenter on the fixture's window and passes it to a new device. A path of Choose
  // leaves the decision to the presenter, so only a forced path is compared with the one in use.
  // The checks are EXPECT because gtest's ASSERT macros need a function that returns void.
  TSdlPresenter& Make(bool fullScreen, TPresentPath path) {
    auto presenter = std::make_unique<TSdlPresenter>(Window, fullScreen, path);
    if (path != TPresentPath::Choose) {
      EXPECT_EQ(presenter->Path(), path);
    }
    // Taken before the move, which empties the unique_ptr. The object itself stays where it is, so
    // the reference holds for as long as the device keeps its presenter.
    TSdlPresenter& p = *presenter;
    EXPECT_EQ(DirectDrawCreate(Device, std::move(presenter)), DD_OK);
    return p;
  }

  // The colour shown at a window pixel, as 8-bit channels.
  SDL_Color ShownAt(TSdlPresenter& p, int x, int y) {
    // Reads a box of one pixel and cuts the channels out by shifting, the narrowing cast dropping
    // the higher bits: 0x07AB12 gives red 0x07, green 0xAB (from 0x07AB) and blue 0x12.
    const std::uint32_t argb = Shown(p, {x, y, 1, 1}).at(0);
    return SDL_Color{static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                     static_cast<std::uint8_t>(argb), 255};
  }
  // What a box of the window shows, as ARGB8888 with the alpha dropped.
  std::vector<std::uint32_t> Shown(TSdlPresenter& p, const SDL_Rect& box) {
    // Rows are packed without padding, so pixel (x, y) of the box is at y * box.w + x and the
    // pitch passed to SDL below is box.w * 4 bytes.
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(box.w) * box.h);
    // A null renderer means the window surface path. The two branches read different places but
    // fill the same ARGB buffer, so the tests need not know which path they run on.
    if (p.Renderer() != nullptr) {
      EXPECT_EQ(SDL_RenderReadPixels(p.Renderer(), &box, SDL_PIXELFORMAT_ARGB8888, argb.data(), box.w * 4), 0)
          << SDL_GetError();
    } else {
      // Asked for on every call, since SDL makes the surface anew after a resize and an old
      // pointer would then be invalid.
      SDL_Surface* s = SDL_GetWindowSurface(Window);
      // Address of the box's first pixel: whole rows are stepped by the surface's pitch, which may
      // be more than width times bytes per pixel, and columns by the pixel size.
      const auto* first = static_cast<const std::uint8_t*>(s->pixels) + std::ptrdiff_t{box.y} * s->pitch +
                           std::ptrdiff_t{box.x} * s->format->BytesPerPixel;
      EXPECT_EQ(SDL_ConvertPixels(box.w, box.h, s->format->format, first, s->pitch, SDL_PIXELFORMAT_ARGB8888,
                                  argb.data(), box.w * 4),
                0);
    }
    // The alpha byte is cleared because not every window format has one; what is left compares
    // directly with 0xRRGGBB values.
    for (std::uint32_t& v : argb) v &= 0xFFFFFF;
    return argb;
  }

  // The full-screen primary with its back buffer, on the display mode already set.
  void MakeFlipChain(TRef<TSurface>& primary, TRef<TSurface>& back) {
    // As in DirectDraw, Flags says which fields of the description count, so the back buffer count
    // needs SdBackBufferCount beside it. A failed assertion leaves just this helper; callers wrap
    // it in ASSERT_NO_FATAL_FAILURE to stop as well.
    TSurfaceDesc desc;
    desc.Flags = SdCaps | SdBackBufferCount;
    desc.Caps = CapsPrimarySurface | CapsFlip | CapsComplex | CapsSystemMemory;
    desc.BackBufferCount = 1;
    ASSERT_EQ(Device->CreateSurface(desc, primary), DD_OK);
    ASSERT_EQ(primary->GetAttachedSurface(CapsBackBuffer, back), DD_OK);
  }

  // The window's primary and a 640 x 480 back buffer in system memory, as a windowed game has.
  void MakeWindowPair(TRef<TSurface>& primary, TRef<TSurface>& back) {
    TSurfaceDesc desc;
    desc.Flags = SdCaps;
    desc.Caps = CapsPrimarySurface;
    ASSERT_EQ(Device->CreateSurface(desc, primary), DD_OK);
    desc.Flags = SdCaps | SdWidth | SdHeight;
    desc.Caps = CapsOffscreenPlain | CapsSystemMemory;
    desc.Width = 640;
    desc.Height = 480;
    ASSERT_EQ(Device->CreateSurface(desc, back), DD_OK);
  }

  // Owned by the fixture from SetUp to TearDown; presenters and window events in the tests all
  // refer to this one window.
  SDL_Window* Window = nullptr;
  // Filled by Make. It stays empty in tests that build a presenter on the stack, where resetting
  // it does nothing.
  TRef<TDirectDraw> Device;
};

// Each case runs on both paths: the window surface, and SDL's renderer (software there).
class SdlPresentation : public SdlWindow, public testing::WithParamInterface<TPresentPath> {
protected:
  // Hides the base version so that a parameterised test cannot pick a path by hand: the path comes
  // from the parameter.
  TSdlPresenter& Make(bool fullScreen) { return SdlWindow::Make(fullScreen, GetParam()); }
};

TEST_P(SdlPresentation, WindowBltOntoThePrimaryShowsTheBackBuffer) {
  TSdlPresenter& screen = Make(false);
  EXPECT_FALSE(screen.HasRealVsync()) << "the dummy driver does not wait: the 60 Hz timer must take over";
  ASSERT_EQ(Device->SetCooperativeLevel(Window, CoopNormal), DD_OK);
  TRef<TSurface> primary, back;
  ASSERT_NO_FATAL_FAILURE(MakeWindowPair(primary, back));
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

TEST_P(SdlPresentation, FullScreenScalesTheModeIntoTheDesktopAndFlips) {
  TSdlPresenter& screen = Make(true);
  // Exclusive full screen has to be in force before the mode is set; without it SetDisplayMode
  // answers DDERR_NOEXCLUSIVEMODE.
  ASSERT_EQ(Device->SetCooperativeLevel(Window, CoopExclusiveFullScreen), DD_OK);
  ASSERT_EQ(Device->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
  EXPECT_NE(SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  // The dummy driver's desktop is 1024 x 768: a whole factor of 1, centred.
  EXPECT_EQ(screen.Fit().Scale, 1);
  // Half of what is left over goes to each side: (1024 - 640) / 2 = 192 and (768 - 480) / 2 = 144,
  // which puts the far edges at 832 and 624.
  EXPECT_EQ(screen.Fit().Area, (TRect{192, 144, 832, 624}));

  TRef<TSurface> primary, back;
  ASSERT_NO_FATAL_FAILURE(MakeFlipChain(primary, back));
  TPixelFormat format;
  back->GetPixelFormat(format);
  // The red mask confirms that the 16-bit mode is 5-6-5. The raw fill value below depends on it,
  // since 0x07E0 would be another colour in 5-5-5.
  EXPECT_EQ(format.RBitMask, 0xF800u);
  TBltFx fx;
  fx.FillColor = 0x07E0;  // green in 5-6-5
  ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, BltColorFill, &fx), DD_OK);
  ASSERT_EQ(primary->Flip(nullptr, FlipWait), DD_OK);

  // The middle of the display is green, the bars black.
  const SDL_Color middle = ShownAt(screen, 512, 384);
  EXPECT_GT(middle.g, 200);
  EXPECT_LT(middle.r, 50);
  // (100, 700) is left of 192 and below 624, so it lies in the bars both ways. A sum of zero means
  // that each channel is zero.
  const SDL_Color bar = ShownAt(screen, 100, 700);
  EXPECT_EQ(bar.r + bar.g + bar.b, 0);
}

// The world moves one step a frame, so frames must not come faster than 60 a second on a
// display that does not wait for its refresh (the dummy driver, like many virtual displays).
// A lower bound on the time taken: a slower machine only makes it easier to meet.
TEST_P(SdlPresentation, GameFramesComeAtSixtyASecondAtMost) {
  constexpr int Frames = 30;
  constexpr auto AtLeast = std::chrono::microseconds(16667 * (Frames - 1) * 97 / 100);
  for (const bool fullScreen : {true, false}) {
    SCOPED_TRACE(fullScreen ? "flipped, full screen" : "blitted after a wait, in a window");
    TSdlPresenter& screen = Make(fullScreen);
    ASSERT_FALSE(screen.HasRealVsync());
    TRef<TSurface> primary, back;
    if (fullScreen) {
      ASSERT_EQ(Device->SetCooperativeLevel(Window, CoopExclusiveFullScreen), DD_OK);
      ASSERT_EQ(Device->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
      ASSERT_NO_FATAL_FAILURE(MakeFlipChain(primary, back));
    } else {
      ASSERT_EQ(Device->SetCooperativeLevel(Window, CoopNormal), DD_OK);
      ASSERT_NO_FATAL_FAILURE(MakeWindowPair(primary, back));
    }
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < Frames; ++frame) {
      TBltFx fx;
      fx.FillColor = static_cast<std::uint32_t>(frame);  // a picture that changes every frame
      ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, BltColorFill, &fx), DD_OK);
      if (fullScreen) {
        ASSERT_EQ(primary->Flip(nullptr, FlipWait), DD_OK);
      } else {
        ASSERT_EQ(Device->WaitForVerticalBlank(WaitVbBlockBegin), DD_OK);
        const TRect client = screen.ClientArea();
        ASSERT_EQ(primary->Blt(&client, back.Get(), nullptr, BltWait, nullptr), DD_OK);
      }
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, AtLeast);
    primary.Reset();
    back.Reset();
    Device.Reset();
  }
}

TEST_P(SdlPresentation, RendererResetOrSwitchingAwayLosesEverySurfaceUntilRestored) {
  Make(true);
  ASSERT_EQ(Device->SetCooperativeLevel(Window, CoopExclusiveFullScreen), DD_OK);
  ASSERT_EQ(Device->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
  TSurfaceDesc desc;
  desc.Flags = SdCaps | SdBackBufferCount;
  desc.Caps = CapsPrimarySurface | CapsFlip | CapsComplex;
  desc.BackBufferCount = 1;
  TRef<TSurface> primary, sheet;
  ASSERT_EQ(Device->CreateSurface(desc, primary), DD_OK);
  // Starts from a fresh description so that the caps and back buffer count of the chain do not
  // carry over to the off-screen sheet.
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
    // SDL's window events name their window by ID, so the made-up event has to carry the one of
    // the fixture's window.
    event.window.windowID = SDL_GetWindowID(Window);
    losses.push_back(event);
  }
  // Every event goes through the same round: the flip reports the loss, the sheet is lost without
  // having been touched, both are restored and a flip works again. That last flip shows that the
  // loss is over before the next event is pushed.
  for (SDL_Event& event : losses) {
    // Both window events share one type, so the trace prints their sub-event number and, for the
    // renderer resets, the type itself.
    SCOPED_TRACE(event.type == SDL_WINDOWEVENT ? static_cast<int>(event.window.event) : static_cast<int>(event.type));
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    EXPECT_EQ(primary->Flip(nullptr, 0), DDERR_SURFACELOST);
    EXPECT_TRUE(sheet->IsLost());
    EXPECT_EQ(primary->Restore(), DD_OK);
    // The sheet is no part of the flip chain, so restoring the primary does not bring it back; it
    // needs a Restore of its own.
    EXPECT_EQ(sheet->Restore(), DD_OK);
    EXPECT_EQ(primary->Flip(nullptr, 0), DD_OK);
  }
  // Drops whatever is still queued so that the made-up events do not linger after the test.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// The frame that runs for the switch-away event is drawn, then flipped into the loss; what the
// renderer shows afterwards is still the frame before it, and the next drawn one after.
TEST_P(SdlPresentation, SwitchingAwayLeavesTheLastFrameShown) {
  TSdlPresenter& screen = Make(true);
  ASSERT_EQ(Device->SetCooperativeLevel(Window, CoopExclusiveFullScreen), DD_OK);
  ASSERT_EQ(Device->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
  TRef<TSurface> primary, back;
  ASSERT_NO_FATAL_FAILURE(MakeFlipChain(primary, back));
  int losses = 0;
  // Fills the back buffer and flips, returning the result of the last flip. After a loss the
  // restored back buffer holds nothing, so the second flip succeeds without showing anything: the
  // colour passed in is gone, and the previous frame stays up.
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
  // Each value is the full mask of one 5-6-5 channel, so a shown colour has one strong channel and
  // two near zero.
  constexpr std::uint32_t Green = 0x07E0, Red = 0xF800, Blue = 0x001F;

  for (std::uint8_t what : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}) {
    SCOPED_TRACE(static_cast<int>(what));
    // This frame has to be on the screen before the event is pushed, because it is the one
    // expected to survive the loss.
    ASSERT_EQ(drawAndFlip(Green), DD_OK);
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    event.window.windowID = SDL_GetWindowID(Window);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    EXPECT_EQ(drawAndFlip(Red), DD_OK);
    // Exactly one: the flip after the event noticed the loss, and the flip after the restore did
    // not meet it again. The count is then cleared for the second event.
    EXPECT_EQ(losses, 1);
    losses = 0;
    const SDL_Color kept = ShownAt(screen, 512, 384);
    EXPECT_GT(kept.g, 200) << "the frame before the loss stays";
    EXPECT_LT(kept.r, 50);

    // Drawing again after the recovery ends the frozen picture. Blue differs from both earlier
    // frames, so neither could pass for it.
    ASSERT_EQ(drawAndFlip(Blue), DD_OK);
    const SDL_Color next = ShownAt(screen, 512, 384);
    EXPECT_GT(next.b, 200);
    EXPECT_LT(next.g, 50);
  }
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// A screen smaller than the game: the whole picture scaled down, corners included, and the
// screen's last pixels standing for the game's edges so that every edge still scrolls.
TEST_P(SdlPresentation, SmallerScreenShowsTheWholePictureScaledDownWithReachableEdges) {
  SDL_SetWindowSize(Window, 320, 240);
  TSdlPresenter& screen = Make(false);
  ASSERT_TRUE(screen.SetDisplayMode(640, 480, Rgb565Format));
  std::vector<std::uint16_t> frame(std::size_t{640} * 480, 0x001F);  // blue, with red and green corners
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      frame[static_cast<std::size_t>(y) * 640 + x] = 0xF800;
      frame[static_cast<std::size_t>(479 - y) * 640 + 639 - x] = 0x07E0;
    }
  screen.Present(frame.data(), 640 * 2, 640, 480, Rgb565Format, nullptr, false, nullptr);
  EXPECT_DOUBLE_EQ(screen.Fit().Scale, 0.5);
  EXPECT_GT(ShownAt(screen, 1, 1).r, 200);
  EXPECT_GT(ShownAt(screen, 318, 238).g, 200);
  EXPECT_GT(ShownAt(screen, 160, 120).b, 200);

  struct TCase {
    TPoint Window, Game;
  };
  // The last window pixel (319) stands for the game's edge at 639, not 638 under its centre.
  for (const TCase& c : {TCase{{319, 239}, {639, 479}}, TCase{{318, 238}, {636, 476}}, TCase{{0, 0}, {0, 0}},
                         TCase{{160, 120}, {320, 240}}, TCase{{320, -1}, {640, -2}}}) {
    const TPoint got = WindowPointToGame(Window, c.Window);
    EXPECT_EQ(got.X, c.Game.X) << c.Window.X;
    EXPECT_EQ(got.Y, c.Game.Y) << c.Window.Y;
  }
}

// At a whole factor every game pixel has window pixels of its own, the same for each of them.
TEST_P(SdlPresentation, WholeFactorScreensMapEveryPixelOfAGamePixelToIt) {
  SDL_SetWindowSize(Window, 1280, 960);
  TSdlPresenter& screen = Make(false);
  ASSERT_TRUE(screen.SetDisplayMode(640, 480, Rgb565Format));
  std::vector<std::uint16_t> frame(std::size_t{640} * 480, 0);
  screen.Present(frame.data(), 640 * 2, 640, 480, Rgb565Format, nullptr, false, nullptr);
  EXPECT_EQ(screen.Fit().Scale, 2);
  for (const auto& [window, game] : {std::pair{TPoint{1278, 958}, TPoint{639, 479}}, std::pair{TPoint{1279, 959}, TPoint{639, 479}},
                                     std::pair{TPoint{0, 0}, TPoint{0, 0}}, std::pair{TPoint{641, 481}, TPoint{320, 240}}}) {
    const TPoint got = WindowPointToGame(Window, window);
    EXPECT_EQ(got.X, game.X);
    EXPECT_EQ(got.Y, game.Y);
  }
}

// Every game pixel shows as SDL converts it, on factor x factor window pixels of its own, the
// margins rounded as SDL's logical size had them; the bars are black.
TEST_F(SdlWindow, TheWindowSurfaceShowsEachGamePixelAsSdlConvertsIt) {
  SDL_SetWindowSize(Window, 1302, 965);
  std::vector<std::uint16_t> frame(std::size_t{640} * 480);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint16_t>(i * 7);
  std::vector<std::uint32_t> converted(frame.size());
  ASSERT_EQ(SDL_ConvertPixels(640, 480, SDL_PIXELFORMAT_RGB565, frame.data(), 640 * 2, SDL_PIXELFORMAT_ARGB8888,
                              converted.data(), 640 * 4),
            0);

  TSdlPresenter& screen = Make(false, TPresentPath::WindowSurface);
  ASSERT_TRUE(screen.SetDisplayMode(640, 480, Rgb565Format));
  screen.Present(frame.data(), 640 * 2, 640, 480, Rgb565Format, nullptr, false, nullptr);
  EXPECT_EQ(screen.Fit().Area, (TRect{10, 2, 1290, 962}));
  const std::vector<std::uint32_t> shown = Shown(screen, {0, 0, 1302, 965});
  std::size_t wrong = 0;
  for (int y = 0; y < 965; ++y)
    for (int x = 0; x < 1302; ++x) {
      const bool inside = x >= 10 && x < 1290 && y >= 2 && y < 962;
      const std::uint32_t expected =
          inside ? converted[static_cast<std::size_t>((y - 2) / 2) * 640 + static_cast<std::size_t>((x - 10) / 2)] & 0xFFFFFF : 0;
      if (shown[static_cast<std::size_t>(y) * 1302 + x] != expected && ++wrong <= 3) ADD_FAILURE() << "at " << x << "," << y;
    }
  EXPECT_EQ(wrong, 0u);
}

// Each frame format the device can give shows its colours.
TEST_P(SdlPresentation, EveryFrameFormatShows) {
  TSdlPresenter& screen = Make(false);
  struct TCase {
    const char* Why;
    TPixelFormat Format;
    std::uint32_t Pixel;
  };
  std::vector<TPaletteEntry> palette(PaletteSize);
  palette[7] = {10, 200, 30, 0};
  for (const TCase& c : {TCase{"5-6-5", Rgb565Format, 0x07E0}, TCase{"5-5-5", Rgb555Format, 0x03E0},
                         TCase{"24-bit", Rgb888Format, 0x00FF00}, TCase{"32-bit", Xrgb8888Format, 0x00FF00},
                         TCase{"8-bit", Palette8Format, 7}}) {
    SCOPED_TRACE(c.Why);
    const int bytes = BytesPerPixelOf(c.Format);
    const std::int32_t pitch = (640 * bytes + 3) & ~3;
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(pitch) * 480);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) std::memcpy(frame.data() + std::ptrdiff_t{y} * pitch + std::ptrdiff_t{x} * bytes, &c.Pixel,
                    static_cast<std::size_t>(bytes));
    screen.Present(frame.data(), pitch, 640, 480, c.Format, IsPaletted(c.Format) ? palette.data() : nullptr, false,
                   nullptr);
    const SDL_Color shown = ShownAt(screen, 600, 400);
    EXPECT_GT(shown.g, 190);
    EXPECT_LT(shown.r + shown.b, 60);
  }
}

// Unchanged rows and columns are neither converted nor sent; what the window lost is drawn
// again whole.
TEST_F(SdlWindow, TheWindowSurfaceRedrawsOnlyWhatChangedUntilExposedOrResized) {
  SDL_SetWindowSize(Window, 1280, 960);
  TSdlPresenter& screen = Make(false, TPresentPath::WindowSurface);
  ASSERT_TRUE(screen.SetDisplayMode(640, 480, Rgb565Format));
  std::vector<std::uint16_t> frame(std::size_t{640} * 480, 0x001F);
  auto present = [&] { screen.Present(frame.data(), 640 * 2, 640, 480, Rgb565Format, nullptr, false, nullptr); };
  present();
  // Marks on the surface that only a redraw of their pixels would cover.
  auto scribble = [&](int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(Window);
    const SDL_Rect dot{x, y, 1, 1};
    SDL_FillRect(s, &dot, SDL_MapRGB(s->format, 255, 255, 255));
  };
  auto white = [&](int x, int y) { return ShownAt(screen, x, y).r == 255 && ShownAt(screen, x, y).g == 255; };
  scribble(20, 20);
  scribble(200, 600);
  scribble(10, 600);
  frame[std::size_t{300} * 640 + 5] = 0xF800;  // game pixel (5, 300): window (10..11, 600..601)
  present();
  EXPECT_TRUE(white(20, 20)) << "an unchanged row was drawn again";
  EXPECT_TRUE(white(200, 600)) << "unchanged columns of a changed row were drawn again";
  EXPECT_FALSE(white(10, 600)) << "the changed pixel was not drawn";
  EXPECT_GT(ShownAt(screen, 11, 601).r, 200);

  for (auto lose : {std::function<void()>([&] {
                      SDL_Event event{};
                      event.type = SDL_WINDOWEVENT;
                      event.window.event = SDL_WINDOWEVENT_EXPOSED;
                      event.window.windowID = SDL_GetWindowID(Window);
                      SDL_PushEvent(&event);
                    }),
                    std::function<void()>([&] { SDL_SetWindowSize(Window, 1300, 980); })}) {
    scribble(20, 20);
    lose();
    SDL_PumpEvents();
    present();
    EXPECT_FALSE(white(20, 20)) << "not drawn again whole";
    const TRect area = screen.Fit().Area;
    EXPECT_GT(ShownAt(screen, area.Left + 11, area.Top + 601).r, 200);
    if (area.Left > 0) {
      EXPECT_EQ(ShownAt(screen, area.Left - 1, area.Top).b, 0) << "the bar";
    }
  }
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// A frame names where it differs from the one before; when the one before never reached the
// window (a format it cannot show), that is not where the window differs, and all is drawn.
TEST_F(SdlWindow, TheWindowSurfaceDrawsWhatTheFrameNamesAndAllAfterAFrameItCouldNotDraw) {
  SDL_SetWindowSize(Window, 1280, 960);
  TSdlPresenter& screen = Make(false, TPresentPath::WindowSurface);
  ASSERT_TRUE(screen.SetDisplayMode(640, 480, Rgb565Format));
  std::vector<std::uint16_t> frame(std::size_t{640} * 480, 0x001F);
  const auto present = [&](const TPixelFormat& format, const std::vector<TRect>& changed) {
    screen.Present(frame.data(), 640 * 2, 640, 480, format, nullptr, false, &changed);
  };
  present(Rgb565Format, {});
  frame[std::size_t{300} * 640 + 5] = 0xF800;  // game pixel (5, 300): window (10..11, 600..601)
  present(Rgb565Format, {{5, 300, 6, 301}});
  EXPECT_GT(ShownAt(screen, 11, 601).r, 200) << "the named pixel";
  frame[std::size_t{300} * 640 + 5] = 0x07E0;
  present(RgbFormat(32, 0x1, 0x2, 0x4), {{5, 300, 6, 301}});  // no such format: not drawn
  present(Rgb565Format, {});
  EXPECT_GT(ShownAt(screen, 11, 601).g, 200) << "what changed before the frame that was not drawn";
}

// The dummy driver has no OpenGL: the window surface, said so once in a line users can quote.
TEST_F(SdlWindow, ThePathFollowsTheEvidenceOrTheUsersChoiceAndIsAnnounced) {
  {
    // No path is passed, so the presenter decides for itself. The block ends its life before
    // another presenter is made on the same window.
    TSdlPresenter screen(Window, false);
    EXPECT_EQ(screen.Path(), TPresentPath::WindowSurface);
    EXPECT_EQ(screen.Announcement(),
              "velmora: presenting through window surface at 640x480, scale 1 (no OpenGL on the dummy video driver)");
  }
  // SDL's own setting overrides the choice: "1" asks for the renderer even though it is a software
  // one here. The announcement names the setting as its reason.
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "1", 1);
  {
    TSdlPresenter screen(Window, false);
    EXPECT_EQ(screen.Path(), TPresentPath::Renderer);
    EXPECT_EQ(screen.Announcement(),
              "velmora: presenting through software at 640x480, scale 1 (SDL_FRAMEBUFFER_ACCELERATION=1)");
  }
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "false", 1);
  EXPECT_EQ(TSdlPresenter(Window, false).Path(), TPresentPath::WindowSurface);
  // The environment belongs to the whole process, so the setting is removed before it can steer
  // the presenters made later.
  unsetenv("SDL_FRAMEBUFFER_ACCELERATION");

  // The tighter side decides the scale: 320 / 640 = 0.5 but 200 / 480 = 0.4167, printed as 0.42.
  SDL_SetWindowSize(Window, 320, 200);
  TSdlPresenter small(Window, false);
  ASSERT_TRUE(small.SetDisplayMode(640, 480, Rgb565Format));
  EXPECT_EQ(small.Announcement(),
            "velmora: presenting through window surface at 320x200, scale 0.42 (no OpenGL on the dummy video driver)");
}

// The match cannot rest on the word LLVM: llvmpipe rasterises on the processor, while the AMD
// entry names LLVM 15.0.6 and is a real graphics card. Upper and lower case both occur, and an
// empty name counts as not software.
TEST(PresentPath, SoftwareRasterizersAreKnownByName) {
  struct TCase {
    const char* Name;
    bool Software;
  };
  for (const TCase& c : {TCase{"llvmpipe (LLVM 15.0.6, 256 bits)", true}, TCase{"softpipe", true},
                         TCase{"Software Rasterizer", true}, TCase{"SwiftShader Device (Subzero)", true},
                         TCase{"software", true}, TCase{"GDI Generic", true},
                         TCase{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                         TCase{"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
                         TCase{"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
                         TCase{"virgl (Mesa Intel(R) Xe Graphics)", false}, TCase{"opengl", false}, TCase{"", false}})
    EXPECT_EQ(IsSoftwareRendererName(c.Name), c.Software) << c.Name;
}

// Runs each parameterised test once for each path. The last argument names the instances after the
// path, so a failure tells which one broke; gtest needs these names to be unique.
INSTANTIATE_TEST_SUITE_P(BothPaths, SdlPresentation,
                         testing::Values(TPresentPath::WindowSurface, TPresentPath::Renderer),
                         [](const testing::TestParamInfo<TPresentPath>& info) {
                           return info.param == TPresentPath::WindowSurface ? "WindowSurface" : "Renderer";
                         });

}  // namespace
