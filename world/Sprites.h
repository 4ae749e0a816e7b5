#pragma once
// Things drawn on the isometric view. Every draw takes the picture's bottom-centre anchor.
#include <cstdint>

#include "platform/Types.h"

class TTile {
 public:
  TTile() = default;
  TTile(std::int32_t surfaceIndex, const TRect& sourceRect) : SurfaceIndex(surfaceIndex), SourceRect(sourceRect) {}
  virtual ~TTile() = default;
  TTile(const TTile&) = delete;
  TTile& operator=(const TTile&) = delete;

  virtual void Draw(const TPoint& p);
  // One pixel in three, so whatever lies behind shows through.
  virtual void DrawSeeThrough(const TPoint& p);
  // Half brightness when dark, three-quarter otherwise.
  virtual void DrawShaded(const TPoint& p, bool dark);

  std::int32_t SurfaceIndex = 0;
  TRect SourceRect{};
};

// A numbered object on a map cell, with no picture of its own.
class TMirage : public TTile {
 public:
  explicit TMirage(std::int32_t number) : Number(number) {}
  virtual bool Update() { return true; }

  std::int32_t Number = 0;
  std::int32_t X = 0;
  std::int32_t Y = 0;
};
