#pragma once
// The scene as pictures in painting order, apart from how they reach the screen: DrawScene
// hands them to the blitters, and a benchmark can measure what they cover.
#include "platform/Types.h"

class TSystem;
class TTile;
class TPerson;

// How a terrain tile is lit: full, three-quarter or half brightness.
enum class TLook { Full, ThreeQuarter, Half };

class TScenePainter {
 public:
  virtual ~TScenePainter() = default;
  // Before each cell of the view, seen or not, with its height-0 anchor; what follows until the
  // next cell is that cell's turn.
  virtual void EnterCell(TPoint /*cell*/, TPoint /*anchor*/) {}
  virtual void Terrain(TTile& tile, const TPoint& anchor, TLook look) = 0;
  // In its cell's turn, so terrain further forward covers it.
  virtual void Person(TPerson& person, const TPoint& anchor) = 0;
  // Over the finished scene, so a person behind raised terrain still shows faintly.
  virtual void SeeThrough(TPerson& person, const TPoint& anchor) = 0;
};

// Sets this frame's view cell, then paints the view diamond back to front: each seen cell's
// terrain column and the persons on it, then every person drawn once more see-through.
void PaintScene(TSystem& g, TScenePainter& painter);
