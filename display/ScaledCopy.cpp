/*
 * Scales a box of game pixels into a window surface, converting them on the way. TScaleMap works
 * out once which game column each area column shows and which area rows each game row covers.
 * ScaledCopy clips the box, checks the table and picks the pixel size; ScaleInto picks how source
 * pixels are read; ScaleWith draws each game row once and copies it down. Pixel sizes and small
 * factors are template arguments, so the inner loops make no such choices.
 */
#include "display/ScaledCopy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/PixelAccess.h"

namespace {

// The game pixel a window pixel's centre falls on, within [0, size).
std::int32_t Nearest(std::int32_t at, double scale, std::int32_t size) {
  // The half takes the pixel's centre. At scale 2, window pixel 3 gives 3.5 / 2 = 1.75, so game
  // pixel 1; at scale 0.5, window pixel 0 gives 1 and pixel 1 gives 3, skipping 0 and 2. The scale
  // must be above zero and size at least 1.
  const auto game = static_cast<std::int32_t>(std::floor((at + 0.5) / scale));
  return std::clamp(game, 0, size - 1);
}

// Reads a source pixel and gives it in the surface's format.
template <int SourceBytes, bool Indexed>
struct TLookup {
  // Null when Indexed is false, as it is then not read. Otherwise it needs an entry for every
  // value SourceBytes can hold, which ScaledCopy checks beforehand.
  const std::uint32_t* Table;
  std::uint32_t operator()(const std::uint8_t* row, std::int32_t x) const {
    const std::uint32_t v = LoadPixel<SourceBytes>(row + std::ptrdiff_t{x} * SourceBytes);
    if constexpr (Indexed) return Table[v];
    return v;
  }
};

// A game row widened by a whole factor known at compile time, so that the repeats unroll.
template <int Bytes, int Factor, class Read>
void WidenRow(const std::uint8_t* in, std::uint8_t* out, std::int32_t first, std::int32_t end, const Read& read) {
  // Bytes from one game pixel's output to the next. With factor 3 and two bytes a pixel it is 6,
  // so the second game pixel fills bytes 6 to 11.
  constexpr std::ptrdiff_t Step = std::ptrdiff_t{Factor} * Bytes;
  for (std::int32_t x = first; x < end; ++x, out += Step) {
    const std::uint32_t v = read(in, x);
    for (std::ptrdiff_t k = 0; k < Factor; ++k) StorePixel<Bytes>(out + k * Bytes, v);
  }
}

// The columns' box in the area.
struct TColumns {
  std::int32_t First, End;  // game columns
  std::int32_t Left, Right;  // the area's columns showing them
};

// One widened row per game row, copied down to the rest of that row's window rows.
template <int Bytes, class Read>
void ScaleWith(const TScaleSource& source, const Read read, const TScaleMap& map, std::uint8_t* area,
               std::int32_t areaPitch, std::int32_t firstRow, std::int32_t endRow, const TColumns columns) {
  // This is 0 for a scale that is not whole, which falls to the default case below.
  const std::int32_t factor = map.Whole();
  for (std::int32_t y = firstRow; y < endRow; ++y) {
    const std::int32_t first = map.First(y), end = map.End(y);
    // When scaling down, some game rows have no window row; writing one anyway would overwrite its
    // neighbour's row.
    if (first == end) continue;
    const std::uint8_t* in = source.Pixels + std::ptrdiff_t{y} * source.Pitch;
    std::uint8_t* out = area + std::ptrdiff_t{first} * areaPitch + std::ptrdiff_t{columns.Left} * Bytes;
    switch (factor) {
      case 1: WidenRow<Bytes, 1>(in, out, columns.First, columns.End, read); break;
      case 2: WidenRow<Bytes, 2>(in, out, columns.First, columns.End, read); break;
      case 3: WidenRow<Bytes, 3>(in, out, columns.First, columns.End, read); break;
      case 4: WidenRow<Bytes, 4>(in, out, columns.First, columns.End, read); break;
      // The unrolled cases fill exactly Left to Right because a whole factor makes Left equal
      // First times the factor. Here each window column asks the map instead, which also holds
      // when game columns are skipped.
      default:
        // Larger whole factors and scaling down: through the column map.
        for (std::int32_t x = columns.Left; x < columns.Right; ++x)
          StorePixel<Bytes>(out + std::ptrdiff_t{x - columns.Left} * Bytes, read(in, map.Column(x)));
    }
    // Only the box's own bytes are copied down, so pixels to its left and right keep what they
    // had.
    const auto rowBytes = static_cast<std::size_t>(columns.Right - columns.Left) * Bytes;
    for (std::int32_t r = first + 1; r < end; ++r)
      std::memcpy(area + std::ptrdiff_t{r} * areaPitch + std::ptrdiff_t{columns.Left} * Bytes, out, rowBytes);
  }
}

template <int Bytes>
void ScaleInto(const TScaleSource& source, const TScaleMap& map, std::uint8_t* area, std::int32_t areaPitch,
               std::int32_t firstRow, std::int32_t endRow, const TColumns columns) {
  // Without a table the source already has the surface's format, so its pixels are read with the
  // surface's own size.
  if (source.Table == nullptr)
    ScaleWith<Bytes>(source, TLookup<Bytes, false>{nullptr}, map, area, areaPitch, firstRow, endRow, columns);
  else if (source.IndexBytes == 1)
    ScaleWith<Bytes>(source, TLookup<1, true>{source.Table->Data()}, map, area, areaPitch, firstRow, endRow, columns);
  else
    ScaleWith<Bytes>(source, TLookup<2, true>{source.Table->Data()}, map, area, areaPitch, firstRow, endRow, columns);
}

}  // namespace

