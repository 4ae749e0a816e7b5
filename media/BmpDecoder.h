#pragma once
// Windows BMP decoding over a byte span: never reads outside the span, whatever the headers claim.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "display/PixelFormat.h"

struct TBmpColor {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  friend bool operator==(const TBmpColor&, const TBmpColor&) = default;
  bool IsBlack() const { return R == 0 && G == 0 && B == 0; }
};

struct TBmpImage {
  int Width = 0;
  int Height = 0;
  int BitCount = 0;
  std::vector<TBmpColor> Pixels;            // Width x Height, top row first
  std::vector<std::uint8_t> Indices;   // same layout; palette images only
  std::vector<TBmpColor> Table;             // colour table (at most 256); palette images only
  bool Empty() const { return Width <= 0 || Height <= 0; }
  bool HasIndices() const { return !Indices.empty(); }
};

constexpr int MaxBmpColors = PaletteSize;
constexpr int MaxBmpSide = 16384;
// What a picture may cost: its decoded pixels (three bytes each), the surface they go to (up to
// four) and the file (up to four) together stay under 48 MiB. Far above any sheet (the game's is
// 640 x 480). Counted in pixels, not file bytes: run-length codes and 1-bit rows claim many
// pixels in few bytes.
constexpr std::int64_t MaxBmpPixels = std::int64_t{2048} * 2048;

// Accepts a whole file ("BM" file header first) or a bare DIB (info header first, as a resource holds).
// 1, 4, 8 bits with a colour table; 16 and 32 bits (plain or bit fields); 24 bits; either row order.
// 8 and 4 bits may be run-length coded (bottom-up only; see BmpRle.h for how bad codes are clipped).
// The 12-byte OS/2 header (1, 4, 8 or 24 bits, bottom-up, 3-byte table entries) is read too.
std::optional<TBmpImage> DecodeBmp(std::span<const std::uint8_t> data);

// The pixels the headers of `data` claim (0 without a header); DecodeBmp refuses more than MaxBmpPixels.
std::int64_t ClaimedPixels(std::span<const std::uint8_t> data);

using TPaletteColors = std::array<TPaletteEntry, MaxBmpColors>;

// The 3-3-2 ramp: red and green in eight levels, blue in four.
TPaletteColors DefaultPaletteColors();

// Overwrites the leading entries of `colors` with the bitmap's colour table and returns how many.
// A resource (info header of 40 bytes or more, optionally behind a file header) gives flags 0 and
// its table follows the whole info header; a file needs exactly a 40-byte info header and keeps
// each entry's reserved byte as its flags. Both also take the 12-byte OS/2 header, whose 3-byte
// entries give flags 0. The count is clamped to 256 and to the table bytes actually present;
// bitmaps of more than 8 bits give 0.
int ReadResourcePalette(std::span<const std::uint8_t> dib, TPaletteColors& colors);
int ReadFilePalette(std::span<const std::uint8_t> file, TPaletteColors& colors);
