#pragma once
// Frame pixels in a window surface's format by lookup: each 16-bit value (or palette index)
// went once through SDL_ConvertPixels, so the colours are SDL's own conversion to the bit.
#include <cstdint>
#include <vector>

#include "display/PixelFormat.h"

class TPixelTable {
public:
  // Every value of a 16-bit SDL format into another SDL format (2, 3 or 4 bytes a pixel).
  // False, and an empty table, when SDL cannot convert between them.
  bool BuildFrom16(std::uint32_t fromSdlFormat, std::uint32_t toSdlFormat);
  // The 256 indices of an 8-bit frame: through the palette, or without one a 3-3-2 ramp; as SDL
  // shows the frame expanded into RGB888 (see ExpandedIndex).
  bool BuildFromPalette(const TPaletteEntry* palette, std::uint32_t toSdlFormat);

  bool Empty() const { return Entries.empty(); }
  std::size_t Size() const { return Entries.size(); }
  int Bytes() const { return EntryBytes; }
  // The pixel's bytes as LoadPixel reads them.
  std::uint32_t operator[](std::uint32_t value) const { return Entries[value]; }
  const std::uint32_t* Data() const { return Entries.data(); }

private:
  bool Convert(const void* values, int count, std::uint32_t fromSdlFormat, std::uint32_t toSdlFormat);

  std::vector<std::uint32_t> Entries;
  int EntryBytes = 0;
};

// An 8-bit frame's pixel as RGB888 bytes (B, G, R, 0xFF): through the palette, else 3-3-2.
std::uint32_t ExpandedIndex(const TPaletteEntry* palette, std::uint8_t index);
