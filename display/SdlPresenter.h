#pragma once
// SDL2 back end on the platform's window. Frames go straight into the window surface where
// OpenGL would be software, else through an SDL renderer (see PresentPath.h). Full screen is a
// borderless desktop-sized window showing the display scaled by the largest whole factor,
// centred with black bars (see platform/ScreenFit.h); the mouse is confined to it.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "display/FrameOutput.h"
#include "display/PresentPath.h"
#include "display/Presenter.h"
#include "platform/ScreenFit.h"
#include "platform/Settings.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;
class TRendererOutput;

class TSdlPresenter : public TPresenter {
public:
  // The window stays the caller's; it must outlive the presenter. Throws std::runtime_error
  // when the window can be shown neither way. In a window, `picture` is the size the game draws
  // its window's client area at; the window shows it scaled to its own size.
  TSdlPresenter(SDL_Window* window, bool fullScreen, TPresentPath path = TPresentPath::Choose,
                TPoint picture = {BuiltScreenWidth, BuiltScreenHeight});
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
               const TPixelFormat& format, const TPaletteEntry* palette, bool waitForVerticalBlank,
               const std::vector<TRect>* changed) override;
  void HintMoved(TPoint by) override { Moved = by; }
  void WaitVerticalBlank() override;
  bool TakeDeviceLost() override;
  void ScreenChanged() override;

  // Whether presenting really blocks on the display's refresh (measured, not as claimed).
  bool HasRealVsync() const { return RealVsync; }
  // The renderer on that path, else nullptr.
  SDL_Renderer* Renderer() const;
  TPresentPath Path() const { return Renderers != nullptr ? TPresentPath::Renderer : TPresentPath::WindowSurface; }
  // Where the picture lies in the window (also what the pointer is mapped through).
  const TScreenFit& Fit() const { return Placement; }
  // The start-up line: "velmora: presenting through <path> at <W>x<H>, scale <n> (<why>)",
  // said again when a change of the screen changed it.
  std::string Announcement() const;

private:
  using TClock = std::chrono::steady_clock;
  static int WatchEvents(void* self, SDL_Event* event);
  void MakeOutput(TPresentPath path);
  void MeasureVsync();
  void Refit(std::int32_t gameWidth, std::int32_t gameHeight);
  void WaitForTimerTick();

  SDL_Window* Window;
  bool FullScreen;
  TPoint Picture;
  std::unique_ptr<TFrameOutput> Output;
  TRendererOutput* Renderers = nullptr;  // Output, when it is the renderer
  std::string Why;                       // the evidence the path was taken on
  TScreenFit Placement;
  TPoint Moved;  // the hint for the next frame
  bool Announced = false;
  std::string LastAnnouncement;
  bool RealVsync = false;
  bool PresentedSinceWait = false;
  TClock::duration RefreshInterval = std::chrono::microseconds(16667);
  TClock::time_point NextTick{};
  std::atomic<bool> DeviceLost{false};  // for the device: lose every surface
  bool WindowWasFullScreen = false;
};
