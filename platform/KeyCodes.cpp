/*
 * Turns SDL key symbols and mouse buttons into the codes the key table uses, 0 where there is
 * none, and window pixels into game pixels.
 */
#include "platform/KeyCodes.h"

#include <SDL.h>

#include "platform/KeyState.h"
#include "platform/ScreenFit.h"

std::int32_t VirtualKey(const SDL_Keysym& key) {
  const SDL_Keycode k = key.sym;
  if (k >= SDLK_0 && k <= SDLK_9) return 0x30 + (k - SDLK_0);
  if (k >= SDLK_a && k <= SDLK_z) return 0x41 + (k - SDLK_a);
  // SDL numbers F1 to F12 in a row, so F12 gives 0x70 + 11 = 0x7B, the value of VK_F12.
  if (k >= SDLK_F1 && k <= SDLK_F12) return 0x70 + (k - SDLK_F1);
  switch (k) {
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_RETURN: return 0x0D;
    case SDLK_SPACE: return 0x20;
    case SDLK_TAB: return 0x09;
    default: return 0;
  }
}

std::int32_t MouseButtonKey(std::uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return VK_LBUTTON;
    case SDL_BUTTON_RIGHT: return VK_RBUTTON;
    case SDL_BUTTON_MIDDLE: return 0x04;
    default: return 0;
  }
}

TPoint WindowPointToGame(SDL_Window* window, TPoint point) {
  const TScreenFit* fit = PublishedScreenFit(window);
  // With no fit published for this window the point comes back unchanged.
  return fit != nullptr ? WindowToGame(*fit, point) : point;
}
