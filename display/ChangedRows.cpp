#include "display/ChangedRows.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

// Goes through memcpy because p can have any alignment.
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

// A row cut into at most 64 stretches of whole blocks, one bit each: enough to tell a change at
// one end of a row from one at the other.
std::size_t TileBytes(std::size_t rowBytes) {
  return std::max<std::size_t>(2 * Block, std::bit_ceil((rowBytes + 63) / 64));
}

// The stretches of a row that differ, knowing the bytes [first, end) hold every difference.
std::uint64_t DifferingTiles(const std::uint8_t* a, const std::uint8_t* b, std::size_t first, std::size_t end,
                             std::size_t tile) {
  const int shift = std::countr_zero(tile);
  const std::size_t firstTile = first >> shift, lastTile = (end - 1) >> shift;
  std::uint64_t mask = (std::uint64_t{1} << firstTile) | (std::uint64_t{1} << lastTile);
  for (std::size_t t = firstTile + 1; t < lastTile; ++t) {
    const std::uint8_t* x = a + t * tile;
    const std::uint8_t* y = b + t * tile;
    std::uint64_t differ = 0;
    for (std::size_t k = 0; k < tile; k += 8) differ |= Load8(x + k) ^ Load8(y + k);
    if (differ != 0) mask |= std::uint64_t{1} << t;
  }
  return mask;
}

}  // namespace

std::vector<TRowRun> TChangedRows::Compare(const std::uint8_t* pixels, std::int32_t pitch, std::uint32_t width,
                                           std::uint32_t height, const TPixelFormat& format,
                                           const TPaletteEntry* palette, const std::vector<TRect>* changed,
                                           std::int32_t joinGap, TPoint moved) {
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

  const auto rows = static_cast<std::int32_t>(height);
  const bool moving = moved != TPoint{};
  if (moving && (std::abs(std::int64_t{moved.X}) >= width || std::abs(std::int64_t{moved.Y}) >= height)) all = true;
  if (all) {
    for (std::int32_t y = 0; y < rows; ++y)
      std::memcpy(Last.data() + rowBytes * static_cast<std::size_t>(y), pixels + std::ptrdiff_t{y} * pitch, rowBytes);
    if (rows == 0 || width == 0) return {};
    return {{0, rows, 0, static_cast<std::int32_t>(width)}};
  }
  if (moving) MoveLast(pixels, pitch, rowBytes, moved);
  const bool told = changed != nullptr && !moving;
  if (told) {
    RowsToLook.assign(height, 0);
    for (const TRect& r : *changed) {
      const std::int32_t top = std::max(r.Top, 0), bottom = std::min(r.Bottom, rows);
      if (r.Left < r.Right && top < bottom) std::fill(RowsToLook.begin() + top, RowsToLook.begin() + bottom, 1);
    }
  }
  const std::size_t tile = TileBytes(rowBytes);
  Rows.clear();
  RowBytes.clear();
  for (std::int32_t y = 0; y < rows; ++y) {
    if (told && RowsToLook[static_cast<std::size_t>(y)] == 0) continue;
    const std::uint8_t* row = pixels + std::ptrdiff_t{y} * pitch;
    const std::uint8_t* last = Last.data() + rowBytes * static_cast<std::size_t>(y);
    if (std::memcmp(row, last, rowBytes) == 0) continue;
    const std::size_t first = FirstDifference(row, last, rowBytes);
    const std::size_t end = EndOfDifference(row, last, first, rowBytes);
    Rows.push_back({y, DifferingTiles(row, last, first, end, tile)});
    RowBytes.push_back({first, end});
  }
  Rects.Build(Rows, joinGap, tile);

  // Each place tightened to the bytes that differ (all of them, before any is remembered: places
  // may share a few bytes), then remembered.
  Tightened.clear();
  for (const TTilePlace& place : Rects.Places) {
    std::size_t left = rowBytes, right = 0;
    for (std::size_t r = place.FirstRow; r < place.EndRow; ++r) {
      const std::uint64_t inside = Rows[r].Tiles & TilesBetween(place.TileLeft, place.TileRight);
      if (inside == 0) continue;
      if (inside == Rows[r].Tiles) {
        left = std::min(left, RowBytes[r].First);
        right = std::max(right, RowBytes[r].End);
        continue;
      }
      const std::uint8_t* row = pixels + std::ptrdiff_t{Rows[r].Y} * pitch;
      const std::uint8_t* last = Last.data() + rowBytes * static_cast<std::size_t>(Rows[r].Y);
      // Both tiles hold a difference: the scans stop inside them.
      const std::size_t firstTile = static_cast<std::size_t>(std::countr_zero(inside)) * tile;
      const std::size_t lastTile = static_cast<std::size_t>(63 - std::countl_zero(inside)) * tile;
      const std::size_t lastEnd = std::min(rowBytes, lastTile + tile);
      left = std::min(left, firstTile + FirstDifference(row + firstTile, last + firstTile, lastEnd - firstTile));
      right = std::max(right, lastTile + EndOfDifference(row + lastTile, last + lastTile, 0, lastEnd - lastTile));
    }
    if (left < right) Tightened.push_back({place.FirstRow, place.EndRow, left, right});
  }
  std::vector<TRowRun> runs;
  runs.reserve(Tightened.size());
  const std::size_t bytes = std::max(BytesPerPixelOf(format), 1);
  for (const TBytePlace& t : Tightened) {
    for (std::size_t r = t.FirstRow; r < t.EndRow; ++r) {
      const std::int32_t y = Rows[r].Y;
      std::memcpy(Last.data() + rowBytes * static_cast<std::size_t>(y) + t.Left, pixels + std::ptrdiff_t{y} * pitch + t.Left,
                  t.Right - t.Left);
    }
    runs.push_back({Rows[t.FirstRow].Y, Rows[t.EndRow - 1].Y + 1, static_cast<std::int32_t>(t.Left / bytes),
                    static_cast<std::int32_t>((t.Right + bytes - 1) / bytes)});
  }
  std::sort(runs.begin(), runs.end(),
            [](const TRowRun& a, const TRowRun& b) { return a.First != b.First ? a.First < b.First : a.Left < b.Left; });
  return runs;
}

