#include "world/Sprites.h"

void TTile::Draw(const TPoint&) {}
void TTile::DrawSeeThrough(const TPoint&) {}
void TTile::DrawShaded(const TPoint&, bool) {}
