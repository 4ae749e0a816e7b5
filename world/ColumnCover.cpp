/*
 * Works out whether a tile at one level of a column is completely painted over by the tiles above
 * it and in the three columns in front. Prepare reads the sheet once, turns each usable tile
 * picture into rows of bits and groups pictures with equal bits. Hidden then packs the
 * surroundings into a number and looks it up in the group's answer table, calling Covered only the
 * first time a number turns up. Prepare has to run first, and again after the sheet or the source
 * rectangles change, because the groups and answers rest on them.
 */
#include "world/ColumnCover.h"

#include <algorithm>
#include <cstring>

#include "display/SurfaceLock.h"
#include "world/SheetLayout.h"
#include "world/Sprites.h"

namespace {
using iso::CellH;
using iso::HalfCellH;
using iso::HalfCellW;
using iso::StepHeight;
static_assert(sheet::TileW <= 64, "a tile row is one word of bits");

// Levels, relative to the tile looked at, of the tiles in front that reach its rows: the sides
// half a cell down, and the column a whole cell down.
constexpr std::int32_t SideFirst = -(sheet::TileH - HalfCellH - 1) / StepHeight;        // -2
constexpr std::int32_t SideLast = (sheet::TileH + HalfCellH - 1) / StepHeight;          // 4
constexpr std::int32_t DownFirst = -(sheet::TileH - CellH - 1) / StepHeight;            // -1
constexpr std::int32_t DownLast = (sheet::TileH + CellH - 1) / StepHeight;              // 5
constexpr std::int32_t AboveMost = (sheet::TileH - 1) / StepHeight;                     // 3
// A neighbour's lowest tile is at most one level over the tile looked at (water under land).
constexpr std::int32_t LowMost = 1;

// Counts of the values each clamped end can take, used as number bases for the key. With the
// values noted above, the sides have 5 lows and 9 tops, the column below 4 and 9.
constexpr std::int32_t SideLows = LowMost - (SideFirst - 1) + 1, SideTops = SideLast + 1 - (SideFirst - 1) + 1;
constexpr std::int32_t DownLows = LowMost - (DownFirst - 1) + 1, DownTops = DownLast + 1 - (DownFirst - 1) + 1;

// An empty range has both ends at first - 1, so the loops in Covered run zero times.
struct TRange {
  std::int32_t Low, Top;  // relative levels, cut to one past the window on each side
};

TRange Relative(const TColumnCover::TColumn& n, const TColumnCover::TColumn& self, std::int32_t level,
                std::int32_t first, std::int32_t last) {
  // Covered tests with a single mask, so a neighbour of another group counts as no cover at all.
  if (n.Group != self.Group || !n.Opaque || n.Top < n.Low) return {first - 1, first - 1};
  // For a side at level 5, a neighbour from 0 to 7 gives -5 and 2, cut to -3 and 2.
  return {std::clamp(n.Low - level, first - 1, LowMost), std::clamp(n.Top - level, first - 1, last + 1)};
}

// Which pixels of a tile's row the keyed copy writes, a bit each.
template <int Bytes>
std::uint64_t RowBitsOf(const std::uint8_t* row, std::uint32_t keyMask) {
  std::uint64_t bits = 0;
  for (std::int32_t x = 0; x < sheet::TileW; ++x) {
    std::uint32_t v = 0;
    // Copying byte by byte also handles 3-byte pixels and rows that are not aligned.
    std::memcpy(&v, row + std::ptrdiff_t{x} * Bytes, Bytes);
    if ((v & keyMask) != 0) bits |= std::uint64_t{1} << x;
  }
  return bits;
}

std::uint64_t RowBits(const std::uint8_t* row, int bytes, std::uint32_t keyMask) {
  switch (bytes) {
    case 1: return RowBitsOf<1>(row, keyMask);
    case 2: return RowBitsOf<2>(row, keyMask);
    case 3: return RowBitsOf<3>(row, keyMask);
    default: return RowBitsOf<4>(row, keyMask);
  }
}

// Only bits that belong to a channel count, so stray padding bits cannot make a black pixel look
// opaque.
std::uint32_t KeyMask(const TPixelFormat& f) {
  if (IsPaletted(f)) return 0xFF;
  const std::uint32_t channels = f.RBitMask | f.GBitMask | f.BBitMask | f.AlphaBitMask;
  return channels != 0 ? channels : 0xFFFFFFFF;
}
}  // namespace