void TChangedRows::MoveLast(const std::uint8_t* pixels, std::int32_t pitch, std::size_t rowBytes, TPoint moved) {
  const auto bytes = static_cast<std::ptrdiff_t>(std::max(BytesPerPixelOf(Format), 1));
  const auto rows = static_cast<std::int32_t>(Height);
  const std::ptrdiff_t shift = moved.X * bytes;
  const auto kept = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(rowBytes) - std::abs(shift));
  // Bytes that differ from the frame's whatever it holds there.
  const auto unlike = [&](std::int32_t y, std::size_t from, std::size_t count) {
    const std::uint8_t* in = pixels + std::ptrdiff_t{y} * pitch + static_cast<std::ptrdiff_t>(from);
    std::uint8_t* out = Last.data() + rowBytes * static_cast<std::size_t>(y) + from;
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(~in[i]);
  };
  // Each row taken before it is written over: from the bottom up when moving down.
  for (std::int32_t n = 0; n < rows; ++n) {
    const std::int32_t y = moved.Y > 0 ? rows - 1 - n : n;
    const std::int32_t from = y - moved.Y;
    if (from < 0 || from >= rows) {
      unlike(y, 0, rowBytes);
      continue;
    }
    std::uint8_t* to = Last.data() + rowBytes * static_cast<std::size_t>(y);
    const std::uint8_t* source = Last.data() + rowBytes * static_cast<std::size_t>(from);
    std::memmove(to + std::max<std::ptrdiff_t>(shift, 0), source + std::max<std::ptrdiff_t>(-shift, 0), kept);
    unlike(y, shift > 0 ? 0 : kept, rowBytes - kept);
  }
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
