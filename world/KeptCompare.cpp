// Two frames' records compared: what differs is marked on the dirty grid.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "world/Globals.h"
#include "world/KeptScene.h"

// Pictures equal field by field are equal byte by byte, so unmoved runs compare with memcmp.
static_assert(std::has_unique_object_representations_v<TPlacedPicture>);

namespace {
// The screen door's pattern stays with the screen, so such a picture moved with the view keeps
// its pixels only when the move keeps the pattern. At 8 bits every software look is a screen door.
bool PatternMoves(TBlitKind kind, TPoint shift) {
  const bool door = kind == TBlitKind::ScreenDoor || (BytesPerPixel == 1 && kind != TBlitKind::Keyed);
  return door && ((shift.X + 2 * shift.Y) % 3 + 3) % 3 != 0;
}
}  // namespace

bool TKeptScene::MarkUnmoved() {
  if (New.ViewCell != Old.ViewCell || New.Pictures.size() != Old.Pictures.size() ||
      New.Slots.size() != Old.Slots.size() || New.Slots.empty() || New.Slots.front().Anchor != Old.Slots.front().Anchor)
    return false;
  // Picture i against picture i: any pairing in order is sound, and this one, where the view
  // stood still and no turn drew more or fewer pictures, pairs nearly all of them. Equal runs are
  // skipped a few dozen pictures at a time.
  constexpr std::size_t Run = 32;
  const std::size_t count = New.Pictures.size();
  const auto same = [&](std::size_t i, std::size_t n) {
    return std::memcmp(&Old.Pictures[i], &New.Pictures[i], n * sizeof(TPlacedPicture)) == 0;
  };
  for (std::size_t at = 0; at < count; at += Run) {
    const std::size_t end = std::min(at + Run, count);
    if (same(at, end - at)) continue;
    for (std::size_t i = at; i < end; ++i)
      if (!same(i, 1)) {
        MarkPictures(Old, i, i + 1, {});
        MarkPictures(New, i, i + 1, {});
      }
  }
  return true;
}

void TKeptScene::PairSlots() {
  Pair.assign(New.Slots.size(), -1);
  if (New.ViewCell == Old.ViewCell && New.Slots.size() == Old.Slots.size()) {
    // The usual frame: the same cells in the same turns.
    for (std::size_t i = 0; i < New.Slots.size(); ++i)
      if (New.Slots[i].Cell == Old.Slots[i].Cell) Pair[i] = static_cast<std::int32_t>(i);
    return;
  }
  // Old slots found by their cell, relative to the old view cell, so a view that moved by whole
  // cells still meets the cells it showed before.
  const auto slotAt = [&](TPoint cell) -> std::int32_t* {
    constexpr auto span = static_cast<std::int64_t>(Span);
    const std::int64_t x = std::int64_t{cell.X} - Old.ViewCell.X + span / 2;
    const std::int64_t y = std::int64_t{cell.Y} - Old.ViewCell.Y + span / 2;
    if (x < 0 || y < 0 || x >= span || y >= span) return nullptr;
    return &SlotAt[static_cast<std::size_t>(y * span + x)];
  };
  for (std::size_t j = 0; j < Old.Slots.size(); ++j)
    if (std::int32_t* at = slotAt(Old.Slots[j].Cell)) *at = static_cast<std::int32_t>(j);
  for (std::size_t i = 0; i < New.Slots.size(); ++i)
    if (const std::int32_t* at = slotAt(New.Slots[i].Cell); at != nullptr && *at >= 0)
      if (Old.Slots[static_cast<std::size_t>(*at)].Cell == New.Slots[i].Cell) Pair[i] = *at;
  for (const TSlot& old : Old.Slots)
    if (std::int32_t* at = slotAt(old.Cell)) *at = -1;
}

