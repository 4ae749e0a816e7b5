#pragma once
// PNG pictures through libpng: decoded to 8-bit RGBA for the window icon and the tests, encoded
// from 0xRRGGBBAA pixels for the tools.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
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
// The same for a file; nothing when it cannot be read either.
std::optional<TRgbaImage> ReadPng(const std::string& path);

// The PNG file of width x height pixels, each 0xRRGGBBAA, rows from the top; empty when the
// size does not match. The same pixels always give the same bytes: a picture of up to 256
// colours becomes a palette image (colours in ascending order, translucent ones first), any
// other true colour, without alpha when every pixel is opaque.
std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint32_t> rgba);
// The same into a file; false when it cannot be encoded or written.
bool WritePng(const std::string& path, int width, int height, std::span<const std::uint32_t> rgba);
