#include "display/ChangedRows.h"

#include <algorithm>
#include <cstring>

std::vector<TRowRun> TChangedRows::Compare(const std::uint8_t* pixels, std::int32_t pitch, std::uint32_t width,
                                           std::uint32_t height, const TPixelFormat& format,
                                           const TPaletteEntry* palette, std::int32_t joinGap) {
  const std::size_t rowBytes = std::size_t{width} * static_cast<std::size_t>(BytesPerPixelOf(format));
  const bool paletted = IsPaletted(format);
  bool all = !Known || width != Width || height != Height || !(format == Format);
  if (paletted) {
    // No palette shows a fixed ramp: remember that as an empty palette.
    const std::vector<TPaletteEntry> now =
        palette != nullptr ? std::vector<TPaletteEntry>(palette, palette + PaletteSize) : std::vector<TPaletteEntry>{};
    if (now != LastPalette) all = true;
    LastPalette = now;
  }
  Last.resize(rowBytes * height);
  Width = width;
  Height = height;
  Format = format;
  Known = true;

  std::vector<TRowRun> runs;
  const auto rows = static_cast<std::int32_t>(height);
  for (std::int32_t y = 0; y < rows; ++y) {
    const std::uint8_t* row = pixels + std::ptrdiff_t{y} * pitch;
    std::uint8_t* last = Last.data() + rowBytes * static_cast<std::size_t>(y);
    if (!all && std::memcmp(row, last, rowBytes) == 0) continue;
    std::memcpy(last, row, rowBytes);
    if (!runs.empty() && y - runs.back().End < joinGap)
      runs.back().End = y + 1;
    else
      runs.push_back({y, y + 1});
  }
  return runs;
}

TRowRun Span(const std::vector<TRowRun>& runs) {
  if (runs.empty()) return {};
  return {runs.front().First, runs.back().End};
}
