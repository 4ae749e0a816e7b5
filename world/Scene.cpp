// The scene into the back buffer: kept from the last frame and patched, or cleared and painted
// whole through the blitters.
#include "media/DDUtils.h"
#include "world/BlitPainter.h"
#include "world/GameSystem.h"
#include "world/Host.h"
#include "world/ColumnCover.h"
#include "world/KeptScene.h"

TSystem::TSystem() : Kept(std::make_unique<TKeptScene>()), Cover(std::make_unique<TColumnCover>()) {}

TSystem::~TSystem() = default;

void TSystem::DrawScene() {
  if (KeepScene) {
    Kept->Draw(*this);
    return;
  }
  Kept->Overlaid(*this);
  Kept->Forget();
  DrawFreshScene();
}

void TSystem::DrawFreshScene() {
  if (!Basic || !Basic->BackBuffer || !Map) return;
  TBlitWatch* const watch = Watch;
  Watch = nullptr;
  ClearSurface(Basic->BackBuffer, 0);
  TBlitPainter painter;
  PaintScene(*this, painter);
  Watch = watch;
}

void TSystem::SceneOverlaid() { Kept->Overlaid(*this); }
