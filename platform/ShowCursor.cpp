#include "platform/ShowCursor.h"

#include <SDL.h>

#include "platform/PointerWindow.h"

namespace {
struct TCursorState {
  int Count = 0;
  bool WindowHidden = false;
  SDL_Cursor* Game = nullptr;
  SDL_Window* ServerWindow = nullptr;
  unsigned long ServerCursor = 0;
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
  TCursorState& s = State();
  const bool system = CursorVisible() || s.Boxes > 0;
  // The server's pointer lies over the window, which shows none of its own meanwhile.
  const bool server = !system && s.ServerCursor != 0;
  SDL_Cursor* wanted = system ? SDL_GetDefaultCursor() : server ? nullptr : s.Game;
  if (wanted != nullptr && SDL_GetCursor() != wanted) SDL_SetCursor(wanted);
  const int shown = system || wanted != nullptr ? SDL_ENABLE : SDL_DISABLE;
  if (SDL_ShowCursor(SDL_QUERY) != shown) SDL_ShowCursor(shown);
  if (s.ServerWindow != nullptr) ShowOverWindow(s.ServerWindow, server ? s.ServerCursor : 0);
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
  State().ServerCursor = 0;
  Apply();
  // Its pointer taken off, the window need not be known: it may go before the next call.
  State().ServerWindow = nullptr;
}

void ShowServerPointer(SDL_Window* window, unsigned long cursor) {
  TCursorState& s = State();
  s.Game = nullptr;
  s.ServerWindow = window;
  s.ServerCursor = cursor;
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
