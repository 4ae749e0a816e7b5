#pragma once
// The one row loop of every same-size copy: the area comes clipped, the look (display/PixelLooks.h)
// decides each pixel, and looks that can do a vector of pixels at once do so, Width bytes at a
// time: 16 everywhere, 32 when inlined into a function compiled for AVX2 (display/BlitKernels.cpp).
#include <cstdint>
#include <cstring>

#include "display/BlitKernels.h"
#include "display/PixelAccess.h"
#include "display/PixelLooks.h"

#if defined(__GNUC__)
// A look with a vector form has Lanes beside its pixel Writes and Value.
template <class Look, int Bytes>
concept TVectorLook = requires(const Look& look, typename TVectorOf<Bytes, 16>::Type& v,
                               TLanes<typename TVectorOf<Bytes, 16>::Type>& out) { look.Lanes(v, 0, 0, out); };

// No branch on the pixels: run edges fall anywhere, and mispredictions cost more than a blend.
// What a block of pixels becomes over the pixels under it.
template <int Bytes, int Width, class Look>
[[gnu::always_inline]] inline void Blend(typename TVectorOf<Bytes, Width>::Type& out, const std::uint8_t* d,
                                         const std::uint8_t* s, std::int32_t x, std::int32_t y, const Look& look) {
  using V = typename TVectorOf<Bytes, Width>::Type;
  V v, under;
  std::memcpy(&v, s, Width);
  std::memcpy(&under, d, Width);
  TLanes<V> lanes{};
  look.Lanes(v, x, y, lanes);
  out = (lanes.Keep & under) | (~lanes.Keep & lanes.Value);
}

template <int Bytes, int Width, class Look>
[[gnu::always_inline]] inline void BlendBlock(std::uint8_t* d, const std::uint8_t* s, std::int32_t x, std::int32_t y, const Look& look) {
  typename TVectorOf<Bytes, Width>::Type out;
  Blend<Bytes, Width>(out, d, s, x, y, look);
  std::memcpy(d, &out, Width);
}

// A row in blocks of Width bytes, the last one flush with the row's end and so overlapping the
// one before it: no tail of smaller blocks or single pixels, whose branches and steps cost more
// than the block they save. The last block is loaded before anything is stored, so it never
// reads bytes just stored (that would stall store forwarding), and stored last, over the same
// values the block before wrote where they overlap. A row narrower than a block takes blocks of
// half the width, down to two pixels; returns how many pixels it did.
template <int Bytes, int Width, class Look>
[[gnu::always_inline]] inline std::int32_t VectorRow(std::uint8_t* d, const std::uint8_t* s, std::int32_t width, std::int32_t x,
                                      std::int32_t y, const Look& look) {
  constexpr std::int32_t PerVector = Width / Bytes;
  if (width >= PerVector) {
    using V = typename TVectorOf<Bytes, Width>::Type;
    const std::int32_t lastAt = width - PerVector;
    V last;
    Blend<Bytes, Width>(last, d + std::ptrdiff_t{lastAt} * Bytes, s + std::ptrdiff_t{lastAt} * Bytes, x + lastAt, y, look);
    for (std::int32_t i = 0; i < lastAt; i += PerVector)
      BlendBlock<Bytes, Width>(d + std::ptrdiff_t{i} * Bytes, s + std::ptrdiff_t{i} * Bytes, x + i, y, look);
    std::memcpy(d + std::ptrdiff_t{lastAt} * Bytes, &last, Width);
    return width;
  }
  if constexpr (Width / 2 >= 2 * Bytes) return VectorRow<Bytes, Width / 2>(d, s, width, x, y, look);
  return 0;
}
#endif

// dest and source are the surfaces' first pixels; area lies on both. Area and look are taken by value:
// copies no pixel store can alias stay in registers.
template <int Bytes, int Width, class Look>
[[gnu::always_inline]] inline void CopyRows(TPixelSpan dest, TConstPixelSpan source, const TCopyArea area, const Look look) {
  for (std::int32_t j = 0; j < area.Height; ++j) {
    const std::int32_t y = area.Y + j;
    const std::uint8_t* s = source.Pixels + std::ptrdiff_t{area.SourceY + j} * source.Pitch +
                            std::ptrdiff_t{area.SourceX} * Bytes;
    std::uint8_t* d = dest.Pixels + std::ptrdiff_t{y} * dest.Pitch + std::ptrdiff_t{area.X} * Bytes;
    std::int32_t i = 0;
#if defined(__GNUC__)
    if constexpr (Bytes != 3) {  // three-byte pixels make no lanes
      if constexpr (TVectorLook<Look, Bytes>) i = VectorRow<Bytes, Width>(d, s, area.Width, area.X, y, look);
    }
#endif
    for (; i < area.Width; ++i) {
      const std::uint32_t v = LoadPixel<Bytes>(s + std::ptrdiff_t{i} * Bytes);
      if (look.Writes(v, area.X + i, y)) StorePixel<Bytes>(d + std::ptrdiff_t{i} * Bytes, look.Value(v));
    }
  }
}
