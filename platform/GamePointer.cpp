#include <SDL.h>

#include <cmath>

#include "platform/KeyCodes.h"

TPoint GamePointer(SDL_Window* window) {
  // SDL's window-relative mouse state lags behind a window that just went full screen; the
  // global position does not.
  int x = 0, y = 0, left = 0, top = 0;
  SDL_GetGlobalMouseState(&x, &y);
  if (window) SDL_GetWindowPosition(window, &left, &top);
  x -= left;
  y -= top;
  SDL_Renderer* renderer = window ? SDL_GetRenderer(window) : nullptr;
  int logicalWidth = 0, logicalHeight = 0;
  if (renderer) SDL_RenderGetLogicalSize(renderer, &logicalWidth, &logicalHeight);
  if (logicalWidth == 0) return {x, y};
  float lx = 0, ly = 0;
  SDL_RenderWindowToLogical(renderer, x, y, &lx, &ly);
  return ReachEdges(window, {static_cast<std::int32_t>(std::floor(lx)), static_cast<std::int32_t>(std::floor(ly))});
}
