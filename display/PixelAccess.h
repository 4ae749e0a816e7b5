#pragma once
// One pixel of 1 to 4 bytes read or written as an unsigned value, at any alignment.
#include <cstdint>
#include <cstring>
#include <type_traits>

template <int Bytes>
inline std::uint32_t LoadPixel(const std::uint8_t* p) {
  static_assert(Bytes >= 1 && Bytes <= 4);
  if constexpr (Bytes == 1) {
    return *p;
  } else if constexpr (Bytes == 2) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  } else if constexpr (Bytes == 3) {
    return p[0] | (p[1] << 8) | (std::uint32_t{p[2]} << 16);
  } else {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
}

template <int Bytes>
inline void StorePixel(std::uint8_t* p, std::uint32_t v) {
  static_assert(Bytes >= 1 && Bytes <= 4);
  if constexpr (Bytes == 1) {
    *p = static_cast<std::uint8_t>(v);
  } else if constexpr (Bytes == 2) {
    const auto w = static_cast<std::uint16_t>(v);
    std::memcpy(p, &w, 2);
  } else if constexpr (Bytes == 3) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
  } else {
    std::memcpy(p, &v, 4);
  }
}

// The bits a pixel of this size holds.
template <int Bytes>
constexpr std::uint32_t PixelMask() {
  return Bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * Bytes)) - 1;
}

template <int Bytes>
using TPixelSize = std::integral_constant<int, Bytes>;

// The one place a pixel size known only at run time becomes a constant: f gets TPixelSize<1..4>.
// Other sizes do nothing.
template <class F>
void WithPixelSize(int bytesPerPixel, F&& f) {
  switch (bytesPerPixel) {
    case 1: f(TPixelSize<1>{}); break;
    case 2: f(TPixelSize<2>{}); break;
    case 3: f(TPixelSize<3>{}); break;
    case 4: f(TPixelSize<4>{}); break;
    default: break;
  }
}
