#pragma once
// Row loops behind Blt, BltFast and the sprite looks; pixel sizes 1 to 4 bytes.
#include <cstdint>

#include "platform/Types.h"

struct TPixelSpan {
  std::uint8_t* Pixels;  // first pixel
  std::int32_t Pitch;
};

struct TConstPixelSpan {
  const std::uint8_t* Pixels;
  std::int32_t Pitch;
};

// A copy between two surfaces after clipping: (X, Y) on the destination takes (SourceX, SourceY).
struct TCopyArea {
  std::int32_t X = 0, Y = 0, SourceX = 0, SourceY = 0, Width = 0, Height = 0;
  bool Empty() const { return Width <= 0 || Height <= 0; }
};

// The part of a copy of `from` to (x, y) that lies on both surfaces. A destination edge off its
// surface moves the source edge with it; a source rectangle starting off its surface gives nothing.
TCopyArea ClipCopy(std::int64_t x, std::int64_t y, const TRect& from, std::int64_t destWidth, std::int64_t destHeight,
                   std::int64_t sourceWidth, std::int64_t sourceHeight);

// Rows may overlap (same surface): copied in an order that reads each source byte before it is overwritten.
void CopyPixels(TPixelSpan dest, TConstPixelSpan source, int width, int height, int bytesPerPixel);
// Spans are the surfaces' first pixels. Source pixels whose value (under keyMask) lies in
// keyLow..keyHigh are left out. No overlap.
void CopyPixelsKeyed(TPixelSpan dest, TConstPixelSpan source, const TCopyArea& area, int bytesPerPixel,
                     std::uint32_t keyLow, std::uint32_t keyHigh, std::uint32_t keyMask);

// The software looks of a sprite. The masks clear, after the shift, the bits that moved from one
// colour field into the next, so every field darkens on its own.
enum class TLook { ScreenDoor, Half, ThreeQuarter };
struct TDarkMasks {
  std::uint32_t Half, Quarter;
};
// As CopyPixelsKeyed with the key 0, each opaque pixel written in the look. The screen door's
// pattern is fixed to the destination's coordinates. No overlap.
void CopyPixelsWithLook(TPixelSpan dest, TConstPixelSpan source, const TCopyArea& area, int bytesPerPixel, TLook look,
                        TDarkMasks masks);

void FillPixels(TPixelSpan dest, int width, int height, int bytesPerPixel, std::uint32_t value);
// Nearest-neighbour: destination column i takes source column sourceColumns[i], row j sourceRows[j]
// (offsets in pixels from source.Pixels). No overlap.
void ScalePixels(TPixelSpan dest, TConstPixelSpan source, int width, int height, int bytesPerPixel,
                 const std::int32_t* sourceColumns, const std::int32_t* sourceRows, bool keyed,
                 std::uint32_t keyLow, std::uint32_t keyHigh, std::uint32_t keyMask);
