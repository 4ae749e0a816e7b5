#include "display/SdlPresenter.h"

#include <SDL.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>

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

}  // namespace

TSdlPresenter::TSdlPresenter(SDL_Window* window, bool fullScreen) : Window(window), FullScreen(fullScreen) {
  if (window == nullptr) throw std::runtime_error("no window to present in");
  Render = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (Render == nullptr) Render = SDL_CreateRenderer(window, -1, 0);
  if (Render == nullptr) throw std::runtime_error(std::string("cannot create a renderer: ") + SDL_GetError());
  SDL_AddEventWatch(&TSdlPresenter::WatchEvents, this);
  MeasureVsync();
}

TSdlPresenter::~TSdlPresenter() {
  SDL_DelEventWatch(&TSdlPresenter::WatchEvents, this);
  if (WindowWasFullScreen) RestoreDisplayMode();
  if (Texture != nullptr) SDL_DestroyTexture(Texture);
  SDL_DestroyRenderer(Render);
}

int TSdlPresenter::WatchEvents(void* self, SDL_Event* event) {
  auto* presenter = static_cast<TSdlPresenter*>(self);
  if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET) {
    presenter->DeviceLost = true;
    presenter->TextureLost = true;
  }
  // A full-screen display that is switched away from gives its surfaces up, as an exclusive
  // mode does: the game restores them and reloads its pictures when it is back.
  if (presenter->FullScreen && event->type == SDL_WINDOWEVENT &&
      event->window.windowID == SDL_GetWindowID(presenter->Window) &&
      (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST || event->window.event == SDL_WINDOWEVENT_MINIMIZED))
    presenter->DeviceLost = true;
  return 1;
}

// Many virtual displays claim vsync and still return at once: time a few black frames.
void TSdlPresenter::MeasureVsync() {
  SDL_SetRenderDrawColor(Render, 0, 0, 0, 255);
  SDL_RenderClear(Render);
  SDL_RenderPresent(Render);
  const auto start = TClock::now();
  for (int i = 0; i < VsyncProbeFrames; ++i) {
    SDL_RenderClear(Render);
    SDL_RenderPresent(Render);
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

std::uint32_t TSdlPresenter::DesktopWidth() const {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(std::max(SDL_GetWindowDisplayIndex(Window), 0), &mode) != 0) return 1024;
  return static_cast<std::uint32_t>(mode.w);
}

std::uint32_t TSdlPresenter::DesktopHeight() const {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(std::max(SDL_GetWindowDisplayIndex(Window), 0), &mode) != 0) return 768;
  return static_cast<std::uint32_t>(mode.h);
}

