#pragma once
// The scene's pictures handed to the sprites, which draw through the blitters.
#include "world/Person.h"
#include "world/ScenePainter.h"
#include "world/Sprites.h"

class TBlitPainter : public TScenePainter {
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
