// The isometric projection: a cell is a 60 x 28 diamond; X + 1 is 30 right and 14 up,
// Y + 1 is 30 right and 14 down.
#include "world/GameSystem.h"
#include "world/Map.h"

namespace {
TPoint ViewCell() { return GameSystem ? TPoint{GameSystem->ViewCellX, GameSystem->ViewCellY} : TPoint{}; }
}  // namespace

TPoint TMap::MapToScreen(TPoint cell) const {
  const TPoint view = ViewCell();
  const std::int32_t dx = cell.X - view.X;
  const std::int32_t dy = cell.Y - view.Y;
  return {30 * (dx + dy) + 150, 14 * (dy - dx) - 123};
}

TPoint TMap::ScreenToMap(TPoint point) const {
  const TPoint view = ViewCell();
  const std::int32_t qx = point.X / 60;
  const std::int32_t rx = point.X % 60;
  const std::int32_t qy = (point.Y + 25) / 28;
  const std::int32_t ry = (point.Y + 25) % 28;
  TPoint cell{view.X + qx - qy - 6, view.Y + qx + qy + 1};
  // Corner triangles of the box outside the diamond belong to the four neighbours;
  // a point on an edge line stays with the box's own cell.
  if (7 * rx + 15 * ry < 210)
    cell.Y -= 1;
  else if (7 * rx + 15 * ry > 630)
    cell.Y += 1;
  else if (7 * rx - 15 * ry > 210)
    cell.X += 1;
  else if (7 * rx - 15 * ry < -210)
    cell.X -= 1;
  return cell;
}
