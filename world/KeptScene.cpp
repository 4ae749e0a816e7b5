#include "world/KeptScene.h"

#include <algorithm>
#include <tuple>

#include "display/SurfaceLock.h"
#include "media/DDUtils.h"
#include "world/BlitPainter.h"
#include "world/Globals.h"
#include "world/Host.h"

static_assert(std::tuple_size_v<decltype(TWorldHost::SpriteSheets)> == TKeptScene::SheetCount);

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

// The kept copy's pixels into those places of the back buffer, each locked on its own, so that
// the back buffer knows what changed; false when a lock fails.
bool GiveParts(const TSceneStore& kept, const std::vector<TRect>& rects) {
  for (const TRect& r : rects) {
    const TRect part{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, kept.Width()), std::min(r.Bottom, kept.Height())};
    if (part.Left >= part.Right || part.Top >= part.Bottom) continue;
    const TSurfaceLock lock(*Basic->BackBuffer, [](HRESULT result) { return Basic->CheckResult(result); }, &part);
    if (!lock.Locked()) return false;
    TSurfaceDesc desc = lock.Desc();
    desc.Surface = static_cast<std::uint8_t*>(desc.Surface) - static_cast<std::ptrdiff_t>(part.Top) * desc.Pitch -
                   static_cast<std::ptrdiff_t>(part.Left) * BytesPerPixelOf(desc.PixelFormat);
    kept.Give(desc, {part});
  }
  return true;
}

// Right and bottom edges are exclusive: a rectangle ending at 16 does not meet a picture starting
// at 16.
bool Meets(const TRect& a, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  return x < a.Right && a.Left < x + w && y < a.Bottom && a.Top < y + h;
}

// The source is cut by as much as the place on screen: a picture at X 100, 40 wide, from sheet
// column 32, clipped to 112..128, copies columns 44 to 60. The screen door survives the cut
// because its pattern belongs to the screen, not to the picture.
void Replay(TSystem& g, const TPlacedPicture& p, const TRect& clip) {
  const std::int32_t left = std::max(p.X, clip.Left), top = std::max(p.Y, clip.Top);
  const std::int32_t right = std::min(p.X + p.Width(), clip.Right), bottom = std::min(p.Y + p.Height(), clip.Bottom);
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
  // A failed call leaves the size 0 x 0, which Draw takes for a back buffer unlike the screen and
  // so draws afresh.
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
      Shown[0].Overlays.push_back({picture.X, picture.Y, picture.X + picture.Width(), picture.Y + picture.Height()});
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
  // Only the first see-through picture ends the last cell's turn; a later call would move the
  // boundary.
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
  Inputs.Take(g);
}

