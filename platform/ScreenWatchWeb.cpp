#include "platform/ScreenWatch.h"

#include <SDL.h>

// The page follows its own window (platform/web/screen.js): the canvas is all the screen there is.
TPoint ScreenSizeNow(SDL_Window* window) {
  int width = 0, height = 0;
  if (window != nullptr) SDL_GetWindowSize(window, &width, &height);
  return {width, height};
}

bool ScreenHasWindowManager(SDL_Window*) { return true; }

void CoverScreen(SDL_Window*) {}

void WatchScreen(SDL_Window*) {}

bool IsScreenChange(const SDL_Event&) { return false; }
