// The painter's walk over the view diamond: terrain columns back to front, persons in their
// cells' turn, then every drawn person once more as a see-through pattern.
#include <algorithm>
#include <array>

#include "media/DDUtils.h"
#include "platform/Settings.h"
#include "world/GameSystem.h"
#include "world/Globals.h"
#include "world/Host.h"
#include "world/SheetLayout.h"

namespace {
struct TViewExtent {
  std::int32_t HalfWidth, HalfHeight, CentreX, CentreY;
};
constexpr TViewExtent View640{7, 20, 10, 5};
constexpr TViewExtent View800{7, 24, 11, 6};

using iso::CellW;
using iso::HalfCellH;
using iso::HalfCellW;
using iso::StepHeight;
using sheet::PersonLift;

struct TDrawn {
  TPoint Anchor;
  std::int32_t Number;
};

// Stored heights above the editor's top are drawn at it, columns and the persons on them alike.
std::int32_t DrawnHeight(const TMap& map, std::int32_t x, std::int32_t y) {
  return std::min(map.GetCell(Height, x, y), MaxHeight);
}

TPoint WalkOffset(const TPerson& p) {
  const std::int32_t frames = SafeDivisor(WalkFrame);
  return {((p.StepX + p.StepY) * HalfCellW * p.StepTicks) / frames, ((p.StepY - p.StepX) * HalfCellH * p.StepTicks) / frames};
}
}  // namespace

void TSystem::DrawScene() {
  if (!Basic || !Basic->BackBuffer || !Map) return;
  ClearSurface(Basic->BackBuffer, 0);

  std::array<TDrawn, 100> drawn{};
  std::size_t drawnCount = 0;

  TPoint origin;
  TPoint offset;
  if (!FreeView && Persons[static_cast<std::size_t>(Selected)]) {
    const TPerson& p = *Persons[static_cast<std::size_t>(Selected)];
    origin = {p.X, p.Y};
    offset = WalkOffset(p);
  } else {
    origin = {ViewX, ViewY};
    offset = {ScrollX, ScrollY};
  }

  const TViewExtent& view = Use800x600 ? View800 : View640;
  const std::int32_t cx = origin.X + view.CentreX;
  const std::int32_t cy = origin.Y + view.CentreY;
  ViewCellX = cx;
  ViewCellY = cy - view.HalfHeight;

  std::int32_t a = 1 - view.HalfWidth;
  std::int32_t b = -view.HalfHeight;
  for (std::int32_t r = -view.HalfHeight; r <= view.HalfHeight; ++r) {
    std::int32_t rowX;
    if (r % 2 != 0) {
      rowX = 0;
      ++b;
    } else {
      rowX = -HalfCellW;
      --a;
    }
    const std::int32_t rowY = (r + view.HalfHeight) * HalfCellH + HalfCellH;
    std::int32_t u = a, v = b, sx = rowX;
    for (std::int32_t column = 0; column < 2 * view.HalfWidth + 1; ++column, sx += CellW, ++u, ++v) {
      const std::int32_t x = cx + u;
      const std::int32_t y = cy + v;
      const std::uint8_t light = Map->GetCell(Light, x, y);
      if (light == 0 && Map->GetCell(Explored, x, y) == 0) continue;
      const std::uint8_t tile = Map->GetCell(Terrain, x, y);
      const std::int32_t height = DrawnHeight(*Map, x, y);
      const bool water = tile / sheet::EdgeVariants == WaterKind;
      TTile& picture = *Tiles[tile];
      for (std::int32_t k = 0; k <= height; ++k) {
        const TPoint anchor{sx - offset.X, rowY - offset.Y - StepHeight * k + (water ? StepHeight : 0)};
        if (light == 2 || (water && light != 0))
          picture.Draw(anchor);
        else
          picture.DrawShaded(anchor, light == 0);
      }
      if (light == 0) continue;

      const std::uint8_t who = Map->GetCell(Occupant, x, y);
      std::int32_t number = 0;
      TPoint anchor;
      if (who >= 1 && who <= 3) {
        number = who;
        const TPerson& p = *Persons[who];
        const TPoint walk = WalkOffset(p);
        const std::int32_t top = std::max(height, DrawnHeight(*Map, x + p.StepX, y + p.StepY));
        anchor = {sx - offset.X + walk.X, rowY - offset.Y - StepHeight * top - PersonLift + walk.Y};
      } else if (who >= 101 && who <= 103) {
        number = who - 100;
        const TPerson& p = *Persons[static_cast<std::size_t>(number)];
        const TPoint walk = WalkOffset(p);
        const std::int32_t top = std::max(height, DrawnHeight(*Map, x - p.StepX, y - p.StepY));
        anchor = {sx - offset.X + walk.X - (p.StepX + p.StepY) * HalfCellW,
                  rowY - offset.Y - StepHeight * top - PersonLift + walk.Y - (p.StepY - p.StepX) * HalfCellH};
      }
      if (number == 0 || !Persons[static_cast<std::size_t>(number)]) continue;
      Persons[static_cast<std::size_t>(number)]->Draw(anchor);
      if (drawnCount < drawn.size()) drawn[drawnCount++] = {anchor, number};
    }
  }

  for (std::size_t i = 0; i < drawnCount; ++i)
    Persons[static_cast<std::size_t>(drawn[i].Number)]->DrawSeeThrough(drawn[i].Anchor);
}
