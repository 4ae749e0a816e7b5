#include "display/BlitKernels.h"

#include "display/PixelAccess.h"

#include <cstring>
#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Eight bytes at a time: a lane-wise "differs from the key" test without branches per pixel,
// so runs of transparent pixels cost one compare per word.
template <int Bytes>
void KeyedRowExact(std::uint8_t* d, const std::uint8_t* s, std::ptrdiff_t width, std::uint32_t key, std::uint32_t mask) {
  constexpr int LaneBits = Bytes * 8;
  constexpr int PerWord = 8 / Bytes;
  constexpr std::uint64_t Lane = (std::uint64_t{1} << LaneBits) - 1;
  constexpr std::uint64_t Ones = ~std::uint64_t{0} / Lane;  // 1 in every lane
  constexpr std::uint64_t Low = Ones * (Lane >> 1);
  constexpr std::uint64_t High = Ones << (LaneBits - 1);
  const std::uint64_t keys = Ones * key;
  const std::uint64_t masks = Ones * (mask & Lane);
  std::ptrdiff_t i = 0;
  for (; i + PerWord <= width; i += PerWord) {
    std::uint64_t w;
    std::memcpy(&w, s + i * Bytes, 8);
    const std::uint64_t x = (w ^ keys) & masks;
    // Top bit of a lane set exactly when the lane is non-zero, i.e. the pixel is opaque.
    const std::uint64_t opaque = (((x & Low) + Low) | x) & High;
    if (opaque == High) {
      std::memcpy(d + i * Bytes, &w, 8);
    } else if (opaque != 0) {
      const std::uint64_t keep = (opaque >> (LaneBits - 1)) * Lane;
      std::uint64_t o;
      std::memcpy(&o, d + i * Bytes, 8);
      o = (o & ~keep) | (w & keep);
      std::memcpy(d + i * Bytes, &o, 8);
    }
  }
  for (; i < width; ++i) {
    const std::uint32_t v = LoadPixel<Bytes>(s + i * Bytes);
    if (((v ^ key) & mask) != 0) StorePixel<Bytes>(d + i * Bytes, v);
  }
}

#if defined(__SSE2__)
// Sixteen bytes at a time; returns how many pixels it did (whole blocks only). A flush-with-the-end
// overlapping last block would read back bytes just stored, which stalls store forwarding.
// The source pixels v where their keyed bits m differ from the key, the old pixels elsewhere.
template <int Bytes>
__m128i KeyedBlend(__m128i v, __m128i under, __m128i m, __m128i keys) {
  __m128i transparent;
  if constexpr (Bytes == 1)
    transparent = _mm_cmpeq_epi8(m, keys);
  else if constexpr (Bytes == 2)
    transparent = _mm_cmpeq_epi16(m, keys);
  else
    transparent = _mm_cmpeq_epi32(m, keys);
  return _mm_or_si128(_mm_and_si128(transparent, under), _mm_andnot_si128(transparent, v));
}

template <int Bytes>
std::ptrdiff_t KeyedRowVector(std::uint8_t* d, const std::uint8_t* s, std::ptrdiff_t width, std::uint32_t key, std::uint32_t mask) {
  constexpr int PerVector = 16 / Bytes;
  __m128i keys, masks;
  if constexpr (Bytes == 1) {
    keys = _mm_set1_epi8(static_cast<char>(key));
    masks = _mm_set1_epi8(static_cast<char>(mask));
  } else if constexpr (Bytes == 2) {
    keys = _mm_set1_epi16(static_cast<short>(key));
    masks = _mm_set1_epi16(static_cast<short>(mask));
  } else {
    keys = _mm_set1_epi32(static_cast<int>(key));
    masks = _mm_set1_epi32(static_cast<int>(mask));
  }
  const bool fullMask = Bytes != 4 || mask == 0xFFFFFFFFu;
  std::ptrdiff_t i = 0;
  for (; i + PerVector <= width; i += PerVector) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * Bytes));
    // No branch on the pixels: run edges fall anywhere, and mispredictions cost more than a blend.
    auto* out = reinterpret_cast<__m128i*>(d + i * Bytes);
    _mm_storeu_si128(out, KeyedBlend<Bytes>(v, _mm_loadu_si128(out), fullMask ? v : _mm_and_si128(v, masks), keys));
  }
  // Then eight bytes the same way, so a 60-pixel row ends without a scalar loop.
  if (i + PerVector / 2 <= width) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + i * Bytes));
    auto* out = reinterpret_cast<__m128i*>(d + i * Bytes);
    _mm_storel_epi64(out, KeyedBlend<Bytes>(v, _mm_loadl_epi64(out), fullMask ? v : _mm_and_si128(v, masks), keys));
    i += PerVector / 2;
  }
  return i;
}
#endif

template <int Bytes>
void KeyedRowRange(std::uint8_t* d, const std::uint8_t* s, std::ptrdiff_t width, std::uint32_t low, std::uint32_t high,
                   std::uint32_t mask) {
  for (std::ptrdiff_t i = 0; i < width; ++i) {
    const std::uint32_t v = LoadPixel<Bytes>(s + i * Bytes);
    const std::uint32_t m = v & mask;
    if (m < low || m > high) StorePixel<Bytes>(d + i * Bytes, v);
  }
}

