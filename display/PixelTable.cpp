/*
 * Builds tables that turn a source pixel value into a destination pixel with one index. Each
 * builder lists its source values in ascending order, so a value is its own position, and Convert
 * has SDL translate the list and unpacks the result. A failed build leaves the table empty, not
 * holding the previous one.
 */
#include "display/PixelTable.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <numeric>

#include "display/PixelAccess.h"

namespace {

template <int Bytes>
void Unpack(const std::uint8_t* converted, std::vector<std::uint32_t>& entries) {
  for (std::size_t i = 0; i < entries.size(); ++i) entries[i] = LoadPixel<Bytes>(converted + i * Bytes);
}

}  // namespace

bool TPixelTable::Convert(const void* values, int count, std::uint32_t fromSdlFormat, std::uint32_t toSdlFormat) {
  Entries.clear();
  EntryBytes = 0;
  const auto bytes = static_cast<int>(SDL_BYTESPERPIXEL(toSdlFormat));
  // Unpack exists for 2 to 4 bytes only, and an indexed target would need a palette that is not
  // passed here.
  if (bytes < 2 || bytes > 4 || SDL_ISPIXELFORMAT_INDEXED(toSdlFormat)) return false;
  std::vector<std::uint8_t> converted(static_cast<std::size_t>(count) * static_cast<std::size_t>(bytes));
  // As rows of 256: SDL's 10-bit conversions go wrong on rows as long as 65536.
  const int width = std::min(count, 256);
  const auto fromBytes = static_cast<int>(SDL_BYTESPERPIXEL(fromSdlFormat));
  // The count must be a multiple of 256, or non-zero and smaller, since the division drops a
  // remainder: 65536 gives 256 rows, 256 gives one. Rows are packed without padding, so Unpack can
  // read them as one run.
  if (SDL_ConvertPixels(width, count / width, fromSdlFormat, values, width * fromBytes,
                        toSdlFormat, converted.data(), width * bytes) != 0)
    return false;
  Entries.resize(static_cast<std::size_t>(count));
  if (bytes == 2) Unpack<2>(converted.data(), Entries);
  if (bytes == 3) Unpack<3>(converted.data(), Entries);
  if (bytes == 4) Unpack<4>(converted.data(), Entries);
  EntryBytes = bytes;
  return true;
}

bool TPixelTable::BuildFrom16(std::uint32_t fromSdlFormat, std::uint32_t toSdlFormat) {
  // Another pixel size would misread the 16-bit list. The table is cleared here because Convert is
  // not reached.
  if (SDL_BYTESPERPIXEL(fromSdlFormat) != 2) {
    Entries.clear();
    EntryBytes = 0;
    return false;
  }
  std::vector<std::uint16_t> values(65536);
  std::iota(values.begin(), values.end(), std::uint16_t{0});
  return Convert(values.data(), 65536, fromSdlFormat, toSdlFormat);
}

bool TPixelTable::BuildFromPalette(const TPaletteEntry* palette, std::uint32_t toSdlFormat) {
  std::array<std::uint32_t, PaletteSize> expanded{};
  for (int i = 0; i < PaletteSize; ++i) expanded[i] = ExpandedIndex(palette, static_cast<std::uint8_t>(i));
  // SDL's RGB888 takes 4 bytes a pixel, so each expanded index is one source pixel.
  return Convert(expanded.data(), PaletteSize, SDL_PIXELFORMAT_RGB888, toSdlFormat);
}

std::uint32_t ExpandedIndex(const TPaletteEntry* palette, std::uint8_t index) {
  // The 3-3-2 fields move to the top of their channels without widening: 0x5D gives red 0x40,
  // green 0xE0, blue 0x40, and 0xFF gives 0xE0, 0xE0, 0xC0.
  TPaletteEntry e{static_cast<std::uint8_t>(index & 0xE0), static_cast<std::uint8_t>((index << 3) & 0xE0),
                  static_cast<std::uint8_t>((index << 6) & 0xC0), 0};
  if (palette != nullptr) e = palette[index];
  return 0xFF000000u | (std::uint32_t{e.Red} << 16) | (std::uint32_t{e.Green} << 8) | e.Blue;
}
