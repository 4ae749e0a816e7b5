/*
 * Keeps a packed copy of each presented frame in memory, with counters and flags a caller can read
 * afterwards. Pixels are copied unconverted and the palette is ignored, so an 8-bit frame is
 * stored as raw values.
 */
#include "display/MemoryPresenter.h"

#include <cstring>
#include <utility>

TMemoryPresenter::TMemoryPresenter(const TPixelFormat& desktopFormat, std::uint32_t desktopWidth,
                                   std::uint32_t desktopHeight)
    : Desktop(desktopFormat), Width(desktopWidth), Height(desktopHeight),
      Client{0, 0, static_cast<std::int32_t>(desktopWidth), static_cast<std::int32_t>(desktopHeight)} {}

TPixelFormat TMemoryPresenter::ModeFormat(std::uint32_t bitsPerPixel) const {
  if (bitsPerPixel == 16 && Rgb555Mode) return Rgb555Format;
  return TPresenter::ModeFormat(bitsPerPixel);
}

// Accepts any mode; the desktop's size and format stay as they were.
bool TMemoryPresenter::SetDisplayMode(std::uint32_t, std::uint32_t, const TPixelFormat&) {
  InDisplayMode = true;
  return true;
}

void TMemoryPresenter::RestoreDisplayMode() { InDisplayMode = false; }

void TMemoryPresenter::Present(const void* pixels, std::int32_t pitch, std::uint32_t width, std::uint32_t height,
                               const TPixelFormat& format, const TPaletteEntry*, bool waitForVerticalBlank,
                               const std::vector<TRect>* changed) {
  ++Presents;
  // Null means unknown and an empty list means no change; both leave Changed empty, so this flag
  // tells them apart.
  ChangedKnown = changed != nullptr;
  Changed = changed != nullptr ? *changed : std::vector<TRect>{};
  if (waitForVerticalBlank) ++VerticalBlanks;
  FrameWidth = width;
  FrameHeight = height;
  FrameFormat = format;
  // Three 16-bit pixels take 6 bytes: with pitch 8, row 1 is read at 8 and stored at 6.
  const std::size_t row = std::size_t{width} * static_cast<std::size_t>(BytesPerPixelOf(format));
  Frame.resize(row * height);
  const auto* source = static_cast<const std::uint8_t*>(pixels);
  for (std::uint32_t y = 0; y < height; ++y)
    std::memcpy(Frame.data() + row * y, source + static_cast<std::ptrdiff_t>(pitch) * y, row);
}

// Reading clears the flag, so a loss is reported once.
bool TMemoryPresenter::TakeDeviceLost() { return std::exchange(DeviceLost, false); }
