#include <SDL.h>
#include <emscripten.h>

#include "platform/KeyCodes.h"
#include "platform/Settings.h"

namespace {
// A page learns where the pointer is only from the pointer's own events over the canvas; the
// page marks the first (page.js).
EM_JS(int, PointerSeen, (), { return Module.velmoraPointerSeen ? 1 : 0; });
}  // namespace

TPoint GamePointer(SDL_Window* window) {
  // Until then SDL says (0, 0), which would push the view at the corner: the pointer is taken
  // to rest at the centre, as it does when a desktop game starts.
  if (PointerSeen() == 0) return {BuiltScreenWidth / 2, BuiltScreenHeight / 2};
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  return WindowPointToGame(window, {x, y});
}

// The canvas fills what the page gives the game; a pointer never seen over it is elsewhere.
bool PointerOverWindow(SDL_Window* /*window*/) { return PointerSeen() != 0; }
