#pragma once
// The back end that shows the primary surface. TSdlPresenter is the real one; a device made
// without one uses TMemoryPresenter (everything in memory, for tests and tools).
#include <cstdint>
#include <vector>

#include "display/PixelFormat.h"
#include "platform/Types.h"

class TPresenter {
public:
  virtual ~TPresenter() = default;

  // Format and size of the desktop: what a window's primary surface gets.
  virtual TPixelFormat DesktopFormat() const = 0;
  virtual std::uint32_t DesktopWidth() const = 0;
  virtual std::uint32_t DesktopHeight() const = 0;
  // Pixel layout of a full-screen mode of this depth (16 bits: 5-6-5 unless the back end says otherwise).
  virtual TPixelFormat ModeFormat(std::uint32_t bitsPerPixel) const;

  // Full screen: the game's display from now on is width x height (scaled to the screen).
  virtual bool SetDisplayMode(std::uint32_t width, std::uint32_t height, const TPixelFormat& format) = 0;
  // Back to the desktop (window mode).
  virtual void RestoreDisplayMode() = 0;
  // Window mode: where the window's client area lies, in screen coordinates.
  virtual TRect ClientArea() const = 0;

  // Shows a frame. palette is the 256 entries for 8-bit pixels, else nullptr. changed, when
  // given, holds every place where the frame may differ from the one shown before; elsewhere
  // its pixels are those.
  // waitForVerticalBlank paces the call to the display's refresh (or to a 60 Hz timer).
  virtual void Present(const void* pixels, std::int32_t pitch, std::uint32_t width, std::uint32_t height,
                       const TPixelFormat& format, const TPaletteEntry* palette, bool waitForVerticalBlank,
                       const std::vector<TRect>* changed) = 0;
  // The next frame is likely the one shown last moved by `by` pixels right and down (the view
  // scrolled): a hint, which the presenter may use to move what the screen shows instead of
  // sending it again, checking what the frame really holds.
  virtual void HintMoved(TPoint /*by*/) {}
  // Returns at the start of the next vertical blank (or 60 Hz timer tick).
  virtual void WaitVerticalBlank() = 0;
  // True once after the back end lost its textures or device; the device then loses every surface.
  virtual bool TakeDeviceLost() = 0;
  // The screen under the display changed (its size, its depth, a monitor came or went): the
  // next frame is fitted to it afresh and drawn whole.
  virtual void ScreenChanged() {}
};
