/*
 * Computes the picture's scale and box for a window, and inverts that mapping for pointer
 * positions. The fit travels from presenter to pointer code as a pointer stored in the SDL
 * window's data under FitKey.
 */
#include "platform/ScreenFit.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace {
constexpr const char* FitKey = "velmora.screen-fit";
}  // namespace

// The numbers follow SDL's own logical-size layout, so the picture lands on the same pixels
// as it did through SDL_RenderSetLogicalSize: the margin is rounded down to whole game pixels.
TScreenFit FitScreen(std::int32_t outputWidth, std::int32_t outputHeight, std::int32_t gameWidth,
                     std::int32_t gameHeight) {
  TScreenFit fit;
  fit.GameWidth = gameWidth;
  fit.GameHeight = gameHeight;
  if (outputWidth <= 0 || outputHeight <= 0 || gameWidth <= 0 || gameHeight <= 0) return fit;
  if (outputWidth >= gameWidth && outputHeight >= gameHeight) {
    // The tighter side decides: 1366 x 1000 for a 640 x 480 picture gives min(2, 2) = 2.
    const std::int32_t whole = std::min(outputWidth / gameWidth, outputHeight / gameHeight);
    fit.Scale = whole;
    const std::int32_t width = gameWidth * whole, height = gameHeight * whole;
    // In that example the margin (1366 - 1280) / 2 = 43 becomes 42, a multiple of the scale.
    const std::int32_t left = (outputWidth - width) / 2 / whole * whole;
    const std::int32_t top = (outputHeight - height) / 2 / whole * whole;
    fit.Area = {left, top, left + width, top + height};
    return fit;
  }
  // The binding side fills the window; the other is worked out in whole numbers, exactly.
  const bool acrossBinds = std::int64_t{outputWidth} * gameHeight <= std::int64_t{outputHeight} * gameWidth;
  // A 600 x 480 window for 640 x 480 binds across, as 600 * 480 <= 480 * 640: the scale is 0.9375,
  // the height 480 * 600 / 640 = 450 and the top margin 15. The products are 64-bit so that they
  // cannot overflow.
  fit.Scale = acrossBinds ? static_cast<double>(outputWidth) / gameWidth : static_cast<double>(outputHeight) / gameHeight;
  const auto width = acrossBinds ? outputWidth
                                 : static_cast<std::int32_t>(std::int64_t{gameWidth} * outputHeight / gameHeight);
  const auto height = acrossBinds ? static_cast<std::int32_t>(std::int64_t{gameHeight} * outputWidth / gameWidth)
                                  : outputHeight;
  const std::int32_t left = (outputWidth - width) / 2, top = (outputHeight - height) / 2;
  fit.Area = {left, top, left + width, top + height};
  return fit;
}

TPoint WindowToGame(const TScreenFit& fit, TPoint window) {
  if (fit.Scale <= 0) return window;
  auto map = [&](std::int32_t at, std::int32_t origin, std::int32_t end, std::int32_t size) {
    // At scale 0.9375, window column 599 would floor to 638; this makes it 639.
    if (fit.Scale < 1 && at == end - 1) return size - 1;
    // Floor, not truncation, keeps a pixel just before the area negative instead of folding it
    // onto 0.
    return static_cast<std::int32_t>(std::floor((at - origin) / fit.Scale));
  };
  return {map(window.X, fit.Area.Left, fit.Area.Right, fit.GameWidth),
          map(window.Y, fit.Area.Top, fit.Area.Bottom, fit.GameHeight)};
}

void PublishScreenFit(SDL_Window* window, const TScreenFit* fit) {
  // SDL stores the bare pointer, not a copy; the const is cast away only to fit its void*
  // parameter.
  if (window != nullptr) SDL_SetWindowData(window, FitKey, const_cast<TScreenFit*>(fit));
}

const TScreenFit* PublishedScreenFit(SDL_Window* window) {
  return window != nullptr ? static_cast<const TScreenFit*>(SDL_GetWindowData(window, FitKey)) : nullptr;
}
