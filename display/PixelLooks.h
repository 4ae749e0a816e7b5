#pragma once
// The per-pixel operations of the row loop (display/RowLoop.h). Each says, for a source pixel
// landing at destination (x, y), whether it is written and as what; a look that can also do a
// vector of pixels at once says which lanes keep the old pixel and what the others become.
#include <cstdint>

#include "display/BlitKernels.h"
#include "display/PixelAccess.h"

#if defined(__GNUC__)
#include <type_traits>
#include <utility>

// Vectors of pixels as GCC and Clang spell them: the same code is SSE2 at 16 bytes and AVX2 at
// 32, as the function it is inlined into is compiled. Vectors go by reference only: passed by
// value, 32-byte ones would need AVX2 in every function that has them.
template <int Bytes>
struct TLaneOf;
template <>
struct TLaneOf<1> {
  using Type = std::uint8_t;
};
template <>
struct TLaneOf<2> {
  using Type = std::uint16_t;
};
template <>
struct TLaneOf<4> {
  using Type = std::uint32_t;
};
template <int Bytes, int Width>
struct TVectorOf {
  typedef typename TLaneOf<Bytes>::Type Type __attribute__((vector_size(Width)));
};

template <class V>
using TLane = std::remove_cvref_t<decltype(std::declval<V&>()[0])>;

template <class V, std::size_t... Lane>
[[gnu::always_inline]] inline void FromLaneZero(V& out, const V& v, std::index_sequence<Lane...>) {
  out = __builtin_shufflevector(v, v, (Lane * 0)...);
}

// As lane 0 shuffled into every lane: GCC builds `V{} + v` lane by lane, and in the loop.
template <class V>
[[gnu::always_inline]] inline void Splat(V& out, std::uint32_t v) {
  V one{};
  one[0] = static_cast<TLane<V>>(v);
  FromLaneZero(out, one, std::make_index_sequence<sizeof(V) / sizeof(TLane<V>)>{});
}

// What a look makes of a vector of source pixels: the lanes that keep the pixel under them (all
// ones), and what the others become.
template <class V>
struct TLanes {
  V Keep, Value;
};

// All ones in the lanes where a equals b.
template <class V>
[[gnu::always_inline]] inline void LanesEqual(V& out, const V& a, const V& b) {
  out = __builtin_bit_cast(V, a == b);
}
#endif

// Pixels equal to a single key are left out.
template <int Bytes>
struct TKeyExact {
  std::uint32_t Key, Mask;  // Key already under Mask
  bool Writes(std::uint32_t v, std::int32_t, std::int32_t) const { return ((v ^ Key) & Mask) != 0; }
  static std::uint32_t Value(std::uint32_t v) { return v; }
#if defined(__GNUC__)
  bool FullMask = Mask == 0xFFFFFFFFu;
  template <class V>
  [[gnu::always_inline]] void Lanes(const V& v, std::int32_t, std::int32_t, TLanes<V>& out) const {
    V key;
    Splat(key, Key);
    // Narrow pixels are compared whole: their formats use every bit, and the AND would cost a step.
    if constexpr (Bytes != 4) {
      LanesEqual(out.Keep, v, key);
    } else {
      V mask;
      Splat(mask, Mask);
      LanesEqual(out.Keep, FullMask ? v : v & mask, key);
    }
    out.Value = v;
  }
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

#if defined(__GNUC__)
// Lanes of a vector starting at a pixel with (x + 2y) mod 3 = k that the screen door leaves closed.
template <int Bytes, int Width>
struct TDoorPattern {
  std::uint8_t Closed[3][Width]{};
  constexpr TDoorPattern() {
    for (int k = 0; k < 3; ++k)
      for (int b = 0; b < Width; ++b) Closed[k][b] = (k + b / Bytes) % 3 == 0 ? 0 : 0xFF;
  }
};
template <int Bytes, int Width>
inline constexpr TDoorPattern<Bytes, Width> DoorPattern{};
#endif

// Screen pixels with (x + 2y) mod 3 = 0: diagonals fixed to the screen, not to the picture.
template <int Bytes>
struct TScreenDoor {
  static bool Writes(std::uint32_t v, std::int32_t x, std::int32_t y) { return v != 0 && (x + 2 * y) % 3 == 0; }
  static std::uint32_t Value(std::uint32_t v) { return v; }
#if defined(__GNUC__)
  template <class V>
  [[gnu::always_inline]] static void Lanes(const V& v, std::int32_t x, std::int32_t y, TLanes<V>& out) {
    V closed;
    std::memcpy(&closed, DoorPattern<Bytes, sizeof(V)>.Closed[(x + 2 * y) % 3], sizeof(V));
    LanesEqual(out.Keep, v, V{});
    out.Keep |= closed;
    out.Value = v;
  }
#endif
};

template <int Bytes>
struct THalf {
  std::uint32_t Half;
  static bool Writes(std::uint32_t v, std::int32_t, std::int32_t) { return v != 0; }
  std::uint32_t Value(std::uint32_t v) const { return (v >> 1) & Half; }
#if defined(__GNUC__)
  template <class V>
  [[gnu::always_inline]] void Lanes(const V& v, std::int32_t, std::int32_t, TLanes<V>& out) const {
    LanesEqual(out.Keep, v, V{});
    Splat(out.Value, Half);
    out.Value &= v >> 1;
  }
#endif
};

// The sum never carries out of a lane: (v >> 1) + (v >> 2) stays below the lane's top.
template <int Bytes>
struct TThreeQuarter {
  TDarkMasks Masks;
  static bool Writes(std::uint32_t v, std::int32_t, std::int32_t) { return v != 0; }
  std::uint32_t Value(std::uint32_t v) const { return ((v >> 1) & Masks.Half) + ((v >> 2) & Masks.Quarter); }
#if defined(__GNUC__)
  template <class V>
  [[gnu::always_inline]] void Lanes(const V& v, std::int32_t, std::int32_t, TLanes<V>& out) const {
    LanesEqual(out.Keep, v, V{});
    V half, quarter;
    Splat(half, Masks.Half);
    Splat(quarter, Masks.Quarter);
    out.Value = ((v >> 1) & half) + ((v >> 2) & quarter);
  }
#endif
};

