// The isometric projection of the cell diamond; heights and the view's pixel scroll play no part.
#include "world/GameSystem.h"
#include "world/Map.h"
#include "world/SheetLayout.h"

namespace {
using iso::CellH;
using iso::CellW;
using iso::HalfCellH;
using iso::HalfCellW;

TPoint ViewCell() { return GameSystem ? TPoint{GameSystem->ViewCellX, GameSystem->ViewCellY} : TPoint{}; }
}  // namespace

TPoint TMap::MapToScreen(TPoint cell) const {
  const TPoint view = ViewCell();
  const std::int32_t dx = cell.X - view.X;
  const std::int32_t dy = cell.Y - view.Y;
  return {HalfCellW * (dx + dy) + 150, HalfCellH * (dy - dx) - 123};
}

TPoint TMap::ScreenToMap(TPoint point) const {
  const TPoint view = ViewCell();
  const std::int32_t qx = point.X / CellW;
  const std::int32_t rx = point.X % CellW;
  const std::int32_t qy = (point.Y + 25) / CellH;
  const std::int32_t ry = (point.Y + 25) % CellH;
  TPoint cell{view.X + qx - qy - 6, view.Y + qx + qy + 1};
  // Corner triangles of the box outside the diamond belong to the four neighbours;
  // a point on an edge line stays with the box's own cell. Exact integer edge tests.
  const std::int32_t falling = HalfCellH * rx + HalfCellW * ry;
  const std::int32_t rising = HalfCellH * rx - HalfCellW * ry;
  constexpr std::int32_t edge = HalfCellW * HalfCellH;
  if (falling < edge)
    cell.Y -= 1;
  else if (falling > 3 * edge)
    cell.Y += 1;
  else if (rising > edge)
    cell.X += 1;
  else if (rising < -edge)
    cell.X -= 1;
  return cell;
}
