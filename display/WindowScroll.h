#pragma once
// A scrolled view moved on the screen by the X server itself: it copies the window's own pixels
// over, and the game sends only what moved in and what else changed, instead of the whole
// window again. Whatever part of the window the server does not hold (covered by another
// window, off the screen) cannot be moved: the server says so, and the frame is then sent whole.
#include "platform/Types.h"

struct SDL_Window;
struct _XDisplay;
struct _XGC;

class TWindowScroll {
 public:
  explicit TWindowScroll(SDL_Window* window) : Window(window) {}
  ~TWindowScroll();
  TWindowScroll(const TWindowScroll&) = delete;
  TWindowScroll& operator=(const TWindowScroll&) = delete;

  // Whether the window is an X window whose pixels can be moved.
  bool Possible();
  // Moves what the window shows within `area` by `by` pixels right and down; what moves in from
  // outside the area is left as it was.
  void Move(const TRect& area, TPoint by);
  // Once the frame's own pixels went out after a Move: whether everything moved was there to be
  // moved. False: some of what the window shows is not the moved picture.
  bool MovedWhole();

 private:
  // The page's form has no X server and uses none of them.
  [[maybe_unused]] SDL_Window* Window;
  [[maybe_unused]] _XDisplay* Connection = nullptr;  // SDL's
  [[maybe_unused]] unsigned long XWindow = 0;
  [[maybe_unused]] _XGC* Context = nullptr;  // ours: asks for the server's word on every move
  [[maybe_unused]] bool Moving = false;      // a move awaits its answer
};
