// Shared by the desktop's and the page's window surface.
#include <SDL.h>

#include "display/SurfaceOutput.h"

std::uint32_t SdlFormatOf(const TPixelFormat& f) {
  return SDL_MasksToPixelFormatEnum(static_cast<int>(f.RGBBitCount), f.RBitMask, f.GBitMask, f.BBitMask,
                                    f.AlphaBitMask);
}

// 8 and 16-bit frames go through a table; deeper ones SDL converts a run at a time.
bool TSurfaceOutput::PrepareTable(const TFrame& frame, std::uint32_t surfaceFormat) {
  if (IsPaletted(frame.Format)) {
    TableFrom = 0;
    return Table.BuildFromPalette(frame.Palette, surfaceFormat);
  }
  if (frame.Format.RGBBitCount != 16) return SdlFormatOf(frame.Format) != SDL_PIXELFORMAT_UNKNOWN;
  const std::uint32_t from = SdlFormatOf(frame.Format);
  if (from == TableFrom && surfaceFormat == TableTo && !Table.Empty()) return true;
  TableFrom = from;
  TableTo = surfaceFormat;
  return Table.BuildFrom16(from, surfaceFormat);
}
