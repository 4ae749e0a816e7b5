// The painter's walk over the view diamond: terrain columns back to front, persons in their
// cells' turn, then every drawn person once more as a see-through pattern. Nothing is sorted;
// the fixed walking order alone puts near things over far things.
#include <algorithm>
#include <array>

#include "platform/Settings.h"
#include "world/GameSystem.h"
#include "world/ColumnCover.h"
#include "world/Globals.h"
#include "world/Host.h"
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

// A cell of the view as this frame paints it, found before anything is painted, so that a
// column can be told what the columns in front of it will cover.
// Left uninitialised until looked at: the view's cells are filled anew every frame.
struct TViewCell {
  TPoint Cell, Anchor;
  std::uint8_t Light, Tile;
  bool Seen;
  TLook Look;
  TColumnCover::TColumn Column;
};

void LookAt(const TSystem& g, TPoint cell, TPoint anchor, TViewCell& v) {
  v.Cell = cell;
  v.Anchor = anchor;
  v.Light = g.Map->GetCell(Light, cell.X, cell.Y);
  v.Seen = v.Light != 0 || g.Map->GetCell(Explored, cell.X, cell.Y) != 0;
  v.Tile = 0;
  v.Look = TLook::Full;
  v.Column = TColumnCover::None;
  if (!v.Seen) return;
  v.Tile = g.Map->GetCell(Terrain, cell.X, cell.Y);
  const bool water = v.Tile / sheet::EdgeVariants == WaterKind;
  v.Look = LookOf(v.Light, water);
  // Water sits one level low.
  v.Column.Low = water ? -1 : 0;
  v.Column.Top = v.Column.Low + g.Map->DrawnHeight(cell.X, cell.Y);
  v.Column.Group = g.Cover->GroupOf(v.Tile);
  // At 8 bits a shaded tile is a screen door: it writes only some of its pixels.
  v.Column.Opaque = v.Look == TLook::Full || BytesPerPixel != 1;
}

// Room for the larger view's cells.
using TViewCells = std::array<TViewCell, static_cast<std::size_t>((2 * View800.HalfHeight + 1) * (2 * View800.HalfWidth + 1))>;
static_assert(View800.HalfHeight >= View640.HalfHeight && View800.HalfWidth >= View640.HalfWidth);

std::size_t CellIndex(std::int32_t row, std::int32_t column, std::int32_t columns) {
  return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
}

// One of the columns in front, if the view paints it where the cell steps put it.
const TColumnCover::TColumn& InFront(const TViewCells& cells, std::int32_t row, std::int32_t column,
                                     std::int32_t rows, std::int32_t columns, const TViewCell& self, TPoint step) {
  if (row >= rows || column < 0 || column >= columns) return TColumnCover::None;
  const TViewCell& n = cells[CellIndex(row, column, columns)];
  if (!n.Seen || n.Anchor.X - self.Anchor.X != step.X || n.Anchor.Y - self.Anchor.Y != step.Y) return TColumnCover::None;
  return n.Column;
}

void PaintColumn(TSystem& g, TScenePainter& painter, const TViewCell& v, const TColumnCover::TColumn& downLeft,
                 const TColumnCover::TColumn& downRight, const TColumnCover::TColumn& down) {
  const TColumnCover::TColumn& c = v.Column;
  // A top tile with nothing in front as tall shows its face: no need to ask.
  const std::int32_t tallest = std::max({downLeft.Top, downRight.Top, down.Top});
  const bool ask = g.HideCoveredTiles && c.Group >= 0;
  // Bottom tile first.
  for (std::int32_t level = c.Low; level <= c.Top; ++level) {
    if (ask && (level < c.Top || tallest > c.Top) && g.Cover->Hidden(c, level, downLeft, downRight, down)) continue;
    painter.Terrain(*g.Tiles[v.Tile], {v.Anchor.X, v.Anchor.Y - StepHeight * level}, v.Look);
  }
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
  g.Cover->Prepare(Basic ? Basic->SpriteSheets[1].Get() : nullptr, g.Tiles);

  const std::int32_t rows = 2 * view.Extent.HalfHeight + 1, columns = 2 * view.Extent.HalfWidth + 1;
  TViewCells cells;
  std::size_t count = 0;
  ForEachViewCell(view, [&](TPoint cell, TPoint anchor) { LookAt(g, cell, anchor, cells[count++]); });

  TDrawList drawn;
  for (std::int32_t row = 0; row < rows; ++row) {
    // Rows alternate between starting half a cell left and not; the row below is offset the
    // other way.
    const std::int32_t shifted = (row - view.Extent.HalfHeight) % 2 != 0 ? 0 : -1;
    for (std::int32_t column = 0; column < columns; ++column) {
      const TViewCell& v = cells[CellIndex(row, column, columns)];
      painter.EnterCell(v.Cell, v.Anchor);
      if (!v.Seen) continue;
      PaintColumn(g, painter, v,
                  InFront(cells, row + 1, column + shifted, rows, columns, v, {-HalfCellW, HalfCellH}),
                  InFront(cells, row + 1, column + shifted + 1, rows, columns, v, {HalfCellW, HalfCellH}),
                  InFront(cells, row + 2, column, rows, columns, v, {0, 2 * HalfCellH}));
      if (v.Light != 0) PaintPersonOn(g, view, painter, v.Cell, v.Anchor, drawn);  // dark cells hide persons
    }
  }
  PaintSeeThrough(g, painter, drawn);
}
