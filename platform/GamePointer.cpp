#include <SDL.h>

#include "platform/KeyCodes.h"

TPoint GamePointer(SDL_Window* window) {
  // SDL's window-relative mouse state lags behind a window that just went full screen; the
  // global position does not.
  int x = 0, y = 0, left = 0, top = 0;
  SDL_GetGlobalMouseState(&x, &y);
  if (window) SDL_GetWindowPosition(window, &left, &top);
  return WindowPointToGame(window, {x - left, y - top});
}

bool PointerOverWindow(SDL_Window* window) {
  if (window == nullptr) return false;
  int x = 0, y = 0, left = 0, top = 0, width = 0, height = 0;
  SDL_GetGlobalMouseState(&x, &y);
  SDL_GetWindowPosition(window, &left, &top);
  SDL_GetWindowSize(window, &width, &height);
  return x >= left && x < left + width && y >= top && y < top + height;
}

TPoint MotionToGame(SDL_Window* window, TPoint point) { return WindowPointToGame(window, point); }