bool TKeptScene::MarkChanges(TPoint& shift) {
  PairSlots();
  bool found = false, uniform = true;
  for (std::size_t i = 0; i < New.Slots.size() && uniform; ++i) {
    if (Pair[i] < 0) continue;
    const TSlot& old = Old.Slots[static_cast<std::size_t>(Pair[i])];
    const TPoint d{New.Slots[i].Anchor.X - old.Anchor.X, New.Slots[i].Anchor.Y - old.Anchor.Y};
    if (!found) shift = d;
    found = true;
    uniform = d == shift;
  }
  // The whole picture moves as one, by less than the screen, or it is drawn afresh.
  if (!found || !uniform || std::abs(shift.X) >= Kept.Width() || std::abs(shift.Y) >= Kept.Height()) return false;

  Matched.assign(Old.Slots.size(), 0);
  for (std::size_t i = 0; i < New.Slots.size(); ++i) {
    const TSlot& slot = New.Slots[i];
    if (Pair[i] < 0) {
      MarkPictures(New, slot.First, slot.End, {});
      continue;
    }
    const TSlot& old = Old.Slots[static_cast<std::size_t>(Pair[i])];
    Matched[static_cast<std::size_t>(Pair[i])] = 1;
    if (!SamePictures(old.First, old.End, slot.First, slot.End, shift)) {
      MarkPictures(Old, old.First, old.End, shift);
      MarkPictures(New, slot.First, slot.End, {});
    }
  }
  for (std::size_t j = 0; j < Old.Slots.size(); ++j)
    if (!Matched[j]) MarkPictures(Old, Old.Slots[j].First, Old.Slots[j].End, shift);
  if (!SamePictures(Old.SeeThroughFrom, Old.Pictures.size(), New.SeeThroughFrom, New.Pictures.size(), shift)) {
    MarkPictures(Old, Old.SeeThroughFrom, Old.Pictures.size(), shift);
    MarkPictures(New, New.SeeThroughFrom, New.Pictures.size(), {});
  }
  // The strips the moved picture no longer covers.
  const std::int32_t w = Kept.Width(), h = Kept.Height();
  if (shift.X > 0) Dirty.Mark(0, 0, shift.X, h);
  if (shift.X < 0) Dirty.Mark(w + shift.X, 0, -shift.X, h);
  if (shift.Y > 0) Dirty.Mark(0, 0, w, shift.Y);
  if (shift.Y < 0) Dirty.Mark(0, h + shift.Y, w, -shift.Y);
  return true;
}

void TKeptScene::MarkPictures(const TRecord& record, std::size_t first, std::size_t end, TPoint shift) {
  for (std::size_t i = first; i < end; ++i) {
    const TPlacedPicture& p = record.Pictures[i];
    Dirty.Mark(p.X + shift.X, p.Y + shift.Y, p.Width(), p.Height());
  }
}

bool TKeptScene::SamePictures(std::size_t oldFirst, std::size_t oldEnd, std::size_t newFirst, std::size_t newEnd,
                              TPoint shift) const {
  if (oldEnd - oldFirst != newEnd - newFirst) return false;
  if (shift == TPoint{})
    return oldEnd == oldFirst ||
           std::memcmp(&Old.Pictures[oldFirst], &New.Pictures[newFirst], (newEnd - newFirst) * sizeof(TPlacedPicture)) == 0;
  for (std::size_t i = 0; i < newEnd - newFirst; ++i) {
    // Compared whole: the cut at the screen's edge moves with the view, the pixels inside
    // both screens do not, and the strips the move uncovers are painted anyway.
    const TPlacedPicture& o = Old.Pictures[oldFirst + i];
    const TPlacedPicture& n = New.Pictures[newFirst + i];
    const TPoint from = o.Origin(), to = n.Origin();
    if (n.Kind != o.Kind || n.SurfaceIndex != o.SurfaceIndex || n.Whole != o.Whole || to.X != from.X + shift.X ||
        to.Y != from.Y + shift.Y || PatternMoves(n.Kind, shift))
      return false;
  }
  return true;
}
