/*
 * Takes a snapshot of the values a scene walk reads and tells whether the live ones still match
 * it. Both sides are built by LooksOf, so a new input added there is stored and compared alike,
 * while one left out goes unnoticed.
 */
#include "world/SceneInputs.h"

#include <algorithm>

#include "world/Globals.h"

// TLooks spells these sizes out, and LooksOf indexes its arrays by the system's.
static_assert(std::tuple_size_v<decltype(TSystem::Tiles)> == 24 && std::tuple_size_v<decltype(TSystem::FrameRects)> == 12 &&
              std::tuple_size_v<decltype(TSystem::Persons)> == 4);

TSceneInputs::TLooks TSceneInputs::LooksOf(const TSystem& g) {
  TLooks looks;
  looks.ViewX = g.ViewX;
  looks.ViewY = g.ViewY;
  looks.ScrollX = g.ScrollX;
  looks.ScrollY = g.ScrollY;
  looks.Selected = g.Selected;
  looks.WalkFrame = WalkFrame;
  looks.FreeView = g.FreeView;
  looks.HideCoveredTiles = g.HideCoveredTiles;
  for (std::size_t n = 0; n < g.Persons.size(); ++n)
    if (const TPerson* p = g.Persons[n].get())
      looks.Persons[n] = {true, p->X, p->Y, p->StepX, p->StepY, p->StepTicks, p->Frame, p->Direction};
  for (std::size_t i = 0; i < g.Tiles.size(); ++i)
    if (const TTile* t = g.Tiles[i].get()) looks.Tiles[i] = {t, t->SurfaceIndex, t->SourceRect};
  looks.FrameRects = g.FrameRects;
  return looks;
}

bool TSceneInputs::Same(const TSystem& g) const {
  // The map test must precede the read of its cells.
  return Known && g.Map && LooksOf(g) == Looks && std::equal(Cells.begin(), Cells.end(), g.Map->Cells.begin());
}

void TSceneInputs::Take(const TSystem& g) {
  Known = g.Map != nullptr;
  if (!Known) return;
  Looks = LooksOf(g);
  Cells = g.Map->Cells;
}
