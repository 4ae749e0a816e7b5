#pragma once
// The per-pixel operations of the row loop (display/RowLoop.h). Each says, for a source pixel
// landing at destination (x, y), whether it is written and as what; a look that can also do
// sixteen bytes at once says which lanes keep the old pixel and what the others become.
#include <cstdint>

#include "display/BlitKernels.h"
#include "display/PixelAccess.h"

#if defined(__SSE2__)
#include <emmintrin.h>

template <int Bytes>
__m128i Broadcast(std::uint32_t v) {
  if constexpr (Bytes == 1) return _mm_set1_epi8(static_cast<char>(v));
  if constexpr (Bytes == 2) return _mm_set1_epi16(static_cast<short>(v));
  return _mm_set1_epi32(static_cast<int>(v));
}

template <int Bytes>
__m128i LanesEqual(__m128i a, __m128i b) {
  if constexpr (Bytes == 1) return _mm_cmpeq_epi8(a, b);
  if constexpr (Bytes == 2) return _mm_cmpeq_epi16(a, b);
  return _mm_cmpeq_epi32(a, b);
}

// SSE2 has no byte shift: shift words and clear what came over from the neighbouring byte.
template <int Bytes, int Bits>
__m128i ShiftLanes(__m128i v) {
  if constexpr (Bytes == 1)
    return _mm_and_si128(_mm_srli_epi16(v, Bits), _mm_set1_epi8(static_cast<char>(0xFF >> Bits)));
  if constexpr (Bytes == 2) return _mm_srli_epi16(v, Bits);
  return _mm_srli_epi32(v, Bits);
}

template <int Bytes>
__m128i AddLanes(__m128i a, __m128i b) {
  if constexpr (Bytes == 1) return _mm_add_epi8(a, b);
  if constexpr (Bytes == 2) return _mm_add_epi16(a, b);
  return _mm_add_epi32(a, b);
}
#endif

// Pixels equal to a single key are left out.
template <int Bytes>
struct TKeyExact {
  std::uint32_t Key, Mask;  // Key already under Mask
  bool Writes(std::uint32_t v, std::int32_t, std::int32_t) const { return ((v ^ Key) & Mask) != 0; }
  static std::uint32_t Value(std::uint32_t v) { return v; }
#if defined(__SSE2__)
  __m128i Keys = Broadcast<Bytes>(Key), Masks = Broadcast<Bytes>(Mask);
  bool FullMask = Mask == 0xFFFFFFFFu;
  __m128i Keeps(__m128i v, std::int32_t, std::int32_t) const {
    // Narrow pixels are compared whole: their formats use every bit, and the AND would cost a step.
    if constexpr (Bytes != 4) return LanesEqual<Bytes>(v, Keys);
    return LanesEqual<Bytes>(FullMask ? v : _mm_and_si128(v, Masks), Keys);
  }
  static __m128i Value(__m128i v) { return v; }
#endif
};

// Pixels in a key range are left out; pixel by pixel only (ranges are rare).
template <int Bytes>
struct TKeyRange {
  std::uint32_t Low, High, Mask;  // Low and High already under Mask
  bool Writes(std::uint32_t v, std::int32_t, std::int32_t) const {
    const std::uint32_t m = v & Mask;
    return m < Low || m > High;
  }
  static std::uint32_t Value(std::uint32_t v) { return v; }
};

template <int Bytes>
struct TAllPixels {
  static bool Writes(std::uint32_t, std::int32_t, std::int32_t) { return true; }
  static std::uint32_t Value(std::uint32_t v) { return v; }
};

#if defined(__SSE2__)
// Lanes of a vector starting at a pixel with (x + 2y) mod 3 = k that the screen door leaves closed.
template <int Bytes>
struct TDoorPattern {
  alignas(16) std::uint8_t Closed[3][16]{};
  constexpr TDoorPattern() {
    for (int k = 0; k < 3; ++k)
      for (int b = 0; b < 16; ++b) Closed[k][b] = (k + b / Bytes) % 3 == 0 ? 0 : 0xFF;
  }
};
template <int Bytes>
inline constexpr TDoorPattern<Bytes> DoorPattern{};
#endif

// Screen pixels with (x + 2y) mod 3 = 0: diagonals fixed to the screen, not to the picture.
template <int Bytes>
struct TScreenDoor {
  static bool Writes(std::uint32_t v, std::int32_t x, std::int32_t y) { return v != 0 && (x + 2 * y) % 3 == 0; }
  static std::uint32_t Value(std::uint32_t v) { return v; }
#if defined(__SSE2__)
  static __m128i Keeps(__m128i v, std::int32_t x, std::int32_t y) {
    const auto* closed = reinterpret_cast<const __m128i*>(DoorPattern<Bytes>.Closed[(x + 2 * y) % 3]);
    return _mm_or_si128(LanesEqual<Bytes>(v, _mm_setzero_si128()), _mm_load_si128(closed));
  }
  static __m128i Value(__m128i v) { return v; }
#endif
};

template <int Bytes>
struct THalf {
  std::uint32_t Half;
  static bool Writes(std::uint32_t v, std::int32_t, std::int32_t) { return v != 0; }
  std::uint32_t Value(std::uint32_t v) const { return (v >> 1) & Half; }
#if defined(__SSE2__)
  __m128i Halves = Broadcast<Bytes>(Half);
  static __m128i Keeps(__m128i v, std::int32_t, std::int32_t) { return LanesEqual<Bytes>(v, _mm_setzero_si128()); }
  __m128i Value(__m128i v) const { return _mm_and_si128(ShiftLanes<Bytes, 1>(v), Halves); }
#endif
};

// The sum never carries out of a lane: (v >> 1) + (v >> 2) stays below the lane's top.
template <int Bytes>
struct TThreeQuarter {
  TDarkMasks Masks;
  static bool Writes(std::uint32_t v, std::int32_t, std::int32_t) { return v != 0; }
  std::uint32_t Value(std::uint32_t v) const { return ((v >> 1) & Masks.Half) + ((v >> 2) & Masks.Quarter); }
#if defined(__SSE2__)
  __m128i Halves = Broadcast<Bytes>(Masks.Half), Quarters = Broadcast<Bytes>(Masks.Quarter);
  static __m128i Keeps(__m128i v, std::int32_t, std::int32_t) { return LanesEqual<Bytes>(v, _mm_setzero_si128()); }
  __m128i Value(__m128i v) const {
    return AddLanes<Bytes>(_mm_and_si128(ShiftLanes<Bytes, 1>(v), Halves),
                           _mm_and_si128(ShiftLanes<Bytes, 2>(v), Quarters));
  }
#endif
};
