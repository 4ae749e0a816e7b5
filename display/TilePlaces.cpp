#include "display/TilePlaces.h"

#include <algorithm>
#include <bit>

namespace {

// What one more rectangle costs beside its pixels (a request to the X server and its
// handling, a scaled copy's start), in bytes of the frame.
constexpr std::size_t PlaceCostBytes = 4096;
// How many unchanged stretches apart a place may be and still be joined to a change beside it.
constexpr std::size_t ReachTiles = 4;

std::size_t Area(const std::vector<TRowTiles>& rows, const TTilePlace& place, std::size_t tileBytes) {
  const auto height = static_cast<std::size_t>(rows[place.EndRow - 1].Y + 1 - rows[place.FirstRow].Y);
  return height * (place.TileRight - place.TileLeft) * tileBytes;
}

}  // namespace

std::uint64_t TilesBetween(std::size_t left, std::size_t right) {
  const std::uint64_t below = right >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << right) - 1;
  return below & ~((std::uint64_t{1} << left) - 1);
}

void TTilePlaces::Build(const std::vector<TRowTiles>& rows, std::int32_t joinGap, std::size_t tileBytes) {
  Places.clear();
  Open.clear();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::int32_t y = rows[i].Y;
    // Too far above to grow into this row.
    const auto stale = [&](const TTilePlace& p) { return y - (rows[p.EndRow - 1].Y + 1) >= joinGap; };
    if (std::any_of(Open.begin(), Open.end(), stale)) {
      for (const TTilePlace& p : Open)
        if (stale(p)) Places.push_back(p);
      std::erase_if(Open, stale);
    }

    // A single unchanged stretch between two changed ones is not worth a cut.
    std::uint64_t left = rows[i].Tiles | ((rows[i].Tiles << 1) & (rows[i].Tiles >> 1));
    // Most often (a moving view) the row changed right below one place, across its stretches.
    if (Open.size() == 1 && rows[Open.front().EndRow - 1].Y + 1 == y &&
        left == TilesBetween(Open.front().TileLeft, Open.front().TileRight)) {
      Open.front().EndRow = i + 1;
      Open.front().Changed += static_cast<std::size_t>(std::popcount(left));
      continue;
    }
    while (left != 0) {
      const auto a = static_cast<std::size_t>(std::countr_zero(left));
      const std::size_t b = a + static_cast<std::size_t>(std::countr_one(left >> a));
      left &= ~TilesBetween(a, b);
      const TTilePlace run{i, i + 1, a, b, b - a};
      // Joined with the places near it when that leaves fewer unchanged bytes in than another
      // place costs: with every place within reach, else with those it overlaps. Else those end
      // above it, so that no two places overlap.
      if (Join(rows, run, ReachTiles, tileBytes) || Join(rows, run, 0, tileBytes)) continue;
      for (auto t = Touched.rbegin(); t != Touched.rend(); ++t) {
        Places.push_back(Open[*t]);
        Open.erase(Open.begin() + static_cast<std::ptrdiff_t>(*t));
      }
      Open.push_back(run);
    }
  }
  Places.insert(Places.end(), Open.begin(), Open.end());
}

bool TTilePlaces::Join(const std::vector<TRowTiles>& rows, const TTilePlace& run, std::size_t reach,
                       std::size_t tileBytes) {
  TTilePlace hull = run;
  Touched.clear();
  for (std::size_t o = 0; o < Open.size(); ++o) {
    const TTilePlace& p = Open[o];
    if (p.TileRight + reach <= run.TileLeft || run.TileRight + reach <= p.TileLeft) continue;
    Touched.push_back(o);
    hull.Changed += p.Changed;
    hull.FirstRow = std::min(hull.FirstRow, p.FirstRow);
    hull.TileLeft = std::min(hull.TileLeft, p.TileLeft);
    hull.TileRight = std::max(hull.TileRight, p.TileRight);
  }
  if (Touched.empty()) return false;
  // A place may hold as much unchanged as changed, or a place's cost of it: past that, two
  // things apart are cheaper sent apart.
  const std::size_t changed = hull.Changed * tileBytes;
  if (Area(rows, hull, tileBytes) - changed > std::max(changed, PlaceCostBytes)) return false;
  // Any place between the touched ones is nearer still, so touched too: the hull overlaps none
  // of the others.
  if (Touched.size() == 1) {
    Open[Touched.front()] = hull;
    return true;
  }
  for (auto t = Touched.rbegin(); t != Touched.rend(); ++t) Open.erase(Open.begin() + static_cast<std::ptrdiff_t>(*t));
  Open.push_back(hull);
  return true;
}
