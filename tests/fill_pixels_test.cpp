// Fills at every pixel size: values of one repeated byte take the memset path, the others the
// pixel loop; rows that follow each other are filled in one go, rows with a gap one by one.
// Either way only the area's bytes change, and each pixel holds the value's low bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/BlitKernels.h"

namespace {

struct TFillCase {
  const char* Name;
  int Bytes;
  std::uint32_t Value;
  int Width, Pitch;  // pitch in bytes; wider than Width * Bytes leaves a gap after each row
};

const TFillCase Cases[] = {
    {"8-bit, contiguous", 1, 0x00, 7, 7},          {"8-bit, gap", 1, 0x5A, 7, 9},
    {"16-bit black, contiguous", 2, 0x0000, 5, 10}, {"16-bit black, gap", 2, 0x0000, 5, 14},
    {"16-bit white, gap", 2, 0xFFFF, 5, 12},        {"16-bit colour, contiguous", 2, 0xF800, 5, 10},
    {"16-bit byte pair above the pixel", 2, 0x7777'0000, 3, 6},
    {"24-bit black, gap", 3, 0x000000, 3, 12},      {"24-bit grey, contiguous", 3, 0x808080, 4, 12},
    {"24-bit colour, gap", 3, 0x123456, 3, 12},     {"32-bit black, contiguous", 4, 0, 3, 12},
    {"32-bit colour, gap", 4, 0x11223344, 3, 16},
};

TEST(FillPixels, WritesTheValueIntoEveryPixelOfTheAreaAndNothingBeside) {
  constexpr int Rows = 4, Top = 1, Height = 2;  // a row above and below stay as they were
  constexpr std::uint8_t Untouched = 0xC3;
  for (const TFillCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::uint8_t> memory(static_cast<std::size_t>(c.Pitch) * Rows, Untouched);
    FillPixels(TPixelSpan{memory.data() + std::ptrdiff_t{Top} * c.Pitch, c.Pitch}, c.Width, Height, c.Bytes, c.Value);
    std::uint8_t pixel[4];
    std::memcpy(pixel, &c.Value, sizeof pixel);
    for (int y = 0; y < Rows; ++y)
      for (int at = 0; at < c.Pitch; ++at) {
        const bool inside = y >= Top && y < Top + Height && at < c.Width * c.Bytes;
        ASSERT_EQ(memory[static_cast<std::size_t>(y * c.Pitch + at)], inside ? pixel[at % c.Bytes] : Untouched)
            << "row " << y << ", byte " << at;
      }
  }
}

}  // namespace
