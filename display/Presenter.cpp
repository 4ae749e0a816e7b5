/*
 * Maps a colour depth to its default layout; other depths get a flagless format that
 * IsSupportedFormat rejects.
 */
#include "display/Presenter.h"

TPixelFormat TPresenter::ModeFormat(std::uint32_t bitsPerPixel) const {
  switch (bitsPerPixel) {
    case 8: return Palette8Format;
    case 16: return Rgb565Format;
    case 24: return Rgb888Format;
    case 32: return Xrgb8888Format;
    default: return {};
  }
}