bool TSdlPresenter::SetDisplayMode(std::uint32_t width, std::uint32_t height, const TPixelFormat&) {
  if (FullScreen) {
    // The monitor keeps its mode: a desktop-sized window shows the display scaled.
    if (SDL_SetWindowFullscreen(Window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
    WindowWasFullScreen = true;
    SDL_SetWindowGrab(Window, SDL_TRUE);
  }
  SDL_RenderSetLogicalSize(Render, static_cast<int>(width), static_cast<int>(height));
  FitScale();
  return true;
}

// Whole factors keep the pixels crisp, but SDL never goes below a factor of 1 with them: on a
// screen smaller than the game that would show a centre crop with unreachable edges. There the
// picture is scaled down to fit instead, keeping its aspect.
void TSdlPresenter::FitScale() {
  int logicalWidth = 0, logicalHeight = 0, outputWidth = 0, outputHeight = 0;
  SDL_RenderGetLogicalSize(Render, &logicalWidth, &logicalHeight);
  if (logicalWidth == 0 || SDL_GetRendererOutputSize(Render, &outputWidth, &outputHeight) != 0) return;
  const bool whole = outputWidth >= logicalWidth && outputHeight >= logicalHeight;
  if (SDL_RenderGetIntegerScale(Render) != (whole ? SDL_TRUE : SDL_FALSE))
    SDL_RenderSetIntegerScale(Render, whole ? SDL_TRUE : SDL_FALSE);
}

void TSdlPresenter::RestoreDisplayMode() {
  if (WindowWasFullScreen) {
    SDL_SetWindowGrab(Window, SDL_FALSE);
    SDL_SetWindowFullscreen(Window, 0);
    WindowWasFullScreen = false;
  }
  SDL_RenderSetLogicalSize(Render, 0, 0);
  SDL_RenderSetIntegerScale(Render, SDL_FALSE);
}

TRect TSdlPresenter::ClientArea() const {
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(Window, &x, &y);
  SDL_GetWindowSize(Window, &w, &h);
  return TRect{x, y, x + w, y + h};
}

bool TSdlPresenter::EnsureTexture(std::uint32_t width, std::uint32_t height, const TPixelFormat& format) {
  const std::uint32_t sdlFormat =
      IsPaletted(format) ? static_cast<std::uint32_t>(SDL_PIXELFORMAT_RGB888)
                         : SDL_MasksToPixelFormatEnum(static_cast<int>(format.RGBBitCount), format.RBitMask,
                                                      format.GBitMask, format.BBitMask, format.AlphaBitMask);
  if (sdlFormat == SDL_PIXELFORMAT_UNKNOWN) return false;
  if (Texture != nullptr && width == TextureWidth && height == TextureHeight && sdlFormat == TextureFormat)
    return true;
  if (Texture != nullptr) SDL_DestroyTexture(Texture);
  Texture = SDL_CreateTexture(Render, sdlFormat, SDL_TEXTUREACCESS_STREAMING, static_cast<int>(width),
                              static_cast<int>(height));
  if (Texture == nullptr) return false;
  SDL_SetTextureScaleMode(Texture, SDL_ScaleModeNearest);
  TextureWidth = width;
  TextureHeight = height;
  TextureFormat = sdlFormat;
  return true;
}

void TSdlPresenter::Present(const void* pixels, std::int32_t pitch, std::uint32_t width, std::uint32_t height,
                            const TPixelFormat& format, const TPaletteEntry* palette, bool waitForVerticalBlank) {
  if (TextureLost.exchange(false) && Texture != nullptr) {
    SDL_DestroyTexture(Texture);
    Texture = nullptr;
  }
  if (EnsureTexture(width, height, format)) {
    if (IsPaletted(format)) {
      // No paletted streaming textures: expand through the palette (3-3-2 without one).
      Converted.resize(std::size_t{width} * height * 4);
      for (std::uint32_t y = 0; y < height; ++y) {
        const auto* in = static_cast<const std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(pitch) * y;
        std::uint8_t* out = Converted.data() + std::size_t{width} * 4 * y;
        for (std::size_t x = 0; x < width; ++x) {
          const std::uint8_t i = in[x];
          TPaletteEntry e{static_cast<std::uint8_t>(i & 0xE0), static_cast<std::uint8_t>((i << 3) & 0xE0),
                          static_cast<std::uint8_t>((i << 6) & 0xC0), 0};
          if (palette != nullptr) e = palette[i];
          out[4 * x] = e.Blue;
          out[4 * x + 1] = e.Green;
          out[4 * x + 2] = e.Red;
          out[4 * x + 3] = 0xFF;
        }
      }
      SDL_UpdateTexture(Texture, nullptr, Converted.data(), static_cast<int>(width * 4));
    } else {
      SDL_UpdateTexture(Texture, nullptr, pixels, pitch);
    }
  }
  // The window reaches its full-screen size some frames after the mode is set.
  FitScale();
  SDL_SetRenderDrawColor(Render, 0, 0, 0, 255);
  SDL_RenderClear(Render);
  if (Texture != nullptr) SDL_RenderCopy(Render, Texture, nullptr, nullptr);
  if (waitForVerticalBlank && !RealVsync) WaitForTimerTick();
  SDL_RenderPresent(Render);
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
