#include "display/ServerCursor.h"

// The page's pointer is the canvas's CSS cursor, which plays no pictures of its own.
std::unique_ptr<TServerCursor> TServerCursor::Make(SDL_Window*, const std::vector<TPointerImage>&, int) {
  return nullptr;
}

TServerCursor::~TServerCursor() = default;