TScaleMap::TScaleMap(const TScreenFit& fit) {
  const std::int32_t width = fit.Area.Right - fit.Area.Left, height = fit.Area.Bottom - fit.Area.Top;
  if (width <= 0 || height <= 0 || fit.GameWidth <= 0 || fit.GameHeight <= 0) {
    // An empty fit still gets a start for each row, all zero, so First equals End everywhere.
    // Columns stays empty, and Width() being 0 makes ScaledCopy return early.
    RowStarts.assign(static_cast<std::size_t>(std::max(fit.GameHeight, 0)) + 1, 0);
    return;
  }
  // The area must measure exactly the game size times the factor. If it did not, the unrolled rows
  // would no longer match the column map.
  const bool whole = fit.Scale >= 1 && fit.Scale == std::floor(fit.Scale) &&
                     width == fit.GameWidth * static_cast<std::int32_t>(fit.Scale) &&
                     height == fit.GameHeight * static_cast<std::int32_t>(fit.Scale);
  Factor = whole ? static_cast<std::int32_t>(fit.Scale) : 0;
  Game = fit.GameWidth;
  Columns.resize(static_cast<std::size_t>(width));
  for (std::int32_t x = 0; x < width; ++x) Columns[static_cast<std::size_t>(x)] = Nearest(x, fit.Scale, fit.GameWidth);
  // Rows map monotonically: game row y starts where the first window row showing it or a later
  // one is.
  RowStarts.assign(static_cast<std::size_t>(fit.GameHeight) + 1, height);
  // Going upwards, each window row lowers the start of its game row and of those above it. Four
  // game rows in two window rows: row 1 shows game row 3 and gives starts 1 1 1 1, then row 0
  // shows game row 1 and gives 0 0 1 1, closed by 2. Game rows 0 and 2 come out empty.
  for (std::int32_t r = height - 1; r >= 0; --r) {
    const std::int32_t y = Nearest(r, fit.Scale, fit.GameHeight);
    for (std::int32_t k = y; k >= 0 && RowStarts[static_cast<std::size_t>(k)] > r; --k)
      RowStarts[static_cast<std::size_t>(k)] = r;
  }
  RowStarts[static_cast<std::size_t>(fit.GameHeight)] = height;
}

std::int32_t TScaleMap::FirstColumn(std::int32_t column) const {
  // Columns never decreases, so a binary search works. At scale 2 it holds 0 0 1 1 2 2: column 1
  // starts at 2, and column 3, past the last, gives 6.
  return static_cast<std::int32_t>(std::lower_bound(Columns.begin(), Columns.end(), column) - Columns.begin());
}

void ScaledCopy(const TScaleSource& source, int surfaceBytes, const TScaleMap& map, std::uint8_t* area,
               std::int32_t areaPitch, std::int32_t firstRow, std::int32_t endRow, std::int32_t firstColumn,
               std::int32_t endColumn) {
  firstRow = std::max(firstRow, 0);
  endRow = std::min(endRow, map.GameHeight());
  firstColumn = std::max(firstColumn, 0);
  endColumn = std::min(endColumn, map.GameWidth());
  if (map.Width() == 0 || firstRow >= endRow || firstColumn >= endColumn) return;
  const TColumns columns{firstColumn, endColumn, map.FirstColumn(firstColumn), map.FirstColumn(endColumn)};
  // The table must produce pixels of the surface's size and cover every index, 256 for one byte
  // and 65536 for two, since the lookups have no bounds check.
  if (source.Table != nullptr && (source.Table->Bytes() != surfaceBytes ||
                                  source.Table->Size() < (source.IndexBytes == 1 ? 256u : 65536u)))
    return;
  // Turns the run-time size into a template argument; a size other than 2, 3 or 4 draws nothing.
  if (surfaceBytes == 2) ScaleInto<2>(source, map, area, areaPitch, firstRow, endRow, columns);
  if (surfaceBytes == 3) ScaleInto<3>(source, map, area, areaPitch, firstRow, endRow, columns);
  if (surfaceBytes == 4) ScaleInto<4>(source, map, area, areaPitch, firstRow, endRow, columns);
}
