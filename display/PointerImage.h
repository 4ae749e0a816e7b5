#pragma once
// A picture of the sprite sheet as an image the window system shows as its pointer, for the
// desktop's window and the page alike: colour 0 see-through, the hot spot inside the image.
#include <cstdint>
#include <optional>
#include <vector>

#include "display/DirectDraw.h"
#include "platform/Types.h"

struct TPointerImage {
  std::int32_t Width = 0, Height = 0;
  TPoint Hot;                      // in image pixels
  std::vector<std::uint8_t> Rgba;  // bytes R, G, B, A, rows without gaps
};

// A pointer larger than this a side would cover the picture; X would take it, browsers not.
constexpr std::int32_t LargestPointerImage = 512;

// `picture` on `sheet`, its top-left `offset` game pixels from the hot spot, every pixel made
// `scale` x `scale`. Pointer images cannot reach outside themselves, so the image takes in the
// hot spot, see-through where the picture is not. Nothing for a sheet not in an RGB format, a
// picture not wholly on it, or an image larger than LargestPointerImage a side.
std::optional<TPointerImage> ReadPointerImage(TSurface& sheet, const TRect& picture, TPoint offset, int scale);
