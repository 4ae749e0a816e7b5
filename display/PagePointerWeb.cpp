#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "display/PagePointer.h"
#include "display/PointerImage.h"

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

// Browsers drop a CSS pointer image larger than this.
constexpr int LargestPicture = 128;
// A sheet of other arrows would grow the list without end; a few dozen is all a game shows.
constexpr std::size_t MostGiven = 64;

}  // namespace

// What the page was given, by number.
struct TPagePointer::TMade {
  TRect Picture;
  TPoint Offset;
};
// The page plays no pictures on its own.
struct TPagePointer::TPlayed {};

TPagePointer::TPagePointer(SDL_Window* window) : Window(window) {}

TPagePointer::~TPagePointer() { PagePointerShow(-1); }

bool TPagePointer::Show(TSurface* sheet, std::span<const TRect> frames, std::size_t current, TPoint offset) {
  if (frames.empty()) {
    PagePointerShow(-1);
    return true;
  }
  const TRect* picture = &frames[std::min(current, frames.size() - 1)];
  const auto known = std::find_if(Made.begin(), Made.end(),
                                  [&](const TMade& m) { return m.Picture == *picture && m.Offset == offset; });
  auto number = static_cast<int>(known - Made.begin());
  if (known == Made.end()) {
    if (Made.size() >= MostGiven) Made.clear();
    number = static_cast<int>(Made.size());
    // The page scales the picture itself, for the canvas's size on the screen.
    const std::optional<TPointerImage> image =
        sheet != nullptr ? ReadPointerImage(*sheet, *picture, offset, 1) : std::nullopt;
    if (!image || image->Width > LargestPicture || image->Height > LargestPicture) {
      PagePointerShow(-1);
      return false;
    }
    PagePointerPicture(number, image->Rgba.data(), image->Width, image->Height, image->Hot.X, image->Hot.Y);
    Made.push_back({*picture, offset});
  }
  PagePointerShow(number);
  return true;
}
