#pragma once
// The composed scene kept beside the back buffer, in its format: the back buffer itself may be
// flipped away or drawn over after the scene, this copy is not.
#include <cstdint>
#include <vector>

#include "display/DirectDraw.h"
#include "platform/Types.h"

class TSceneStore {
 public:
  // Sized and laid out for a back buffer described so.
  void Shape(const TSurfaceDesc& back);
  // From the locked back buffer, the rectangles (inside both) or everything.
  void Take(const TSurfaceDesc& back, const std::vector<TRect>& rects);
  void TakeAll(const TSurfaceDesc& back);
  // Into the locked back buffer, moved by `shift`; what it does not cover is left alone.
  void Give(const TSurfaceDesc& back, TPoint shift) const;

  std::int32_t Width() const { return Columns; }
  std::int32_t Height() const { return Lines; }
  std::int32_t Pitch() const { return RowBytes; }
  const std::uint8_t* Row(std::int32_t y) const { return Pixels.data() + static_cast<std::ptrdiff_t>(y) * RowBytes; }

 private:
  std::int32_t Columns = 0, Lines = 0, Bytes = 0, RowBytes = 0;
  std::vector<std::uint8_t> Pixels;
};