void TColumnCover::Prepare(TSurface* sheet, const std::array<std::unique_ptr<TTile>, 24>& tiles) {
  std::array<TRect, 24> rects{};
  for (std::size_t i = 0; i < tiles.size(); ++i)
    if (tiles[i]) rects[i] = tiles[i]->SourceRect;
  if (sheet == Sheet && sheet != nullptr && sheet->ChangeStamp() == SheetStamp && rects == Rects) return;
  Sheet = sheet;
  SheetStamp = sheet != nullptr ? sheet->ChangeStamp() : 0;
  Rects = rects;
  Groups.fill(-1);
  Masks.clear();
  Answers.clear();
  if (sheet == nullptr || !sheet->KeyedOnBlack()) return;
  const TSurfaceLock lock(*sheet, [](HRESULT) { return true; }, nullptr, LockWait | LockReadOnly);
  if (!lock.Locked()) {
    // Forgetting the sheet makes the next call try again instead of taking the early return.
    Sheet = nullptr;
    return;
  }
  const TSurfaceDesc& d = lock.Desc();
  const int bytes = BytesPerPixelOf(d.PixelFormat);
  const std::uint32_t keyMask = KeyMask(d.PixelFormat);
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const TRect& r = rects[i];
    // A picture skipped here keeps group -1, for which Hidden answers false.
    if (!tiles[i] || r.Left < 0 || r.Top < 0 || r.Right > static_cast<std::int32_t>(d.Width) ||
        r.Bottom > static_cast<std::int32_t>(d.Height) || r.Right - r.Left != sheet::TileW ||
        r.Bottom - r.Top != sheet::TileH || bytes < 1 || bytes > 4)
      continue;
    TMask mask(sheet::TileH, 0);
    for (std::int32_t y = 0; y < sheet::TileH; ++y) {
      const auto* row = static_cast<const std::uint8_t*>(d.Surface) + std::ptrdiff_t{r.Top + y} * d.Pitch +
                        std::ptrdiff_t{r.Left} * bytes;
      mask[static_cast<std::size_t>(y)] = RowBits(row, bytes, keyMask);
    }
    const auto same = std::find(Masks.begin(), Masks.end(), mask);
    // When nothing matches, this is the old size, which is the index the new mask gets below.
    // Masks and Answers must grow together.
    Groups[i] = static_cast<std::int32_t>(same - Masks.begin());
    if (same == Masks.end()) {
      Masks.push_back(std::move(mask));
      Answers.emplace_back(Cases, 0);
    }
  }
}

bool TColumnCover::Hidden(const TColumn& column, std::int32_t level, const TColumn& downLeft,
                          const TColumn& downRight, const TColumn& down) {
  if (column.Group < 0 || column.Group >= static_cast<std::int32_t>(Answers.size())) return false;
  const std::int32_t above = column.Opaque ? std::clamp(column.Top - level, 0, AboveMost) : 0;
  const TRange l = Relative(downLeft, column, level, SideFirst, SideLast);
  const TRange r = Relative(downRight, column, level, SideFirst, SideLast);
  const TRange b = Relative(down, column, level, DownFirst, DownLast);
  std::size_t key = static_cast<std::size_t>(above);
  const auto add = [&key](std::int32_t value, std::int32_t first, std::int32_t count) {
    // Mixed-base packing: above 2, then a left low of -2 gives 2 * 5 + 1 = 11, and a left top of 2
    // gives 11 * 9 + 5 = 104.
    key = key * static_cast<std::size_t>(count) + static_cast<std::size_t>(value - (first - 1));
  };
  add(l.Low, SideFirst, SideLows);
  add(l.Top, SideFirst, SideTops);
  add(r.Low, SideFirst, SideLows);
  add(r.Top, SideFirst, SideTops);
  add(b.Low, DownFirst, DownLows);
  add(b.Top, DownFirst, DownTops);
  std::uint8_t& answer = Answers[static_cast<std::size_t>(column.Group)][key];
  // 0 means not worked out yet, 1 hidden, 2 visible.
  if (answer == 0) answer = Covered(column.Group, key) ? 1 : 2;
  return answer == 1;
}

// Works from the key alone, so an answer holds for every place with the same surroundings. The
// last digit added comes off first: 104 % 9 = 5 gives back the top of 2.
bool TColumnCover::Covered(std::int32_t group, std::size_t key) const {
  // Taken apart in the order Hidden put it together.
  const auto take = [&key](std::int32_t first, std::int32_t count) {
    const auto value = static_cast<std::int32_t>(key % static_cast<std::size_t>(count)) + first - 1;
    key /= static_cast<std::size_t>(count);
    return value;
  };
  const std::int32_t downTop = take(DownFirst, DownTops), downLow = take(DownFirst, DownLows);
  const std::int32_t rightTop = take(SideFirst, SideTops), rightLow = take(SideFirst, SideLows);
  const std::int32_t leftTop = take(SideFirst, SideTops), leftLow = take(SideFirst, SideLows);
  const auto above = static_cast<std::int32_t>(key);

  const TMask& mask = Masks[static_cast<std::size_t>(group)];
  constexpr std::uint64_t Width = (std::uint64_t{1} << sheet::TileW) - 1;
  const auto rowAt = [&mask](std::int32_t y) {
    return y >= 0 && y < sheet::TileH ? mask[static_cast<std::size_t>(y)] : std::uint64_t{0};
  };
  for (std::int32_t y = 0; y < sheet::TileH; ++y) {
    const std::uint64_t need = mask[static_cast<std::size_t>(y)];
    if (need == 0) continue;
    std::uint64_t have = 0;
    // A tile j levels up is drawn StepHeight * j higher, so its row further down lands on row y.
    for (std::int32_t j = 1; j <= above; ++j) have |= rowAt(y + StepHeight * j);
    // The left neighbour sits half a cell left and down, raised by d steps. Its pixel x +
    // HalfCellW falls on our pixel x, hence the right shift; the right neighbour mirrors this.
    for (std::int32_t d = std::max(leftLow, SideFirst); d <= std::min(leftTop, SideLast); ++d)
      have |= rowAt(y - (HalfCellH - StepHeight * d)) >> HalfCellW;
    for (std::int32_t d = std::max(rightLow, SideFirst); d <= std::min(rightTop, SideLast); ++d)
      have |= (rowAt(y - (HalfCellH - StepHeight * d)) << HalfCellW) & Width;
    for (std::int32_t d = std::max(downLow, DownFirst); d <= std::min(downTop, DownLast); ++d)
      have |= rowAt(y - (CellH - StepHeight * d));
    // One opaque pixel left uncovered is enough to make the tile visible.
    if ((need & ~have) != 0) return false;
  }
  return true;
}
