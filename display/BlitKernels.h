#pragma once
// Row loops behind Blt and BltFast; pixel sizes 1 to 4 bytes.
#include <cstdint>

struct TPixelSpan {
  std::uint8_t* Pixels;  // first pixel
  std::int32_t Pitch;
};

struct TConstPixelSpan {
  const std::uint8_t* Pixels;
  std::int32_t Pitch;
};

// Rows may overlap (same surface): copied in an order that reads each source byte before it is overwritten.
void CopyPixels(TPixelSpan dest, TConstPixelSpan source, int width, int height, int bytesPerPixel);
// Source pixels whose value (under keyMask) lies in keyLow..keyHigh are left out. No overlap.
void CopyPixelsKeyed(TPixelSpan dest, TConstPixelSpan source, int width, int height, int bytesPerPixel,
                     std::uint32_t keyLow, std::uint32_t keyHigh, std::uint32_t keyMask);
void FillPixels(TPixelSpan dest, int width, int height, int bytesPerPixel, std::uint32_t value);
// Nearest-neighbour: destination column i takes source column sourceColumns[i], row j sourceRows[j]
// (offsets in pixels from source.Pixels). No overlap.
void ScalePixels(TPixelSpan dest, TConstPixelSpan source, int width, int height, int bytesPerPixel,
                 const std::int32_t* sourceColumns, const std::int32_t* sourceRows, bool keyed,
                 std::uint32_t keyLow, std::uint32_t keyHigh, std::uint32_t keyMask);