void TKeptScene::DrawWhole(TSystem& g) {
  const std::uint64_t losses = Losses();
  ClearSurface(Basic->BackBuffer, 0);
  Walk(g, TMode::RecordAndDraw);
  const TSurfaceLock lock(*Basic->BackBuffer, [](HRESULT result) { return Basic->CheckResult(result); }, nullptr,
                          LockWait | LockReadOnly);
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

void TKeptScene::ForgetShown() {
  for (TShown& shown : Shown) {
    shown.Known = false;
    shown.AllChanged = true;
  }
}

void TKeptScene::Draw(TSystem& g) {
  g.Watch = nullptr;
  // Last frame's entry moves down; this frame's starts empty, and stays unknown unless the
  // frame gets as far as its overlays.
  std::rotate(Shown.rbegin(), Shown.rbegin() + 1, Shown.rend());
  Shown[0].Known = false;
  Shown[0].AllChanged = true;
  Shown[0].Overlays.clear();
  Shown[0].Changed.clear();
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
  const std::uint64_t content = Basic->BackBuffer->ContentStamp();
  const TShown& last = Shown[1];
  const TShown& beforeLast = Shown[2];
  // The back buffer as the last frame left it, or as the frame before left it, with the scene
  // that changed between the two still to come from the kept copy.
  const bool backGood = storeGood && last.Known && content == last.Stamp;
  const bool twoOld = storeGood && !backGood && beforeLast.Known && content == beforeLast.Stamp && !last.AllChanged;
  // The last walk's pictures stand for this frame's too: nothing they were painted from moved.
  const bool unwalked = storeGood && Inputs.Same(g);
  if (!unwalked) std::swap(Old, New);
  if (!storeGood) {
    DrawWhole(g);
    return;
  }
  const std::uint64_t losses = Losses();
  TPoint shift;
  Dirty.Reset(Kept.Width(), Kept.Height());
  if (unwalked) {
    g.ViewCellX = New.ViewCell.X;
    g.ViewCellY = New.ViewCell.Y;
    ++Counts.Unwalked;
  } else {
    Walk(g, TMode::Record);
    if (Unkeepable || (!MarkUnmoved() && !MarkChanges(shift))) {
      DrawWhole(g);
      return;
    }
  }
  const bool moved = shift != TPoint{};
  if (!moved && backGood)
    for (const TRect& r : last.Overlays) Dirty.Mark(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
  // Past three quarters of the screen, the whole screen in one piece costs less than its parts,
  // and nothing of the kept copy needs to reach the back buffer first.
  const bool whole = Dirty.MarkedEighths() > 6;
  if (whole) Dirty.MarkAll();
  const bool fromTwoOld = !moved && !whole && twoOld;
  if (moved) {
    Kept.Move(shift);
    Basic->BackBuffer->HintMoved(shift);
  }
  // What the frame before drew over its scene, and what the last frame's scene changed.
  if (fromTwoOld && !(GiveParts(Kept, beforeLast.Overlays) && GiveParts(Kept, last.Changed))) {
    Valid = false;
    return;
  }
  if (!fromTwoOld && !whole && (moved || !backGood)) {
    const TSurfaceLock lock(*Basic->BackBuffer, [](HRESULT result) { return Basic->CheckResult(result); });
    if (!lock.Locked()) {
      Valid = false;
      return;
    }
    Kept.GiveAll(lock.Desc());
  }
  std::vector<TRect> rects = Dirty.Empty() ? std::vector<TRect>{} : Dirty.Rects();
  Repaint(g, rects);
  {
    const TSurfaceLock lock(*Basic->BackBuffer, [](HRESULT result) { return Basic->CheckResult(result); }, nullptr,
                            LockWait | LockReadOnly);
    if (!lock.Locked()) {
      Valid = false;
      return;
    }
    Kept.Take(lock.Desc(), rects);
  }
  if (!moved && !whole) {
    Shown[0].Changed = std::move(rects);
    Shown[0].AllChanged = false;
  }
  if (fromTwoOld) ++Counts.TwoFramesOld;
  ++(moved ? Counts.Moved : backGood || fromTwoOld ? Counts.Patched : Counts.FromStore);
  Finish(g, losses);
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
    if (!Meets(bounds, p.X, p.Y, p.Width(), p.Height())) continue;
    // The rectangles do not overlap, so no pixel gets the same picture twice.
    for (const TRect& r : rects)
      if (Meets(r, p.X, p.Y, p.Width(), p.Height())) Replay(g, p, r);
  }
}

void TKeptScene::Finish(TSystem& g, std::uint64_t lossesBefore) {
  // A loss while painting leaves holes in what was painted.
  if (Losses() != lossesBefore) Valid = false;
  Key = CurrentKey();
  Mode = TMode::Overlay;
  g.Watch = this;
}

void TKeptScene::Overlaid(TSystem& g) {
  if (Mode == TMode::Overlay && g.Watch == this && Basic && Basic->BackBuffer) {
    Shown[0].Stamp = Basic->BackBuffer->ContentStamp();
    Shown[0].Known = true;
  }
  g.Watch = nullptr;
  Mode = TMode::Off;
}
