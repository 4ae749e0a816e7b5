/*
 * Converts between 8-bit channels and raw pixels laid out by channel masks. PackColor and
 * UnpackColor pass each channel through Narrow or Widen, which take the field's position and width
 * from its mask, so no layout is special-cased. Paletted colours go through NearestPaletteIndex
 * instead.
 */
#include "display/PixelFormat.h"

#include <bit>

namespace {

struct TField {
  int Shift;
  int Bits;
};

// The mask's bits must be contiguous for the count to be a width: 0x07E0 gives shift 5, 6 bits. A
// zero mask is caught because its trailing-zero count, 32, is no valid shift.
TField FieldOf(std::uint32_t mask) {
  if (mask == 0) return {0, 0};
  return {std::countr_zero(mask), std::popcount(mask)};
}

std::uint32_t Narrow(std::uint8_t value, std::uint32_t mask) {
  const TField f = FieldOf(mask);
  if (f.Bits == 0) return 0;
  // Keeps the top bits: 200 in a 5-bit field becomes 200 >> 3 = 25, in a 10-bit one 200 << 2 =
  // 800.
  const std::uint32_t v = f.Bits >= 8 ? static_cast<std::uint32_t>(value) << (f.Bits - 8) : value >> (8 - f.Bits);
  return (v << f.Shift) & mask;
}

// Replicates the top bits so that a full field widens to 255.
std::uint8_t Widen(std::uint32_t pixel, std::uint32_t mask) {
  const TField f = FieldOf(mask);
  if (f.Bits == 0) return 0;
  std::uint32_t v = (pixel & mask) >> f.Shift;
  if (f.Bits >= 8) return static_cast<std::uint8_t>(v >> (f.Bits - 8));
  std::uint32_t out = 0;
  // For 5 bits, 25 is laid down twice: 25 * 32 + 25 = 825, 10 bits in total, and 825 >> 2 = 206.
  for (int filled = 0; filled < 8; filled += f.Bits) out = (out << f.Bits) | v;
  const int total = ((8 + f.Bits - 1) / f.Bits) * f.Bits;
  return static_cast<std::uint8_t>(out >> (total - 8));
}

}  // namespace

bool IsSupportedFormat(const TPixelFormat& f) {
  if (IsPaletted(f)) return f.RGBBitCount == 8;
  if ((f.Flags & PfRgb) == 0) return false;
  if (f.RGBBitCount != 16 && f.RGBBitCount != 24 && f.RGBBitCount != 32) return false;
  // Computed in 64 bits because shifting a 32-bit value by 32 is undefined.
  const std::uint64_t limit = (std::uint64_t{1} << f.RGBBitCount) - 1;
  return f.RBitMask != 0 && f.GBitMask != 0 && f.BBitMask != 0 && f.RBitMask <= limit && f.GBitMask <= limit &&
         f.BBitMask <= limit && (f.RBitMask & f.GBitMask) == 0 && (f.RBitMask & f.BBitMask) == 0 &&
         (f.GBitMask & f.BBitMask) == 0;
}

std::uint32_t PackColor(const TPixelFormat& f, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return Narrow(r, f.RBitMask) | Narrow(g, f.GBitMask) | Narrow(b, f.BBitMask);
}

void UnpackColor(const TPixelFormat& f, std::uint32_t pixel, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) {
  r = Widen(pixel, f.RBitMask);
  g = Widen(pixel, f.GBitMask);
  b = Widen(pixel, f.BBitMask);
}

// Compares squared distances over all 256 entries; on a tie the lowest index wins. The largest
// distance, 3 * 255 * 255 = 195075, is below the starting value, so entry 0 is always taken first.
std::uint8_t NearestPaletteIndex(const TPaletteEntry* entries, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  int best = 0;
  int bestDistance = 1 << 30;
  for (int i = 0; i < PaletteSize; ++i) {
    const int dr = entries[i].Red - r, dg = entries[i].Green - g, db = entries[i].Blue - b;
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
      if (distance == 0) break;
    }
  }
  return static_cast<std::uint8_t>(best);
}
