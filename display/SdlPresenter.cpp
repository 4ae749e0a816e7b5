#include "display/SdlPresenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <utility>

#include "display/RendererOutput.h"
#include "display/SurfaceOutput.h"
#include "platform/ScreenWatch.h"
#include "platform/Texts.h"

namespace {

constexpr auto TimerInterval = std::chrono::microseconds(16667);  // 60 Hz when the display gives no vsync
// Refresh intervals a present that waits for the vertical blank can take (30 to 150 Hz).
constexpr auto FastestRefresh = std::chrono::microseconds(6600);
constexpr auto SlowestRefresh = std::chrono::microseconds(34000);
// Few enough that the probe stays a small part of the start-up.
constexpr int VsyncProbeFrames = 3;

TPixelFormat FromSdl(std::uint32_t sdlFormat) {
  int bpp = 0;
  std::uint32_t r = 0, g = 0, b = 0, a = 0;
  if (SDL_PixelFormatEnumToMasks(sdlFormat, &bpp, &r, &g, &b, &a) == SDL_FALSE) return Xrgb8888Format;
  const std::uint32_t bits = SDL_BYTESPERPIXEL(sdlFormat) * 8;
  if (SDL_ISPIXELFORMAT_INDEXED(sdlFormat)) return bits == 8 ? Palette8Format : Xrgb8888Format;
  TPixelFormat format = RgbFormat(bits, r, g, b);
  return IsSupportedFormat(format) ? format : Xrgb8888Format;
}

// Whole factors as they are, others to two places without trailing zeros: "2", "0.5", "0.42".
std::string ScaleText(double scale) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", scale);
  std::string shown = text;
  while (shown.back() == '0') shown.pop_back();
  if (shown.back() == '.') shown.pop_back();
  return shown;
}

}  // namespace

TSdlPresenter::TSdlPresenter(SDL_Window* window, bool fullScreen, TPresentPath path, TPoint picture)
    : Window(window), FullScreen(fullScreen), Picture(picture) {
  if (window == nullptr) throw std::runtime_error(Text("no window to present in"));
  MakeOutput(path);
  PublishScreenFit(Window, &Placement);
  SDL_AddEventWatch(&TSdlPresenter::WatchEvents, this);
}

TSdlPresenter::~TSdlPresenter() {
  SDL_DelEventWatch(&TSdlPresenter::WatchEvents, this);
  if (WindowWasFullScreen) RestoreDisplayMode();
  PublishScreenFit(Window, nullptr);
}

// The user's choice first, then what can be told without loading OpenGL, then the name of what
// OpenGL turned out to be.
void TSdlPresenter::MakeOutput(TPresentPath path) {
  if (path == TPresentPath::Choose) path = ChosenByUser(Why);
  if (path == TPresentPath::Choose) {
    Why = SoftwareGlBeforehand(Window);
    if (!Why.empty()) path = TPresentPath::WindowSurface;
  }
  if (path != TPresentPath::WindowSurface) {
    auto renderer = std::make_unique<TRendererOutput>(Window);
    const std::string gl = renderer->GlRendererName();
    const std::string name = gl.empty() ? renderer->Name() : gl;
    if (path == TPresentPath::Choose && IsSoftwareRendererName(name)) {
      Why = name;
    } else {
      if (Why.empty()) Why = name;
      Renderers = renderer.get();
      Output = std::move(renderer);
      MeasureVsync();
      return;
    }
  }
  Output = std::make_unique<TSurfaceOutput>(Window);
#if defined(__EMSCRIPTEN__)
  // The page shows the canvas at its next frame, which every present there waits for.
  RealVsync = true;
#endif
}

SDL_Renderer* TSdlPresenter::Renderer() const { return Renderers != nullptr ? Renderers->Renderer() : nullptr; }

int TSdlPresenter::WatchEvents(void* self, SDL_Event* event) {
  auto* presenter = static_cast<TSdlPresenter*>(self);
  if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET) {
    presenter->DeviceLost = true;
    presenter->Output->Invalidate();
  }
  if (event->type != SDL_WINDOWEVENT || event->window.windowID != SDL_GetWindowID(presenter->Window)) return 1;
  switch (event->window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // The pointer is mapped through the new fit from now on, as the next frame is drawn.
      presenter->Placement =
          FitScreen(event->window.data1, event->window.data2, presenter->Placement.GameWidth, presenter->Placement.GameHeight);
      [[fallthrough]];
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: presenter->Output->Invalidate(); break;
    default: break;
  }
  // A full-screen display that is switched away from gives its surfaces up, as an exclusive
  // mode does: the game restores them and reloads its pictures when it is back.
  if (presenter->FullScreen &&
      (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST || event->window.event == SDL_WINDOWEVENT_MINIMIZED))
    presenter->DeviceLost = true;
  return 1;
}

// Many virtual displays claim vsync and still return at once: time a few black frames.
void TSdlPresenter::MeasureVsync() {
  SDL_Renderer* render = Renderer();
  SDL_SetRenderDrawColor(render, 0, 0, 0, 255);
  SDL_RenderClear(render);
  SDL_RenderPresent(render);
  const auto start = TClock::now();
  for (int i = 0; i < VsyncProbeFrames; ++i) {
    SDL_RenderClear(render);
    SDL_RenderPresent(render);
  }
  const auto each = (TClock::now() - start) / VsyncProbeFrames;
  // A slow present is not a vsync: the interval must also look like a refresh rate.
  RealVsync = each >= FastestRefresh && each <= SlowestRefresh;
  SDL_DisplayMode mode;
  if (RealVsync && SDL_GetWindowDisplayMode(Window, &mode) == 0 && mode.refresh_rate > 0) {
    const auto expected = std::chrono::microseconds(1000000 / mode.refresh_rate);
    RealVsync = each > expected * 3 / 4 && each < expected * 5 / 4;
  }
  RefreshInterval = RealVsync ? each : TClock::duration(TimerInterval);
}

