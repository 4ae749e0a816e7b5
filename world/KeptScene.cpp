#include "world/KeptScene.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <type_traits>

#include "display/SurfaceLock.h"
#include "media/DDUtils.h"
#include "world/BlitPainter.h"
#include "world/Globals.h"
#include "world/Host.h"

static_assert(std::tuple_size_v<decltype(TWorldHost::SpriteSheets)> == TKeptScene::SheetCount);
// Pictures equal field by field are equal byte by byte, so unmoved runs compare with memcmp.
static_assert(std::has_unique_object_representations_v<TPlacedPicture>);

namespace {
// The blitters' own painter, with the cells' turns and the see-through pass told to the record.
class TRecordingPainter final : public TBlitPainter {
 public:
  explicit TRecordingPainter(TKeptScene& kept) : Kept(kept) {}
  void EnterCell(TPoint cell, TPoint anchor) override { Kept.BeginCell(cell, anchor); }
  void SeeThrough(TPerson& person, const TPoint& anchor) override {
    Kept.BeginSeeThrough();
    TBlitPainter::SeeThrough(person, anchor);
  }

 private:
  TKeptScene& Kept;
};

std::int32_t WidthOf(const TPlacedPicture& p) { return p.Source.Right - p.Source.Left; }
std::int32_t HeightOf(const TPlacedPicture& p) { return p.Source.Bottom - p.Source.Top; }

// Where the top-left corner of the whole picture lies, on the screen or off it.
TPoint Origin(const TPlacedPicture& p) {
  return {p.X - (p.Source.Left - p.Whole.Left), p.Y - (p.Source.Top - p.Whole.Top)};
}

bool Meets(const TRect& a, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  return x < a.Right && a.Left < x + w && y < a.Bottom && a.Top < y + h;
}

// The screen door's pattern stays with the screen, so such a picture moved with the view keeps
// its pixels only when the move keeps the pattern. At 8 bits every software look is a screen door.
bool PatternMoves(TBlitKind kind, TPoint shift) {
  const bool door = kind == TBlitKind::ScreenDoor || (BytesPerPixel == 1 && kind != TBlitKind::Keyed);
  return door && ((shift.X + 2 * shift.Y) % 3 + 3) % 3 != 0;
}

void Replay(TSystem& g, const TPlacedPicture& p, const TRect& clip) {
  const std::int32_t left = std::max(p.X, clip.Left), top = std::max(p.Y, clip.Top);
  const std::int32_t right = std::min(p.X + WidthOf(p), clip.Right), bottom = std::min(p.Y + HeightOf(p), clip.Bottom);
  if (left >= right || top >= bottom) return;
  const TRect source{p.Source.Left + (left - p.X), p.Source.Top + (top - p.Y), p.Source.Left + (right - p.X),
                     p.Source.Top + (bottom - p.Y)};
  switch (p.Kind) {
    case TBlitKind::Keyed: g.Blit(left, top, p.SurfaceIndex, source, true); break;
    case TBlitKind::ScreenDoor: g.BlitScreenDoor(left, top, p.SurfaceIndex, source, true); break;
    case TBlitKind::Half: g.BlitHalf(left, top, p.SurfaceIndex, source, true); break;
    case TBlitKind::ThreeQuarter: g.BlitThreeQuarter(left, top, p.SurfaceIndex, source, true); break;
  }
}
}  // namespace

TKeptScene::TKeptScene() {
  Kept.Reserve(std::size_t{ScreenWidth} * ScreenHeight * BytesPerPixel);
  // Past what a 800 x 600 view draws, so the vectors settle at once.
  for (TRecord* record : {&Old, &New}) {
    record->Pictures.reserve(2048);
    record->Slots.reserve(1024);
  }
}

