#include "platform/WindowClass.h"

#include <SDL.h>

const char* const AppId = VELMORA_APP_ID;

void ClaimWindowClass() {
  // X11 takes it as both halves of WM_CLASS, Wayland as the app id.
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", AppId, 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", AppId, 0);
}