TPixelFormat TSdlPresenter::DesktopFormat() const {
  SDL_DisplayMode mode;
  const int display = std::max(SDL_GetWindowDisplayIndex(Window), 0);
  if (SDL_GetDesktopDisplayMode(display, &mode) != 0) return Xrgb8888Format;
  return FromSdl(mode.format);
}

// As the screen is now: SDL's desktop mode keeps the size it had when SDL started.
std::uint32_t TSdlPresenter::DesktopWidth() const {
  const TPoint size = ScreenSizeNow(Window);
  return size.X > 0 ? static_cast<std::uint32_t>(size.X) : 1024;
}

std::uint32_t TSdlPresenter::DesktopHeight() const {
  const TPoint size = ScreenSizeNow(Window);
  return size.Y > 0 ? static_cast<std::uint32_t>(size.Y) : 768;
}

bool TSdlPresenter::SetDisplayMode(std::uint32_t width, std::uint32_t height, const TPixelFormat&) {
  if (FullScreen) {
    // The monitor keeps its mode: a desktop-sized window shows the display scaled.
    if (SDL_SetWindowFullscreen(Window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
    WindowWasFullScreen = true;
    // No window manager takes the request on a bare X server: the window covers the screen itself.
    if (!ScreenHasWindowManager(Window)) CoverScreen(Window);
    SDL_SetWindowGrab(Window, SDL_TRUE);
  }
  Refit(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
  Output->Invalidate();
  return true;
}

// The window reaches its full-screen size some frames after the mode is set: fitted afresh.
void TSdlPresenter::Refit(std::int32_t gameWidth, std::int32_t gameHeight) {
  std::int32_t width = 0, height = 0;
  if (Output->OutputSize(width, height)) Placement = FitScreen(width, height, gameWidth, gameHeight);
}

void TSdlPresenter::RestoreDisplayMode() {
  if (WindowWasFullScreen) {
    SDL_SetWindowGrab(Window, SDL_FALSE);
    SDL_SetWindowFullscreen(Window, 0);
    WindowWasFullScreen = false;
  }
  Placement = TScreenFit{};
  Output->Invalidate();
}

TRect TSdlPresenter::ClientArea() const {
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(Window, &x, &y);
  // A window of any size shows the game's picture scaled: to the game it is the picture's size.
  if (!FullScreen) return TRect{x, y, x + Picture.X, y + Picture.Y};
  SDL_GetWindowSize(Window, &w, &h);
  return TRect{x, y, x + w, y + h};
}

std::string TSdlPresenter::Announcement() const {
  // Full screen, the window is on its way to the desktop's size: say what it will show there.
  std::int32_t width = 0, height = 0;
  if (WindowWasFullScreen) {
    width = static_cast<std::int32_t>(DesktopWidth());
    height = static_cast<std::int32_t>(DesktopHeight());
  } else {
    SDL_GetWindowSize(Window, &width, &height);
  }
  const TScreenFit fit = FitScreen(width, height, Placement.GameWidth, Placement.GameHeight);
  const std::string w = std::to_string(width), h = std::to_string(height), scale = ScaleText(fit.Scale);
  return "velmora: " + (Why.empty() ? Text("presenting through %s at %ux%u, scale %s", {Output->Name(), w, h, scale})
                                    : Text("presenting through %s at %ux%u, scale %s (%s)", {Output->Name(), w, h, scale, Why}));
}

void TSdlPresenter::Present(const void* pixels, std::int32_t pitch, std::uint32_t width, std::uint32_t height,
                            const TPixelFormat& format, const TPaletteEntry* palette, bool waitForVerticalBlank,
                            const std::vector<TRect>* changed) {
  Refit(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
  if (!Announced) {
    Announced = true;
    std::string line = Announcement();
    if (line != LastAnnouncement) std::fprintf(stderr, "%s\n", line.c_str());
    LastAnnouncement = std::move(line);
  }
  Output->Draw(
      TFrame{static_cast<const std::uint8_t*>(pixels), pitch, width, height, format, palette, changed, Moved},
      Placement);
  Moved = {};
  if (waitForVerticalBlank && !RealVsync) WaitForTimerTick();
  Output->Show();
  PresentedSinceWait = true;
}

void TSdlPresenter::WaitVerticalBlank() {
  // With real vsync the next present blocks until the blank; waiting here too would halve the rate.
  if (RealVsync && PresentedSinceWait) {
    PresentedSinceWait = false;
    return;
  }
  PresentedSinceWait = false;
  WaitForTimerTick();
}

void TSdlPresenter::WaitForTimerTick() {
  const auto now = TClock::now();
  if (NextTick <= now - RefreshInterval || NextTick > now + 2 * RefreshInterval) {
    // First wait, or fell behind by more than a frame: start the ticks from now.
    NextTick = now + RefreshInterval;
  }
  std::this_thread::sleep_until(NextTick);
  NextTick += RefreshInterval;
}

bool TSdlPresenter::TakeDeviceLost() { return DeviceLost.exchange(false); }

// A window manager fits a full-screen window to the new screen itself, and the size it gives
// arrives as the window's own change; on a bare X server nobody does but the game.
void TSdlPresenter::ScreenChanged() {
  if (WindowWasFullScreen && !ScreenHasWindowManager(Window)) CoverScreen(Window);
  Output->Invalidate();
  Announced = false;
}