template <int Bytes>
void KeyedRows(TPixelSpan dest, TConstPixelSpan source, int width, int height, std::uint32_t low, std::uint32_t high,
               std::uint32_t mask) {
  for (int y = 0; y < height; ++y) {
    std::uint8_t* d = dest.Pixels + static_cast<std::ptrdiff_t>(y) * dest.Pitch;
    const std::uint8_t* s = source.Pixels + static_cast<std::ptrdiff_t>(y) * source.Pitch;
    if constexpr (Bytes == 3) {
      KeyedRowRange<3>(d, s, width, low & mask, high & mask, mask);
    } else {
      if (low == high) {
        std::ptrdiff_t done = 0;
#if defined(__SSE2__)
        done = KeyedRowVector<Bytes>(d, s, width, low & mask, mask);
#endif
        KeyedRowExact<Bytes>(d + done * Bytes, s + done * Bytes, width - done, low & mask, mask);
      } else {
        KeyedRowRange<Bytes>(d, s, width, low & mask, high & mask, mask);
      }
    }
  }
}

template <int Bytes>
void ScaleRows(TPixelSpan dest, TConstPixelSpan source, int width, int height, const std::int32_t* columns,
               const std::int32_t* rows, bool keyed, std::uint32_t low, std::uint32_t high, std::uint32_t mask) {
  for (int y = 0; y < height; ++y) {
    std::uint8_t* d = dest.Pixels + static_cast<std::ptrdiff_t>(y) * dest.Pitch;
    const std::uint8_t* s = source.Pixels + static_cast<std::ptrdiff_t>(rows[y]) * source.Pitch;
    for (std::ptrdiff_t x = 0; x < width; ++x) {
      const std::uint32_t v = LoadPixel<Bytes>(s + static_cast<std::ptrdiff_t>(columns[x]) * Bytes);
      if (keyed) {
        const std::uint32_t m = v & mask;
        if (m >= low && m <= high) continue;
      }
      StorePixel<Bytes>(d + x * Bytes, v);
    }
  }
}

}  // namespace

void CopyPixels(TPixelSpan dest, TConstPixelSpan source, int width, int height, int bytesPerPixel) {
  const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel);
  // Within one surface, a destination below the source must be copied bottom-up.
  const bool bottomUp = std::less<const std::uint8_t*>{}(source.Pixels, dest.Pixels) && dest.Pitch == source.Pitch;
  for (int i = 0; i < height; ++i) {
    const int y = bottomUp ? height - 1 - i : i;
    std::memmove(dest.Pixels + static_cast<std::ptrdiff_t>(y) * dest.Pitch,
                 source.Pixels + static_cast<std::ptrdiff_t>(y) * source.Pitch, rowBytes);
  }
}

void CopyPixelsKeyed(TPixelSpan dest, TConstPixelSpan source, int width, int height, int bytesPerPixel,
                     std::uint32_t keyLow, std::uint32_t keyHigh, std::uint32_t keyMask) {
  switch (bytesPerPixel) {
    case 1: KeyedRows<1>(dest, source, width, height, keyLow, keyHigh, keyMask); break;
    case 2: KeyedRows<2>(dest, source, width, height, keyLow, keyHigh, keyMask); break;
    case 3: KeyedRows<3>(dest, source, width, height, keyLow, keyHigh, keyMask); break;
    case 4: KeyedRows<4>(dest, source, width, height, keyLow, keyHigh, keyMask); break;
    default: break;
  }
}

void FillPixels(TPixelSpan dest, int width, int height, int bytesPerPixel, std::uint32_t value) {
  if (width <= 0 || height <= 0) return;
  std::uint8_t* first = dest.Pixels;
  for (std::ptrdiff_t x = 0; x < width; ++x) {
    switch (bytesPerPixel) {
      case 1: StorePixel<1>(first + x, value); break;
      case 2: StorePixel<2>(first + x * 2, value); break;
      case 3: StorePixel<3>(first + x * 3, value); break;
      default: StorePixel<4>(first + x * 4, value); break;
    }
  }
  const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel);
  for (int y = 1; y < height; ++y) std::memcpy(first + static_cast<std::ptrdiff_t>(y) * dest.Pitch, first, rowBytes);
}

void ScalePixels(TPixelSpan dest, TConstPixelSpan source, int width, int height, int bytesPerPixel,
                 const std::int32_t* sourceColumns, const std::int32_t* sourceRows, bool keyed, std::uint32_t keyLow,
                 std::uint32_t keyHigh, std::uint32_t keyMask) {
  switch (bytesPerPixel) {
    case 1: ScaleRows<1>(dest, source, width, height, sourceColumns, sourceRows, keyed, keyLow, keyHigh, keyMask); break;
    case 2: ScaleRows<2>(dest, source, width, height, sourceColumns, sourceRows, keyed, keyLow, keyHigh, keyMask); break;
    case 3: ScaleRows<3>(dest, source, width, height, sourceColumns, sourceRows, keyed, keyLow, keyHigh, keyMask); break;
    case 4: ScaleRows<4>(dest, source, width, height, sourceColumns, sourceRows, keyed, keyLow, keyHigh, keyMask); break;
    default: break;
  }
}