TKeptScene::TKey TKeptScene::CurrentKey() {
  TKey key;
  if (!Basic || !Basic->BackBuffer) return key;
  key.Host = Basic;
  key.Back = Basic->BackBuffer.Get();
  TSurfaceDesc desc;
  if (Basic->BackBuffer->GetSurfaceDesc(desc) == DD_OK) {
    key.Width = desc.Width;
    key.Height = desc.Height;
    key.Format = desc.PixelFormat;
  }
  for (std::size_t i = 0; i < key.Sheets.size(); ++i)
    if (TSurface* sheet = Basic->SpriteSheets[i].Get()) {
      key.Sheets[i] = sheet;
      key.SheetStamps[i] = sheet->ChangeStamp();
    }
  key.ScreenWidth = ScreenWidth;
  key.ScreenHeight = ScreenHeight;
  key.BytesPerPixel = BytesPerPixel;
  key.PixelFormat = Basic->PixelFormat;
  return key;
}

// The latest loss of the back buffer or a sheet.
std::uint64_t TKeptScene::Losses() {
  std::uint64_t latest = Basic->BackBuffer->LossStamp();
  for (const auto& sheet : Basic->SpriteSheets)
    if (sheet) latest = std::max(latest, sheet->LossStamp());
  return latest;
}

bool TKeptScene::Placed(const TPlacedPicture& picture) {
  switch (Mode) {
    case TMode::Off: return true;
    case TMode::Overlay:
      Overlays.push_back({picture.X, picture.Y, picture.X + WidthOf(picture), picture.Y + HeightOf(picture)});
      return true;
    case TMode::Record:
    case TMode::RecordAndDraw: break;
  }
  // Replaying a part of a picture gives the same pixels only when the whole lies on its sheet.
  const bool known = picture.SurfaceIndex >= 0 && picture.SurfaceIndex < static_cast<std::int32_t>(SheetSizes.size());
  const TPoint size = known ? SheetSizes[static_cast<std::size_t>(picture.SurfaceIndex)] : TPoint{};
  if (picture.Source.Left < 0 || picture.Source.Top < 0 || picture.Source.Right > size.X ||
      picture.Source.Bottom > size.Y)
    Unkeepable = true;
  New.Pictures.push_back(picture);
  return Mode == TMode::RecordAndDraw;
}

void TKeptScene::BeginSeeThrough() {
  if (New.InSeeThrough) return;
  New.InSeeThrough = true;
  New.SeeThroughFrom = New.Pictures.size();
  if (!New.Slots.empty()) New.Slots.back().End = static_cast<std::uint32_t>(New.SeeThroughFrom);
}

void TKeptScene::Walk(TSystem& g, TMode mode) {
  for (std::size_t i = 0; i < SheetSizes.size(); ++i) {
    TSurfaceDesc desc;
    const TSurface* sheet = Basic->SpriteSheets[i].Get();
    SheetSizes[i] = sheet && Basic->SpriteSheets[i]->GetSurfaceDesc(desc) == DD_OK
                        ? TPoint{static_cast<std::int32_t>(desc.Width), static_cast<std::int32_t>(desc.Height)}
                        : TPoint{};
  }
  New.Pictures.clear();
  New.Slots.clear();
  New.InSeeThrough = false;
  Unkeepable = false;
  Mode = mode;
  g.Watch = this;
  TRecordingPainter painter(*this);
  PaintScene(g, painter);
  g.Watch = nullptr;
  Mode = TMode::Off;
  BeginSeeThrough();
  New.ViewCell = {g.ViewCellX, g.ViewCellY};
}

void TKeptScene::DrawWhole(TSystem& g) {
  const std::uint64_t losses = Losses();
  ClearSurface(Basic->BackBuffer, 0);
  Walk(g, TMode::RecordAndDraw);
  const TSurfaceLock lock(*Basic->BackBuffer, [](HRESULT result) { return Basic->CheckResult(result); });
  if (!lock.Locked()) {
    Valid = false;
    return;
  }
  Kept.Shape(lock.Desc());
  Kept.TakeAll(lock.Desc());
  ++Counts.Fresh;
  Valid = !Unkeepable;
  Finish(g, losses);
}

