#include "display/ChangedRows.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint64_t Load8(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Rows of a panned view share long unchanged stretches (the black of the unexplored map): those
// go by in blocks the compiler compares as vectors.
constexpr std::size_t Block = 32;

// Where two rows that differ first differ: a block, eight bytes, then a byte at a time.
std::size_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) {
  std::size_t at = 0;
  while (at + Block <= size && std::memcmp(a + at, b + at, Block) == 0) at += Block;
  while (at + 8 <= size && Load8(a + at) == Load8(b + at)) at += 8;
  while (a[at] == b[at]) ++at;
  return at;
}

// One past where they last differ, knowing they differ at first.
std::size_t EndOfDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t first, std::size_t size) {
  std::size_t end = size;
  while (end >= first + Block && std::memcmp(a + end - Block, b + end - Block, Block) == 0) end -= Block;
  while (end >= first + 8 && Load8(a + end - 8) == Load8(b + end - 8)) end -= 8;
  while (a[end - 1] == b[end - 1]) --end;
  return end;
}

}  // namespace

std::vector<TRowRun> TChangedRows::Compare(const std::uint8_t* pixels, std::int32_t pitch, std::uint32_t width,
                                           std::uint32_t height, const TPixelFormat& format,
                                           const TPaletteEntry* palette, const std::vector<TRect>* changed,
                                           std::int32_t joinGap) {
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
  const bool told = !all && changed != nullptr;
  if (told) {
    RowsToLook.assign(height, 0);
    for (const TRect& r : *changed) {
      const std::int32_t top = std::max(r.Top, 0), bottom = std::min(r.Bottom, rows);
      if (r.Left < r.Right && top < bottom) std::fill(RowsToLook.begin() + top, RowsToLook.begin() + bottom, 1);
    }
  }
  const std::size_t bytes = std::max(BytesPerPixelOf(format), 1);
  for (std::int32_t y = 0; y < rows; ++y) {
    const std::uint8_t* row = pixels + std::ptrdiff_t{y} * pitch;
    std::uint8_t* last = Last.data() + rowBytes * static_cast<std::size_t>(y);
    std::size_t left = 0, right = rowBytes;
    if (told && RowsToLook[static_cast<std::size_t>(y)] == 0) continue;
    if (!all) {
      if (std::memcmp(row, last, rowBytes) == 0) continue;
      left = FirstDifference(row, last, rowBytes);
      right = EndOfDifference(row, last, left, rowBytes);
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
