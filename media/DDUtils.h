#pragma once
// Bitmaps and palettes for display surfaces. A bitmap name is looked up as the embedded resource
// of that name (any case), then as the file name + ".BMP" in the current directory, then (only
// when loading a new surface) name + ".DAT".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "display/DirectDraw.h"
#include "media/BmpDecoder.h"

// "Vuro", 1 -> "Vuro1".
std::string NumberedName(std::string_view prefix, int number);

// The first of the search order that decodes; bad or truncated bitmaps count as missing.
std::optional<TBmpImage> FindBitmap(std::string_view name, bool tryDat);

// A new off-screen surface holding the bitmap, scaled to width x height (0 = the bitmap's own).
// An empty name gives a blank width x height surface. Empty when the bitmap is nowhere or the
// device refuses the surface.
TRef<TSurface> LoadBitmapSurface(const TRef<TDirectDraw>& device, std::string_view name, int width, int height,
                                 bool systemMemory);

// After a loss: the bitmap (resource or ".BMP" only) copied into the surface again; nothing when missing.
void ReloadBitmapSurface(const TRef<TSurface>& surface, std::string_view name);

// The source rectangle (a width or height of 0 = the bitmap's own) scaled nearest-neighbour onto the
// whole surface, in the surface's format. Black becomes pixel value 0 (transparent under the sheet's
// colour key) and no other colour does. The surface is restored first; a refused lock copies nothing.
void CopyBitmapToSurface(const TRef<TSurface>& surface, const TBmpImage& bitmap, int x, int y, int width,
                         int height);

// 256 entries: the 3-3-2 ramp, overwritten by the bitmap's colour table (resource, else ".BMP").
// Throws std::runtime_error when there is neither. Empty when the device refuses the palette.
TRef<TPalette> LoadBitmapPalette(const TRef<TDirectDraw>& device, std::string_view name);

// Colour fill of the whole surface; when the fill is refused, zero bytes under a waiting lock.
void ClearSurface(const TRef<TSurface>& surface, std::uint16_t color);

// Raw pixel value of a bitmap colour in a surface format (8 bits: the 3-3-2 index).
std::uint32_t BitmapColorToPixel(const TPixelFormat& format, TBmpColor color);