void TKeptScene::Draw(TSystem& g) {
  g.Watch = nullptr;
  const bool overlaid = OverlaysDone;
  OverlaysDone = false;
  if (!Basic || !Basic->BackBuffer || !g.Map) {
    Valid = false;
    return;
  }
  const TKey key = CurrentKey();
  // A back buffer of another size than the screen has margins the scene never draws, which a
  // moved copy would fill with stale pixels: drawn afresh.
  if (key.Width != ScreenWidth || key.Height != ScreenHeight) {
    Valid = false;
    g.DrawFreshScene();
    ++Counts.Fresh;
    return;
  }
  const bool storeGood = Valid && key == Key;
  const bool backGood = storeGood && overlaid && Basic->BackBuffer->ChangeStamp() == BackStamp;
  std::swap(Old, New);
  if (!storeGood) {
    DrawWhole(g);
    return;
  }
  const std::uint64_t losses = Losses();
  Walk(g, TMode::Record);
  Dirty.Reset(Kept.Width(), Kept.Height());
  TPoint shift;
  if (Unkeepable || (!MarkUnmoved() && !MarkChanges(shift))) {
    DrawWhole(g);
    return;
  }
  const bool moved = shift != TPoint{};
  {
    const TSurfaceLock lock(*Basic->BackBuffer, [](HRESULT result) { return Basic->CheckResult(result); });
    if (!lock.Locked()) {
      Valid = false;
      return;
    }
    if (moved) Kept.Move(shift);
    if (moved || !backGood) Kept.Give(lock.Desc());
  }
  if (!moved && backGood)
    for (const TRect& r : Overlays) Dirty.Mark(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  // Past a third or so of the screen, the whole screen in one costs less than its parts.
  if (Dirty.MarkedEighths() > 6) Dirty.MarkAll();
  const std::vector<TRect> rects = Dirty.Empty() ? std::vector<TRect>{} : Dirty.Rects();
  Repaint(g, rects);
  {
    const TSurfaceLock lock(*Basic->BackBuffer, [](HRESULT result) { return Basic->CheckResult(result); });
    if (!lock.Locked()) {
      Valid = false;
      return;
    }
    Kept.Take(lock.Desc(), rects);
  }
  ++(moved ? Counts.Moved : backGood ? Counts.Patched : Counts.FromStore);
  Finish(g, losses);
}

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
    Dirty.Mark(p.X + shift.X, p.Y + shift.Y, WidthOf(p), HeightOf(p));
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
    const TPoint from = Origin(o), to = Origin(n);
    if (n.Kind != o.Kind || n.SurfaceIndex != o.SurfaceIndex || n.Whole != o.Whole || to.X != from.X + shift.X ||
        to.Y != from.Y + shift.Y || PatternMoves(n.Kind, shift))
      return false;
  }
  return true;
}

void TKeptScene::Repaint(TSystem& g, const std::vector<TRect>& rects) {
  if (rects.empty()) return;
  TRect bounds = rects.front();
  TBltFx fx;
  fx.FillColor = 0;  // the colour the whole scene is cleared to
  for (const TRect& r : rects) {
    bounds = {std::min(bounds.Left, r.Left), std::min(bounds.Top, r.Top), std::max(bounds.Right, r.Right),
              std::max(bounds.Bottom, r.Bottom)};
    HRESULT result;
    do {
      result = Basic->BackBuffer->Blt(&r, nullptr, nullptr, BltColorFill | BltWait, &fx);
    } while (!Basic->CheckResult(result));
  }
  // In the recorded order, so that every pixel sees the pictures over it in the order it did.
  for (const TPlacedPicture& p : New.Pictures) {
    if (!Meets(bounds, p.X, p.Y, WidthOf(p), HeightOf(p))) continue;
    for (const TRect& r : rects)
      if (Meets(r, p.X, p.Y, WidthOf(p), HeightOf(p))) Replay(g, p, r);
  }
}

void TKeptScene::Finish(TSystem& g, std::uint64_t lossesBefore) {
  // A loss while painting leaves holes in what was painted.
  if (Losses() != lossesBefore) Valid = false;
  Key = CurrentKey();
  Overlays.clear();
  Mode = TMode::Overlay;
  g.Watch = this;
}

void TKeptScene::Overlaid(TSystem& g) {
  if (Mode == TMode::Overlay && g.Watch == this && Basic && Basic->BackBuffer) {
    BackStamp = Basic->BackBuffer->ChangeStamp();
    OverlaysDone = true;
  }
  g.Watch = nullptr;
  Mode = TMode::Off;
}
