#include "display/WindowScroll.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>

#include <algorithm>

TWindowScroll::~TWindowScroll() {
  // Ending the video closed the connection, and the server freed the context with it.
  if (Context != nullptr && SDL_WasInit(SDL_INIT_VIDEO)) XFreeGC(Connection, Context);
}

bool TWindowScroll::Possible() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (Window == nullptr || SDL_GetWindowWMInfo(Window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return false;
  // SDL makes its X window anew on some changes of mode; a context serves windows of its
  // connection's screen and depth, so it is made again with the window.
  if (info.info.x11.display != Connection || info.info.x11.window != XWindow) {
    if (Context != nullptr) XFreeGC(Connection, Context);
    Connection = info.info.x11.display;
    XWindow = info.info.x11.window;
    XGCValues values{};
    values.graphics_exposures = True;
    Context = XCreateGC(Connection, XWindow, GCGraphicsExposures, &values);
    Moving = false;
  }
  return Context != nullptr;
}

void TWindowScroll::Move(const TRect& area, TPoint by) {
  if (Context == nullptr) return;
  // The part of the area that stays inside it once moved.
  const std::int32_t left = std::max(area.Left, area.Left - by.X), right = std::min(area.Right, area.Right - by.X);
  const std::int32_t top = std::max(area.Top, area.Top - by.Y), bottom = std::min(area.Bottom, area.Bottom - by.Y);
  if (left >= right || top >= bottom) return;
  XCopyArea(Connection, XWindow, XWindow, Context, left, top, static_cast<unsigned>(right - left),
            static_cast<unsigned>(bottom - top), left + by.X, top + by.Y);
  Moving = true;
}

namespace {
// The server's answer to a copy onto this window: none of it missing, or a place that was.
Bool IsCopyAnswer(Display* /*connection*/, XEvent* event, XPointer window) {
  const auto id = *reinterpret_cast<const ::Window*>(window);
  if (event->type == NoExpose) return event->xnoexpose.drawable == id ? True : False;
  if (event->type == GraphicsExpose) return event->xgraphicsexpose.drawable == id ? True : False;
  return False;
}
}  // namespace

bool TWindowScroll::MovedWhole() {
  if (!Moving) return true;
  Moving = false;
  bool whole = true;
  // Presenting the frame waited for the server, so its answer is most often in already.
  for (int look = 0; look < 2; ++look) {
    if (look == 1) XSync(Connection, False);
    XEvent event;
    ::Window id = XWindow;
    while (XCheckIfEvent(Connection, &event, IsCopyAnswer, reinterpret_cast<XPointer>(&id)) == True) {
      if (event.type == NoExpose) return whole;
      whole = false;
      // The last of a copy's places, and no NoExpose after them.
      if (event.xgraphicsexpose.count == 0) return false;
    }
  }
  return false;
}
