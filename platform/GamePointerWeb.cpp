#include <SDL.h>
#include <emscripten.h>

#include "platform/KeyCodes.h"
#include "platform/Settings.h"

namespace {
// A page learns where the pointer is only from the pointer's own events over the canvas; the
// page marks the first (page.js).
EM_JS(int, PointerSeen, (), { return Module.velmoraPointerSeen ? 1 : 0; });
// The game pixel a finger means, where the page knows it better than SDL's whole CSS pixels
// (platform/web/touch.js); none once a real mouse moves.
EM_JS(int, PagePointer, (int* x, int* y), {
  const at = Module.velmoraPointer;
  if (!at) return 0;
  HEAP32[x >> 2] = at[0];
  HEAP32[y >> 2] = at[1];
  return 1;
});
}  // namespace

TPoint GamePointer(SDL_Window* window) {
  // Until then SDL says (0, 0), which would push the view at the corner: the pointer is taken
  // to rest at the centre, as it does when a desktop game starts.
  if (PointerSeen() == 0) return {BuiltScreenWidth / 2, BuiltScreenHeight / 2};
  int x = 0, y = 0;
  if (PagePointer(&x, &y) != 0) return {x, y};
  SDL_GetMouseState(&x, &y);
  return WindowPointToGame(window, {x, y});
}

// The canvas fills what the page gives the game; a pointer never seen over it is elsewhere.
bool PointerOverWindow(SDL_Window* /*window*/) { return PointerSeen() != 0; }

TPoint MotionToGame(SDL_Window* window, TPoint point) {
  int x = 0, y = 0;
  if (PagePointer(&x, &y) != 0) return {x, y};
  return WindowPointToGame(window, point);
}
