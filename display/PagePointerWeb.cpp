#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "display/PagePointer.h"
#include "display/PixelFormat.h"
#include "display/SurfaceLock.h"
#include "display/SurfaceOutput.h"

namespace {

// The page's pictures: RGBA with the hot spot, by number; their CSS pointers are made for the
// canvas's scale when first shown at it (a pointer image is in CSS pixels), at most 128 pixels
// a side, as browsers take them.
EM_JS(void, PagePointerPicture, (int number, const std::uint8_t* rgba, int width, int height, int hotX, int hotY), {
  const pictures = Module['velmoraPointers'] || (Module['velmoraPointers'] = []);
  pictures[number] = {rgba: new Uint8ClampedArray(HEAPU8.slice(rgba, rgba + width * height * 4)), width, height, hotX,
                      hotY, css: {}};
});

EM_JS(void, PagePointerShow, (int number), {
  const canvas = Module['canvas'];
  if (!canvas) return;
  let css = 'none';
  const picture = number >= 0 && Module['velmoraPointers'] && Module['velmoraPointers'][number];
  if (picture) {
    const box = canvas.getBoundingClientRect();
    let scale = Math.max(1, Math.round(box.width / canvas.width));
    scale = Math.max(1, Math.min(scale, Math.floor(128 / Math.max(picture.width, picture.height))));
    if (!picture.css[scale]) {
      const small = document.createElement('canvas');
      small.width = picture.width;
      small.height = picture.height;
      small.getContext('2d').putImageData(new ImageData(picture.rgba, picture.width, picture.height), 0, 0);
      const big = document.createElement('canvas');
      big.width = picture.width * scale;
      big.height = picture.height * scale;
      const context = big.getContext('2d');
      context.imageSmoothingEnabled = false;
      context.drawImage(small, 0, 0, big.width, big.height);
      picture.css[scale] = `url(${big.toDataURL('image/png')}) ${picture.hotX * scale} ${picture.hotY * scale}, none`;
    }
    css = picture.css[scale];
  }
  if (Module['velmoraPointerCss'] !== css) {
    Module['velmoraPointerCss'] = css;
    canvas.style.cursor = css;
  }
});

struct TShown {
  TRect Picture;
  TPoint Offset;
};

// What the page was given, by number: a few arrows at a few offsets.
std::vector<TShown>& Given() {
  static std::vector<TShown> given;
  return given;
}

// The picture on the sheet with room for the hot spot, as RGBA; false when it cannot be read.
bool GivePicture(TSurface& sheet, const TRect& picture, TPoint offset, int number) {
  const TSurfaceLock lock(sheet, [](HRESULT) { return true; }, nullptr, LockWait | LockReadOnly);
  if (!lock.Locked()) return false;
  const TSurfaceDesc& desc = lock.Desc();
  const std::uint32_t format = SdlFormatOf(desc.PixelFormat);
  const int bytes = BytesPerPixelOf(desc.PixelFormat);
  const int width = picture.Right - picture.Left, height = picture.Bottom - picture.Top;
  if (IsPaletted(desc.PixelFormat) || format == SDL_PIXELFORMAT_UNKNOWN || width <= 0 || height <= 0 ||
      picture.Left < 0 || picture.Top < 0 || picture.Right > static_cast<std::int32_t>(desc.Width) ||
      picture.Bottom > static_cast<std::int32_t>(desc.Height))
    return false;
  // The image spans the picture and the hot spot both.
  const int left = std::min(offset.X, 0), top = std::min(offset.Y, 0);
  const int imageWidth = std::max(offset.X + width, 1) - left, imageHeight = std::max(offset.Y + height, 1) - top;
  if (imageWidth > 128 || imageHeight > 128) return false;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(imageWidth) * imageHeight * 4, 0);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    const auto* source = static_cast<const std::uint8_t*>(desc.Surface) +
                         std::ptrdiff_t{picture.Top + y} * desc.Pitch + std::ptrdiff_t{picture.Left} * bytes;
    if (SDL_ConvertPixels(width, 1, format, source, desc.Pitch, SDL_PIXELFORMAT_ABGR8888, row.data(), width * 4) != 0)
      return false;
    std::uint8_t* out = rgba.data() + (static_cast<std::size_t>(offset.Y - top + y) * imageWidth + (offset.X - left)) * 4;
    for (int x = 0; x < width; ++x) {
      std::uint32_t value = 0;
      std::memcpy(&value, source + std::ptrdiff_t{x} * bytes, static_cast<std::size_t>(bytes));
      std::memcpy(out + x * 4, row.data() + x * 4, 3);
      out[x * 4 + 3] = value == 0 ? 0 : 255;  // colour 0 is the sheet's see-through key
    }
  }
  PagePointerPicture(number, rgba.data(), imageWidth, imageHeight, -left, -top);
  return true;
}

}  // namespace

bool ShowPagePointer(TSurface* sheet, const TRect* picture, TPoint offset) {
  if (picture == nullptr) {
    PagePointerShow(-1);
    return true;
  }
  std::vector<TShown>& given = Given();
  const auto known = std::find_if(given.begin(), given.end(),
                                  [&](const TShown& s) { return s.Picture == *picture && s.Offset == offset; });
  auto number = static_cast<int>(known - given.begin());
  if (known == given.end()) {
    // A sheet of other arrows would grow this without end; a few dozen is all a game shows.
    if (given.size() >= 64) given.clear();
    number = static_cast<int>(given.size());
    if (sheet == nullptr || !GivePicture(*sheet, *picture, offset, number)) {
      PagePointerShow(-1);
      return false;
    }
    given.push_back({*picture, offset});
  }
  PagePointerShow(number);
  return true;
}
