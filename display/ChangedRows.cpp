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
  const std::size_t bytes = std::max(BytesPerPixelOf(format), 1);
  for (std::int32_t y = 0; y < rows; ++y) {
    const std::uint8_t* row = pixels + std::ptrdiff_t{y} * pitch;
    std::uint8_t* last = Last.data() + rowBytes * static_cast<std::size_t>(y);
    std::size_t left = 0, right = rowBytes;
    if (!all) {
      if (std::memcmp(row, last, rowBytes) == 0) continue;
      while (row[left] == last[left]) ++left;
      while (row[right - 1] == last[right - 1]) --right;
    }
    std::memcpy(last + left, row + left, right - left);
    const auto first = static_cast<std::int32_t>(left / bytes), end = static_cast<std::int32_t>((right + bytes - 1) / bytes);
    if (!runs.empty() && y - runs.back().End < joinGap) {
      TRowRun& run = runs.back();
      run.End = y + 1;
      run.Left = std::min(run.Left, first);
      run.Right = std::max(run.Right, end);
    } else {
      runs.push_back({y, y + 1, first, end});
    }
  }
  return runs;
}

TRowRun Span(const std::vector<TRowRun>& runs) {
  if (runs.empty()) return {};
  TRowRun span{runs.front().First, runs.back().End, runs.front().Left, runs.front().Right};
  for (const TRowRun& run : runs) {
    span.Left = std::min(span.Left, run.Left);
    span.Right = std::max(span.Right, run.Right);
  }
  return span;
}
