#pragma once
// A pointer of several pictures that the display server plays on its own clock: an animated X
// cursor. The game's arrow changes its picture every frame; played by the server, that change
// costs the game no request and the server no wake-up by the game a frame.
#include <memory>
#include <vector>

#include "display/PointerImage.h"

struct SDL_Window;

class TServerCursor {
 public:
  // The pictures in turn, each `frameMs` milliseconds; all of one size. nullptr where `window`
  // is not on an X server, or the server cannot play cursors.
  static std::unique_ptr<TServerCursor> Make(SDL_Window* window, const std::vector<TPointerImage>& frames, int frameMs);
  ~TServerCursor();
  TServerCursor(const TServerCursor&) = delete;
  TServerCursor& operator=(const TServerCursor&) = delete;

  // The X cursor, for ShowServerPointer.
  unsigned long Id() const { return Cursor; }

 private:
  TServerCursor(void* connection, unsigned long cursor) : Connection(connection), Cursor(cursor) {}
  [[maybe_unused]] void* Connection;  // the X display, which SDL owns (the page has none)
  unsigned long Cursor;
};
