#include <SDL.h>
#include <emscripten.h>

#include <cmath>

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
  SDL_Renderer* renderer = window ? SDL_GetRenderer(window) : nullptr;
  int logicalWidth = 0, logicalHeight = 0;
  if (renderer) SDL_RenderGetLogicalSize(renderer, &logicalWidth, &logicalHeight);
  if (logicalWidth == 0) return {x, y};
  float lx = 0, ly = 0;
  SDL_RenderWindowToLogical(renderer, x, y, &lx, &ly);
  return ReachEdges(window, {static_cast<std::int32_t>(std::floor(lx)), static_cast<std::int32_t>(std::floor(ly))});
}
