#include "platform/ShowCursor.h"

#include <SDL.h>

namespace {
struct TCursorState {
  int Count = 0;
  bool WindowHidden = false;
  SDL_Cursor* Game = nullptr;
  int Boxes = 0;
};

TCursorState& State() {
  static TCursorState state;
  return state;
}

// Called every frame: SDL tells the X server again at every SDL_SetCursor, so only a change is
// passed on. SDL's own state is asked, which a new start of the video resets.
void Apply() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  const bool system = CursorVisible() || State().Boxes > 0;
  SDL_Cursor* wanted = system ? SDL_GetDefaultCursor() : State().Game;
  if (wanted != nullptr && SDL_GetCursor() != wanted) SDL_SetCursor(wanted);
  const int shown = system || wanted != nullptr ? SDL_ENABLE : SDL_DISABLE;
  if (SDL_ShowCursor(SDL_QUERY) != shown) SDL_ShowCursor(shown);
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

void ShowGamePointer(SDL_Cursor* cursor) {
  State().Game = cursor;
  Apply();
}

TSystemPointerShown::TSystemPointerShown() {
  ++State().Boxes;
  Apply();
}

TSystemPointerShown::~TSystemPointerShown() {
  --State().Boxes;
  Apply();
}

void ClipCursorToWindow(SDL_Window* window, bool clip) {
  if (window) SDL_SetWindowGrab(window, clip ? SDL_TRUE : SDL_FALSE);
}
