#pragma once
// Where the SDL presenter's frames go: straight into the window surface, or through an SDL
// renderer (OpenGL where the driver is real hardware). The presenter owns one of them.
#include <cstdint>
#include <string>
#include <vector>

#include "display/PixelFormat.h"
#include "platform/ScreenFit.h"

struct TFrame {
  const std::uint8_t* Pixels = nullptr;
  std::int32_t Pitch = 0;
  std::uint32_t Width = 0, Height = 0;
  TPixelFormat Format;
  const TPaletteEntry* Palette = nullptr;  // 8-bit frames: the 256 entries, or none for a 3-3-2 ramp
  // Where it may differ from the frame before, or nullptr: anywhere.
  const std::vector<TRect>* Changed = nullptr;
  // Likely the frame before moved by this many pixels right and down (a scrolled view); only
  // a hint, what it says is checked.
  TPoint Moved;
};

class TFrameOutput {
public:
  virtual ~TFrameOutput() = default;
  // The path's name in the start-up line.
  virtual std::string Name() const = 0;
  // The window's pixels it draws on; false when not known.
  virtual bool OutputSize(std::int32_t& width, std::int32_t& height) = 0;
  // Draws the frame into the fit's area, black around it; nothing is shown before Show.
  virtual void Draw(const TFrame& frame, const TScreenFit& fit) = 0;
  virtual void Show() = 0;
  // What was drawn is gone (resized, exposed, restored, device reset): draw everything next time.
  virtual void Invalidate() = 0;
};
