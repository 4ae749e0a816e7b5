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
template <int Bytes, int Width, class Look>
[[gnu::always_inline]] inline void BlendBlock(std::uint8_t* d, const std::uint8_t* s, std::int32_t x, std::int32_t y, const Look& look) {
  using V = typename TVectorOf<Bytes, Width>::Type;
  V v, under;
  std::memcpy(&v, s, Width);
  std::memcpy(&under, d, Width);
  TLanes<V> lanes{};
  look.Lanes(v, x, y, lanes);
  const V out = (lanes.Keep & under) | (~lanes.Keep & lanes.Value);
  std::memcpy(d, &out, Width);
}

// Whole blocks, then one block of each smaller width down to two bytes, so a 60-pixel row ends
// without a scalar loop at any pixel size; returns how many pixels it did. A flush-with-the-end overlapping last
// block would read back bytes just stored, which stalls store forwarding.
template <int Bytes, int Width, class Look>
[[gnu::always_inline]] inline std::int32_t VectorRow(std::uint8_t* d, const std::uint8_t* s, std::int32_t width, std::int32_t x,
                                      std::int32_t y, const Look& look) {
  constexpr std::int32_t PerVector = Width / Bytes;
  std::int32_t i = 0;
  for (; i + PerVector <= width; i += PerVector)
    BlendBlock<Bytes, Width>(d + std::ptrdiff_t{i} * Bytes, s + std::ptrdiff_t{i} * Bytes, x + i, y, look);
  if constexpr (Width > 16) {
    if (i + PerVector / 2 <= width) {
      BlendBlock<Bytes, Width / 2>(d + std::ptrdiff_t{i} * Bytes, s + std::ptrdiff_t{i} * Bytes, x + i, y, look);
      i += PerVector / 2;
    }
  }
  if (i + 8 / Bytes <= width) {
    BlendBlock<Bytes, 8>(d + std::ptrdiff_t{i} * Bytes, s + std::ptrdiff_t{i} * Bytes, x + i, y, look);
    i += 8 / Bytes;
  }
  if constexpr (Bytes <= 2) {
    if (i + 4 / Bytes <= width) {
      BlendBlock<Bytes, 4>(d + std::ptrdiff_t{i} * Bytes, s + std::ptrdiff_t{i} * Bytes, x + i, y, look);
      i += 4 / Bytes;
    }
  }
  if constexpr (Bytes == 1) {
    if (i + 2 <= width) {
      BlendBlock<1, 2>(d + i, s + i, x + i, y, look);
      i += 2;
    }
  }
  return i;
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
