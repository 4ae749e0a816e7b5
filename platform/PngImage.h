#pragma once
// PNG pictures decoded to 8-bit RGBA, for the window icon.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

struct TRgbaImage {
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  // Red, green, blue, alpha per pixel; rows top down, no padding.
  std::vector<std::uint8_t> Pixels;
};

// An icon needs no more, and a forged header cannot make us allocate gigabytes.
constexpr std::uint32_t MaxPngSide = 1024;

// The picture, or nothing when the bytes are not a whole, sound PNG of at most MaxPngSide a side.
std::optional<TRgbaImage> DecodePng(std::span<const std::uint8_t> bytes);
