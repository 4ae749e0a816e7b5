/*
 * Combines a show count with a separate hide flag, and passes the result to SDL after a change to
 * either.
 */
#include "platform/ShowCursor.h"

#include <SDL.h>

namespace {
struct TCursorState {
  int Count = 0;
  bool WindowHidden = false;
};

TCursorState& State() {
  static TCursorState state;
  return state;
}

void Apply() {
  // Before video starts the state is still recorded, and takes effect at the next change made
  // after that.
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(CursorVisible() ? SDL_ENABLE : SDL_DISABLE);
}
}  // namespace

int ShowCursor(bool show) {
  State().Count += show ? 1 : -1;
  Apply();
  return State().Count;
}

void SetWindowCursorHidden(bool hidden) {
  State().WindowHidden = hidden;
  Apply();
}

bool CursorVisible() { return State().Count >= 0 && !State().WindowHidden; }

void ClipCursorToWindow(SDL_Window* window, bool clip) {
  if (window) SDL_SetWindowGrab(window, clip ? SDL_TRUE : SDL_FALSE);
}
