/*
 * Each draw hands the anchor, surface index and source rectangle to the GameSystem blitter for the
 * wanted effect.
 */
#include "world/Sprites.h"

#include "world/GameSystem.h"

void TTile::Draw(const TPoint& p) {
  if (GameSystem) GameSystem->Blit(p.X, p.Y, SurfaceIndex, SourceRect, false);
}

void TTile::DrawSeeThrough(const TPoint& p) {
  if (GameSystem) GameSystem->BlitScreenDoor(p.X, p.Y, SurfaceIndex, SourceRect, false);
}

void TTile::DrawShaded(const TPoint& p, bool dark) {
  // With GameSystem null, nothing is drawn and the caller isn't told.
  if (!GameSystem) return;
  if (dark)
    GameSystem->BlitHalf(p.X, p.Y, SurfaceIndex, SourceRect, false);
  else
    GameSystem->BlitThreeQuarter(p.X, p.Y, SurfaceIndex, SourceRect, false);
}
