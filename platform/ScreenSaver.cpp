/*
 * Switches SDL's screen saver setting, or does nothing before video is initialised.
 */
#include "platform/ScreenSaver.h"

#include <SDL.h>

void SetScreenSaverRunning(bool running) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (running)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}
