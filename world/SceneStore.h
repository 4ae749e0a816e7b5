#pragma once
// The composed scene kept beside the back buffer, in its format: the back buffer itself may be
// flipped away or drawn over after the scene, this copy is not. It is kept as a ring in both
// directions, so that moving the whole picture with the view moves only its origin.
#include <cstdint>
#include <vector>

#include "display/DirectDraw.h"
#include "platform/Types.h"

class TSceneStore {
 public:
  // Room for that many bytes, touched now, so that the first frame does not pay for it.
  void Reserve(std::size_t bytes) { Pixels.assign(bytes, 0); }
  // Sized and laid out for a back buffer described so; the pixels are undefined until taken.
  void Shape(const TSurfaceDesc& back);
  // The kept picture moves by `shift` on the screen; what it uncovers holds stale pixels.
  void Move(TPoint shift);
  // From the locked back buffer, the rectangles (cut to the screen) or everything.
  void Take(const TSurfaceDesc& back, const std::vector<TRect>& rects);
  void TakeAll(const TSurfaceDesc& back) { Take(back, {TRect{0, 0, Columns, Lines}}); }
  // Into the locked back buffer, the rectangles (cut to the screen) or everything.
  void Give(const TSurfaceDesc& back, const std::vector<TRect>& rects) const;
  void GiveAll(const TSurfaceDesc& back) const { Give(back, {TRect{0, 0, Columns, Lines}}); }
  // Screen row y, as the back buffer lays it out.
  void ReadRow(std::int32_t y, std::uint8_t* out) const;

  std::int32_t Width() const { return Columns; }
  std::int32_t Height() const { return Lines; }

 private:
  // Hands `copy` the ring's pieces of screen row y, columns [left, right) of the screen.
  template <class TByte, class TCopy>
  void Row(TByte* ring, std::int32_t y, std::int32_t left, std::int32_t right, TCopy copy) const;

  std::int32_t Columns = 0, Lines = 0, Bytes = 0, RowBytes = 0;
  TPoint Origin;  // where the screen's top-left pixel lies in the ring
  std::vector<std::uint8_t> Pixels;
};
