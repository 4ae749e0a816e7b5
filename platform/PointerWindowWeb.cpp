#include "platform/PointerWindow.h"

// The page's pointer is the canvas's CSS cursor: no server draws one of its own.
bool ShowOverWindow(SDL_Window*, unsigned long) { return false; }
