#pragma once
// SDL2 back end: a renderer and a streaming texture on the platform's window.
// Full screen is a borderless desktop-sized window showing the display scaled by the largest
// whole factor, centred with black bars; the mouse is confined to it.
#include <atomic>
#include <chrono>
#include <vector>

#include "display/Presenter.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

class TSdlPresenter : public TPresenter {
public:
  // The window stays the caller's; it must outlive the presenter. Throws std::runtime_error
  // when no renderer can be created.
  TSdlPresenter(SDL_Window* window, bool fullScreen);
  ~TSdlPresenter() override;
  TSdlPresenter(const TSdlPresenter&) = delete;
  TSdlPresenter& operator=(const TSdlPresenter&) = delete;

  TPixelFormat DesktopFormat() const override;
  std::uint32_t DesktopWidth() const override;
  std::uint32_t DesktopHeight() const override;
  bool SetDisplayMode(std::uint32_t width, std::uint32_t height, const TPixelFormat& format) override;
  void RestoreDisplayMode() override;
  TRect ClientArea() const override;
  void Present(const void* pixels, std::int32_t pitch, std::uint32_t width, std::uint32_t height,
               const TPixelFormat& format, const TPaletteEntry* palette, bool waitForVerticalBlank) override;
  void WaitVerticalBlank() override;
  bool TakeDeviceLost() override;

  // Whether presenting really blocks on the display's refresh (measured, not as claimed).
  bool HasRealVsync() const { return RealVsync; }
  SDL_Renderer* Renderer() const { return Render; }

private:
  using TClock = std::chrono::steady_clock;
  static int WatchEvents(void* self, SDL_Event* event);
  void MeasureVsync();
  void FitScale();
  void WaitForTimerTick();
  bool EnsureTexture(std::uint32_t width, std::uint32_t height, const TPixelFormat& format);

  SDL_Window* Window;
  bool FullScreen;
  SDL_Renderer* Render = nullptr;
  SDL_Texture* Texture = nullptr;
  std::uint32_t TextureWidth = 0, TextureHeight = 0;
  std::uint32_t TextureFormat = 0;
  std::vector<std::uint8_t> Converted;  // 8-bit frames expanded through the palette
  bool RealVsync = false;
  bool PresentedSinceWait = false;
  TClock::duration RefreshInterval = std::chrono::microseconds(16667);
  TClock::time_point NextTick{};
  std::atomic<bool> DeviceLost{false};   // for the device: lose every surface
  std::atomic<bool> TextureLost{false};  // for us: the texture must be made again
  bool WindowWasFullScreen = false;
};
