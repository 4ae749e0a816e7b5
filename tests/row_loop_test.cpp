// The row loop at every width from one pixel to past two of the widest vectors, at each phase
// of the screen door, for every pixel size and look, against a pixel-by-pixel model. Widths
// decide how a row is cut into blocks (whole ones with the last flush with the row's end and
// overlapping the one before it, blocks of half the width in narrow rows, single pixels in the
// narrowest), so each cut meets each look, including pixels a look darkens to 0, which must
// still be written.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "display/BlitKernels.h"

namespace {

enum class TCopy { Keyed, ScreenDoor, Half, ThreeQuarter };

struct TSizeCase {
  const char* Name;
  int Bytes;
  std::uint32_t Top;  // the colour bits
  TDarkMasks Masks;
};

const TSizeCase Sizes[] = {
    {"8-bit", 1, 0xFF, {0x7F, 0x3F}},
    {"5-6-5", 2, 0xFFFF, {0x7BEF, 0x39E7}},
    {"5-5-5", 2, 0x7FFF, {0x3DEF, 0x1CE7}},
    {"24-bit", 3, 0xFFFFFF, {0x7F7F7F7F, 0x3F3F3F3F}},
    {"32-bit", 4, 0xFFFFFF, {0x7F7F7F7F, 0x3F3F3F3F}},
};

std::uint32_t Expected(TCopy copy, const TSizeCase& c, std::uint32_t s, std::uint32_t under, int x, int y) {
  if (s == 0) return under;
  switch (copy) {
    case TCopy::Keyed: return s;
    case TCopy::ScreenDoor: return (x + 2 * y) % 3 == 0 ? s : under;
    case TCopy::Half: return (s >> 1) & c.Masks.Half;
    case TCopy::ThreeQuarter: return ((s >> 1) & c.Masks.Half) + ((s >> 2) & c.Masks.Quarter);
  }
  return under;
}

std::uint32_t Load(const std::vector<std::uint8_t>& p, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  std::memcpy(&v, p.data() + at, static_cast<std::size_t>(bytes));
  return v;
}

TEST(RowLoop, EveryWidthPhaseAndPixelSizeMatchesThePixelModel) {
  constexpr int MaxWidth = 70, Rows = 2, Pitch = 4 * (MaxWidth + 8);
  std::mt19937 random(5);
  for (const TSizeCase& c : Sizes)
    for (const TCopy copy : {TCopy::Keyed, TCopy::ScreenDoor, TCopy::Half, TCopy::ThreeQuarter})
      for (int width = 1; width <= MaxWidth; ++width)
        for (int x = 0; x < 3; ++x) {
          SCOPED_TRACE(testing::Message() << c.Name << ", copy " << static_cast<int>(copy) << ", width " << width
                                          << ", at " << x);
          std::vector<std::uint8_t> source(Pitch * Rows), dest(Pitch * Rows);
          for (int y = 0; y < Rows; ++y)
            for (int i = 0; i < MaxWidth + 4; ++i) {
              // Transparent pixels, the smallest colours (which darken to 0) and any others.
              const std::uint32_t kind = random() % 4;
              const std::uint32_t s = kind == 0 ? 0u : kind == 1 ? 1u + random() % 2 : (random() & c.Top) | 1u;
              const std::uint32_t d = random() & c.Top;
              std::memcpy(source.data() + y * Pitch + i * c.Bytes, &s, static_cast<std::size_t>(c.Bytes));
              std::memcpy(dest.data() + y * Pitch + i * c.Bytes, &d, static_cast<std::size_t>(c.Bytes));
            }
          const std::vector<std::uint8_t> before = dest;
          const TCopyArea area{x, 0, 1, 0, width, Rows};
          const TPixelSpan out{dest.data(), Pitch};
          const TConstPixelSpan in{source.data(), Pitch};
          if (copy == TCopy::Keyed)
            CopyPixelsKeyed(out, in, area, c.Bytes, 0, 0, c.Top);
          else
            CopyPixelsWithLook(out, in, area, c.Bytes,
                               copy == TCopy::ScreenDoor ? TLook::ScreenDoor
                               : copy == TCopy::Half     ? TLook::Half
                                                         : TLook::ThreeQuarter,
                               c.Masks);
          for (int y = 0; y < Rows; ++y)
            for (int i = 0; i < MaxWidth + 4; ++i) {
              const auto at = static_cast<std::size_t>(y * Pitch + i * c.Bytes);
              const bool inside = i >= x && i < x + width;
              const std::uint32_t under = Load(before, at, c.Bytes);
              const std::uint32_t expected =
                  inside ? Expected(copy, c, Load(source, static_cast<std::size_t>(y * Pitch + (i - x + 1) * c.Bytes), c.Bytes),
                                    under, i, y)
                         : under;
              ASSERT_EQ(Load(dest, at, c.Bytes), expected)
                  << "pixel " << i << ", row " << y;
            }
        }
}

}  // namespace
