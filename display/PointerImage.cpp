/*
 * Checks the request, locks the sheet, and builds the image row by row: SDL converts a row to
 * RGBA, the alpha is then set from the raw source pixels, and the row is copied out enlarged. The
 * lock lives until the return because every row is read straight from the surface's memory. A
 * failed step gives no image at all, even when earlier rows were done.
 */
#include "display/PointerImage.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "display/PixelFormat.h"
#include "display/SurfaceLock.h"
#include "display/SurfaceOutput.h"

std::optional<TPointerImage> ReadPointerImage(TSurface& sheet, const TRect& picture, TPoint offset, int scale) {
  const int width = picture.Right - picture.Left, height = picture.Bottom - picture.Top;
  if (scale < 1 || width <= 0 || height <= 0) return std::nullopt;
  // Read-only: the sheet's change stamp stays, so no frame is drawn afresh for this.
  const TSurfaceLock lock(sheet, [](HRESULT) { return true; }, nullptr, LockWait | LockReadOnly);
  if (!lock.Locked()) return std::nullopt;
  const TSurfaceDesc& desc = lock.Desc();
  const std::uint32_t format = SdlFormatOf(desc.PixelFormat);
  const int bytes = BytesPerPixelOf(desc.PixelFormat);
  if (IsPaletted(desc.PixelFormat) || format == SDL_PIXELFORMAT_UNKNOWN || picture.Left < 0 || picture.Top < 0 ||
      picture.Right > static_cast<std::int32_t>(desc.Width) || picture.Bottom > static_cast<std::int32_t>(desc.Height))
    return std::nullopt;
  // In image pixels: where the picture starts, and the image's box around it and the hot spot.
  const std::int64_t pictureX = std::int64_t{offset.X} * scale, pictureY = std::int64_t{offset.Y} * scale;
  // The minimum with 0 and maximum with 1 keep pixel (0, 0), the hot spot, inside the box. A
  // picture 10 wide at scale 2 with offset -3 spans -6 to 14: 20 wide, hot spot at 6. With offset
  // 5 it spans 0 to 30, the first ten columns clear.
  const std::int64_t left = std::min<std::int64_t>(pictureX, 0), top = std::min<std::int64_t>(pictureY, 0);
  const std::int64_t right = std::max<std::int64_t>(pictureX + std::int64_t{width} * scale, 1);
  const std::int64_t bottom = std::max<std::int64_t>(pictureY + std::int64_t{height} * scale, 1);
  // Tested while still in 64 bits, so the narrowing below cannot cut anything off and the
  // allocation stays bounded.
  if (right - left > LargestPointerImage || bottom - top > LargestPointerImage) return std::nullopt;

  TPointerImage image;
  image.Width = static_cast<std::int32_t>(right - left);
  image.Height = static_cast<std::int32_t>(bottom - top);
  image.Hot = {static_cast<std::int32_t>(-left), static_cast<std::int32_t>(-top)};
  image.Rgba.assign(static_cast<std::size_t>(image.Width) * image.Height * 4, 0);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    const auto* source = static_cast<const std::uint8_t*>(desc.Surface) +
                         std::ptrdiff_t{picture.Top + y} * desc.Pitch + std::ptrdiff_t{picture.Left} * bytes;
    if (SDL_ConvertPixels(width, 1, format, source, desc.Pitch, SDL_PIXELFORMAT_RGBA32, row.data(), width * 4) != 0)
      return std::nullopt;
    for (int x = 0; x < width; ++x) {
      // Starts at zero because narrow pixels fill only some of its bytes. Any nonzero pixel
      // becomes fully opaque, whatever alpha its format carried.
      std::uint32_t value = 0;
      std::memcpy(&value, source + std::ptrdiff_t{x} * bytes, static_cast<std::size_t>(bytes));
      row[static_cast<std::size_t>(x) * 4 + 3] = value == 0 ? 0 : 255;  // colour 0 is the sheet's see-through key
    }
    // Nearest neighbour: each pixel a block, each row `scale` rows.
    const std::size_t firstRow = static_cast<std::size_t>(pictureY - top) + static_cast<std::size_t>(y) * scale;
    std::uint8_t* out = image.Rgba.data() + (firstRow * image.Width + static_cast<std::size_t>(pictureX - left)) * 4;
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < scale; ++k)
        std::memcpy(out + (static_cast<std::size_t>(x) * scale + k) * 4, &row[static_cast<std::size_t>(x) * 4], 4);
    // The first enlarged row is complete by now, so the others are plain copies of it; at scale 1
    // there are none.
    for (int k = 1; k < scale; ++k)
      std::memcpy(out + static_cast<std::size_t>(k) * image.Width * 4, out, static_cast<std::size_t>(width) * scale * 4);
  }
  return image;
}
