#include "platform/PointerWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>

namespace {
// Far past any screen: the window's size then never needs following.
constexpr unsigned Everywhere = 32767;

struct TChild {
  Display* Connection = nullptr;
  Window Parent = 0, Child = 0;
  unsigned long Cursor = 0;
};

TChild& Current() {
  static TChild child;
  return child;
}
}  // namespace

bool ShowOverWindow(SDL_Window* window, unsigned long cursor) {
  if (window == nullptr || !SDL_WasInit(SDL_INIT_VIDEO)) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  Display* connection = info.info.x11.display;
  TChild& c = Current();
  // A window made anew (or a new connection) took its children with the old one.
  if (c.Connection != connection || c.Parent != info.info.x11.window) c = {connection, info.info.x11.window, 0, 0};
  if (c.Child == 0) {
    if (cursor == 0) return true;
    XSetWindowAttributes attributes{};
    attributes.cursor = cursor;
    // InputOnly and selecting no events: every event goes on to the game's window.
    c.Child = XCreateWindow(connection, c.Parent, 0, 0, Everywhere, Everywhere, 0, 0, InputOnly, CopyFromParent,
                            CWCursor, &attributes);
    XMapWindow(connection, c.Child);
  } else if (cursor != c.Cursor) {
    if (cursor == 0)
      XUndefineCursor(connection, c.Child);
    else
      XDefineCursor(connection, c.Child, cursor);
  } else {
    return true;
  }
  c.Cursor = cursor;
  XFlush(connection);
  return true;
}
