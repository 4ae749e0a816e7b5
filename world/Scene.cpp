// The scene into the back buffer: cleared, then painted through the blitters.
#include "media/DDUtils.h"
#include "world/GameSystem.h"
#include "world/Host.h"
#include "world/ScenePainter.h"

namespace {
class TBlitPainter final : public TScenePainter {
 public:
  void Terrain(TTile& tile, const TPoint& anchor, TLook look) override {
    if (look == TLook::Full)
      tile.Draw(anchor);
    else
      tile.DrawShaded(anchor, look == TLook::Half);
  }
  void Person(TPerson& person, const TPoint& anchor) override { person.Draw(anchor); }
  void SeeThrough(TPerson& person, const TPoint& anchor) override { person.DrawSeeThrough(anchor); }
};
}  // namespace

void TSystem::DrawScene() {
  if (!Basic || !Basic->BackBuffer || !Map) return;
  ClearSurface(Basic->BackBuffer, 0);
  TBlitPainter painter;
  PaintScene(*this, painter);
}
