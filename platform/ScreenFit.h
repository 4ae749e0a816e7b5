#pragma once
// Where the game's picture lies in its window: scaled by the largest whole factor that fits,
// or, on a screen smaller than the picture, scaled down to fit keeping its aspect; centred on
// black. The presenter draws by it and the pointer is mapped back through it, so both agree.
#include <cstdint>

#include "platform/Types.h"

struct SDL_Window;

struct TScreenFit {
  std::int32_t GameWidth = 0, GameHeight = 0;  // the picture, in game pixels
  double Scale = 1;                            // window pixels per game pixel
  TRect Area;                                  // the picture's box in window pixels
  friend bool operator==(const TScreenFit&, const TScreenFit&) = default;
};

// The fit of a game x game picture into an output x output window; nothing to show (an empty
// area) when either size is empty.
TScreenFit FitScreen(std::int32_t outputWidth, std::int32_t outputHeight, std::int32_t gameWidth,
                     std::int32_t gameHeight);
// A window pixel in game pixels (beyond the picture's edges over the bars). Scaled down, the
// area's last column and row stand for the game's last, so every edge can still be reached.
TPoint WindowToGame(const TScreenFit& fit, TPoint window);

// The presenter of a window publishes its fit here (nullptr withdraws it); the fit must outlive
// its publication. Without one, window pixels are game pixels.
void PublishScreenFit(SDL_Window* window, const TScreenFit* fit);
const TScreenFit* PublishedScreenFit(SDL_Window* window);
