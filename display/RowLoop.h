#pragma once
// The one row loop of every same-size copy: the area comes clipped, the look (display/PixelLooks.h)
// decides each pixel, and looks that can do sixteen bytes at once do so where SSE2 is there.
#include <cstdint>

#include "display/BlitKernels.h"
#include "display/PixelAccess.h"
#include "display/PixelLooks.h"

#if defined(__SSE2__)
// A look with a sixteen-byte form has Keeps and a vector Value beside its pixel ones.
template <class Look>
concept TVectorLook = requires(const Look& look, __m128i v) { look.Keeps(look.Value(v), 0, 0); };

// Whole blocks only; returns how many pixels it did. A flush-with-the-end overlapping last block
// would read back bytes just stored, which stalls store forwarding.
template <int Bytes, class Look>
std::int32_t VectorRow(std::uint8_t* d, const std::uint8_t* s, std::int32_t width, std::int32_t x, std::int32_t y,
                       Look look) {
  constexpr std::int32_t PerVector = 16 / Bytes;
  // No branch on the pixels: run edges fall anywhere, and mispredictions cost more than a blend.
  auto blend = [look](__m128i v, __m128i under, std::int32_t at, std::int32_t row) {
    const __m128i keep = look.Keeps(v, at, row);
    return _mm_or_si128(_mm_and_si128(keep, under), _mm_andnot_si128(keep, look.Value(v)));
  };
  std::int32_t i = 0;
  for (; i + PerVector <= width; i += PerVector) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + std::ptrdiff_t{i} * Bytes));
    auto* out = reinterpret_cast<__m128i*>(d + std::ptrdiff_t{i} * Bytes);
    _mm_storeu_si128(out, blend(v, _mm_loadu_si128(out), x + i, y));
  }
  // Then eight bytes the same way, so a 60-pixel row ends without a scalar loop.
  if (i + PerVector / 2 <= width) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + std::ptrdiff_t{i} * Bytes));
    auto* out = reinterpret_cast<__m128i*>(d + std::ptrdiff_t{i} * Bytes);
    _mm_storel_epi64(out, blend(v, _mm_loadl_epi64(out), x + i, y));
    i += PerVector / 2;
  }
  return i;
}
#endif

// dest and source are the surfaces' first pixels; area lies on both. Area and look are taken by value:
// copies no pixel store can alias stay in registers.
template <int Bytes, class Look>
void CopyRows(TPixelSpan dest, TConstPixelSpan source, const TCopyArea area, const Look look) {
  for (std::int32_t j = 0; j < area.Height; ++j) {
    const std::int32_t y = area.Y + j;
    const std::uint8_t* s = source.Pixels + std::ptrdiff_t{area.SourceY + j} * source.Pitch +
                            std::ptrdiff_t{area.SourceX} * Bytes;
    std::uint8_t* d = dest.Pixels + std::ptrdiff_t{y} * dest.Pitch + std::ptrdiff_t{area.X} * Bytes;
    std::int32_t i = 0;
#if defined(__SSE2__)
    if constexpr (Bytes != 3 && TVectorLook<Look>) i = VectorRow<Bytes>(d, s, area.Width, area.X, y, look);
#endif
    for (; i < area.Width; ++i) {
      const std::uint32_t v = LoadPixel<Bytes>(s + std::ptrdiff_t{i} * Bytes);
      if (look.Writes(v, area.X + i, y)) StorePixel<Bytes>(d + std::ptrdiff_t{i} * Bytes, look.Value(v));
    }
  }
}
