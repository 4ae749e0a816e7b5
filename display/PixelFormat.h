#pragma once
// Pixel layouts the surface layer knows: 8-bit palette, 16-bit 5-6-5 and 5-5-5, 24 and 32 bits.
#include <cstdint>

struct TPixelFormat {
  std::uint32_t Size = sizeof(TPixelFormat);  // 32, as callers set it
  std::uint32_t Flags = 0;                    // PfRgb or PfPaletteIndexed8
  std::uint32_t FourCC = 0;                   // unused, keeps the size at 32
  std::uint32_t RGBBitCount = 0;
  std::uint32_t RBitMask = 0, GBitMask = 0, BBitMask = 0, AlphaBitMask = 0;
  friend bool operator==(const TPixelFormat&, const TPixelFormat&) = default;
};
static_assert(sizeof(TPixelFormat) == 32);

constexpr std::uint32_t PfPaletteIndexed8 = 0x20;
constexpr std::uint32_t PfRgb = 0x40;

struct TPaletteEntry {
  std::uint8_t Red = 0, Green = 0, Blue = 0, Flags = 0;
  friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};
constexpr int PaletteSize = 256;

constexpr TPixelFormat RgbFormat(std::uint32_t bits, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return TPixelFormat{sizeof(TPixelFormat), PfRgb, 0, bits, r, g, b, 0};
}
constexpr TPixelFormat Palette8Format{sizeof(TPixelFormat), PfRgb | PfPaletteIndexed8, 0, 8, 0, 0, 0, 0};
constexpr TPixelFormat Rgb565Format = RgbFormat(16, 0xF800, 0x07E0, 0x001F);
constexpr TPixelFormat Rgb555Format = RgbFormat(16, 0x7C00, 0x03E0, 0x001F);
constexpr TPixelFormat Rgb888Format = RgbFormat(24, 0xFF0000, 0x00FF00, 0x0000FF);    // bytes B, G, R
constexpr TPixelFormat Xrgb8888Format = RgbFormat(32, 0xFF0000, 0x00FF00, 0x0000FF);  // bytes B, G, R, x

constexpr int BytesPerPixelOf(const TPixelFormat& f) { return static_cast<int>(f.RGBBitCount / 8); }
constexpr bool IsPaletted(const TPixelFormat& f) { return (f.Flags & PfPaletteIndexed8) != 0; }

// The 8, 16, 24 and 32-bit layouts above (with any channel masks for 16/24/32 bits).
bool IsSupportedFormat(const TPixelFormat& f);

// Raw pixel value of an 8-bit-per-channel colour in an RGB format (not paletted).
std::uint32_t PackColor(const TPixelFormat& f, std::uint8_t r, std::uint8_t g, std::uint8_t b);
// Channels of a raw pixel value in an RGB format, each widened to 8 bits.
void UnpackColor(const TPixelFormat& f, std::uint32_t pixel, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b);
// Index of the palette entry closest to a colour.
std::uint8_t NearestPaletteIndex(const TPaletteEntry* entries, std::uint8_t r, std::uint8_t g, std::uint8_t b);
