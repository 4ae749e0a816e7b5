// The painter's walk over the view diamond: terrain columns back to front, persons in their
// cells' turn, then every drawn person once more as a see-through pattern. Nothing is sorted;
// the fixed walking order alone puts near things over far things.
#include <algorithm>
#include <array>

#include "platform/Settings.h"
#include "world/GameSystem.h"
#include "world/Globals.h"
#include "world/ScenePainter.h"
#include "world/SheetLayout.h"

namespace {
using iso::CellW;
using iso::HalfCellH;
using iso::HalfCellW;
using iso::StepHeight;

struct TViewExtent {
  std::int32_t HalfWidth, HalfHeight, CentreX, CentreY;
};
constexpr TViewExtent View640{7, 20, 10, 5};
constexpr TViewExtent View800{7, 24, 11, 6};

// Where this frame looks, worked out once before anything is painted.
struct TSceneView {
  TViewExtent Extent;
  TPoint Centre;
  TPoint Offset;  // pixels the whole picture moves against the cell grid
  std::array<TPoint, 4> Walk{};  // each person's walk offset, by number
};

// The screen move of a cell step (dx, dy) at height 0.
constexpr TPoint ScreenStep(std::int32_t dx, std::int32_t dy) { return {(dx + dy) * HalfCellW, (dy - dx) * HalfCellH}; }

TPoint WalkOffset(const TPerson& p) {
  const std::int32_t frames = SafeDivisor(WalkFrame);
  const TPoint step = ScreenStep(p.StepX, p.StepY);
  return {(step.X * p.StepTicks) / frames, (step.Y * p.StepTicks) / frames};
}

TSceneView PickView(const TSystem& g) {
  TSceneView view{Use800x600 ? View800 : View640, {}, {}, {}};
  for (std::size_t n = 1; n < g.Persons.size(); ++n)
    if (g.Persons[n]) view.Walk[n] = WalkOffset(*g.Persons[n]);
  TPoint origin{g.ViewX, g.ViewY};
  view.Offset = {g.ScrollX, g.ScrollY};
  // The view glides with the selected person while it steps, so that person stays put.
  if (!g.FreeView && g.Selected >= 1 && g.Selected <= 3 && g.Persons[static_cast<std::size_t>(g.Selected)]) {
    const TPerson& p = *g.Persons[static_cast<std::size_t>(g.Selected)];
    origin = {p.X, p.Y};
    view.Offset = view.Walk[static_cast<std::size_t>(g.Selected)];
  }
  view.Centre = {origin.X + view.Extent.CentreX, origin.Y + view.Extent.CentreY};
  return view;
}

// Rows of half cells top to bottom, cells left to right; each cell with its scrolled height-0
// anchor. Every two rows the first cell moves by (X - 1, Y + 1).
template <class TVisit>
void ForEachViewCell(const TSceneView& view, TVisit&& visit) {
  const TViewExtent& e = view.Extent;
  std::int32_t a = 1 - e.HalfWidth;
  std::int32_t b = -e.HalfHeight;
  for (std::int32_t r = -e.HalfHeight; r <= e.HalfHeight; ++r) {
    std::int32_t rowX;
    if (r % 2 != 0) {
      rowX = 0;
      ++b;
    } else {
      rowX = -HalfCellW;
      --a;
    }
    const std::int32_t rowY = (r + e.HalfHeight) * HalfCellH + HalfCellH;
    for (std::int32_t column = 0; column < 2 * e.HalfWidth + 1; ++column)
      visit(TPoint{view.Centre.X + a + column, view.Centre.Y + b + column},
            TPoint{rowX + CellW * column - view.Offset.X, rowY - view.Offset.Y});
  }
}

// Water shows at full brightness wherever it is lit at all.
TLook LookOf(std::uint8_t light, bool water) {
  if (light == 2 || (water && light != 0)) return TLook::Full;
  return light == 0 ? TLook::Half : TLook::ThreeQuarter;
}

void PaintColumn(TSystem& g, TScenePainter& painter, TPoint cell, TPoint anchor, std::uint8_t light) {
  const std::uint8_t tile = g.Map->GetCell(Terrain, cell.X, cell.Y);
  const bool water = tile / sheet::EdgeVariants == WaterKind;
  const TLook look = LookOf(light, water);
  const std::int32_t height = g.Map->DrawnHeight(cell.X, cell.Y);
  // Bottom tile first; water sits one level low.
  for (std::int32_t k = 0; k <= height; ++k)
    painter.Terrain(*g.Tiles[tile], {anchor.X, anchor.Y - StepHeight * k + (water ? StepHeight : 0)}, look);
}

struct TDrawn {
  TPoint Anchor;
  std::int32_t Number;
};
// At most six entries occur: three persons, each from at most two cells.
struct TDrawList {
  std::array<TDrawn, 100> Entries{};
  std::size_t Count = 0;
  void Add(TPoint anchor, std::int32_t number) {
    if (Count < Entries.size()) Entries[Count++] = {anchor, number};
  }
};

// A person is marked on the cell it stands on and, while stepping, on the one it steps onto
// (its number + 100). Both marks give one anchor: the cell it leaves, moved by its walk, on the
// higher of the two cells, so it stays above the terrain of both.
void PaintPersonOn(TSystem& g, const TSceneView& view, TScenePainter& painter, TPoint cell, TPoint anchor, TDrawList& drawn) {
  const std::uint8_t mark = g.Map->GetCell(Occupant, cell.X, cell.Y);
  const bool standing = mark >= 1 && mark <= 3;
  if (!standing && !(mark >= 101 && mark <= 103)) return;
  const std::int32_t number = standing ? mark : mark - 100;
  TPerson* person = g.Persons[static_cast<std::size_t>(number)].get();
  if (!person) return;
  TPoint from = cell;
  TPoint fromAnchor = anchor;
  if (!standing) {
    const TPoint back = ScreenStep(person->StepX, person->StepY);
    from = {cell.X - person->StepX, cell.Y - person->StepY};
    fromAnchor = {anchor.X - back.X, anchor.Y - back.Y};
  }
  const std::int32_t top = std::max(g.Map->DrawnHeight(from.X, from.Y),
                                    g.Map->DrawnHeight(from.X + person->StepX, from.Y + person->StepY));
  const TPoint walk = view.Walk[static_cast<std::size_t>(number)];
  const TPoint at{fromAnchor.X + walk.X, fromAnchor.Y - StepHeight * top - sheet::PersonLift + walk.Y};
  painter.Person(*person, at);
  drawn.Add(at, number);
}

void PaintSeeThrough(TSystem& g, TScenePainter& painter, const TDrawList& drawn) {
  for (std::size_t i = 0; i < drawn.Count; ++i)
    painter.SeeThrough(*g.Persons[static_cast<std::size_t>(drawn.Entries[i].Number)], drawn.Entries[i].Anchor);
}
}  // namespace

void PaintScene(TSystem& g, TScenePainter& painter) {
  if (!g.Map) return;
  const TSceneView view = PickView(g);
  g.ViewCellX = view.Centre.X;
  g.ViewCellY = view.Centre.Y - view.Extent.HalfHeight;

  TDrawList drawn;
  ForEachViewCell(view, [&](TPoint cell, TPoint anchor) {
    painter.EnterCell(cell, anchor);
    const std::uint8_t light = g.Map->GetCell(Light, cell.X, cell.Y);
    if (light == 0 && g.Map->GetCell(Explored, cell.X, cell.Y) == 0) return;  // never seen
    PaintColumn(g, painter, cell, anchor, light);
    if (light != 0) PaintPersonOn(g, view, painter, cell, anchor, drawn);  // dark cells hide persons
  });
  PaintSeeThrough(g, painter, drawn);
}
