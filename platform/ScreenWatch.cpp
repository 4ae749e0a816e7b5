#include "platform/ScreenWatch.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <dlfcn.h>


namespace {
// Xlib as SDL loaded it, for one use: the game asks for the copy already in the process, never
// links or loads another, and keeps no pointer into it past the use.
class TXlib {
 public:
  TXlib() : Library(::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD)) {
    Loaded = Library != nullptr && Get(GetWindowAttributes, "XGetWindowAttributes") &&
             Get(SelectInput, "XSelectInput") && Get(MoveResizeWindow, "XMoveResizeWindow") &&
             Get(RaiseWindow, "XRaiseWindow") && Get(InternAtom, "XInternAtom") &&
             Get(GetWindowProperty, "XGetWindowProperty") && Get(Free, "XFree") &&
             Get(SetErrorHandler, "XSetErrorHandler") && Get(Sync, "XSync");
  }
  ~TXlib() {
    if (Library != nullptr) ::dlclose(Library);
  }
  TXlib(const TXlib&) = delete;
  TXlib& operator=(const TXlib&) = delete;

  bool Loaded = false;
  decltype(&XGetWindowAttributes) GetWindowAttributes = nullptr;
  decltype(&XSelectInput) SelectInput = nullptr;
  decltype(&XMoveResizeWindow) MoveResizeWindow = nullptr;
  decltype(&XRaiseWindow) RaiseWindow = nullptr;
  decltype(&XInternAtom) InternAtom = nullptr;
  decltype(&XGetWindowProperty) GetWindowProperty = nullptr;
  decltype(&XFree) Free = nullptr;
  decltype(&XSetErrorHandler) SetErrorHandler = nullptr;
  decltype(&XSync) Sync = nullptr;

 private:
  template <typename TFunction>
  bool Get(TFunction& function, const char* name) {
    function = reinterpret_cast<TFunction>(::dlsym(Library, name));
    return function != nullptr;
  }

  void* Library;
};

// The window's X connection and id; false for any other video driver.
bool X11Of(SDL_Window* window, Display*& display, Window& id) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return false;
  display = info.info.x11.display;
  id = info.info.x11.window;
  return display != nullptr;
}

bool RootSize(SDL_Window* window, TPoint& size) {
  Display* display = nullptr;
  Window id = 0;
  const TXlib xlib;
  if (!xlib.Loaded || !X11Of(window, display, id)) return false;
  XWindowAttributes root{};
  if (xlib.GetWindowAttributes(display, DefaultRootWindow(display), &root) == 0) return false;
  size = {root.width, root.height};
  return true;
}

// The window a property of `owner` names, or None.
Window WindowProperty(const TXlib& xlib, Display* display, Window owner, Atom name) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window named = None;
  if (xlib.GetWindowProperty(display, owner, name, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
          Success &&
      type == XA_WINDOW && format == 32 && count == 1 && data != nullptr)
    named = *reinterpret_cast<Window*>(data);
  if (data != nullptr) xlib.Free(data);
  return named;
}

// Xlib's error handler takes no data of its own.
bool& ErrorCaught() {
  static bool caught = false;
  return caught;
}
int CatchError(Display*, XErrorEvent*) {
  ErrorCaught() = true;
  return 0;
}

// Keeps only the screen's own changes among the X server's raw events: SDL would queue every
// one of them, and each event taken from the queue runs a frame.
int KeepScreenChanges(void*, SDL_Event* event) {
  return event->type != SDL_SYSWMEVENT || IsScreenChange(*event) ? 1 : 0;
}
}  // namespace

TPoint ScreenSizeNow(SDL_Window* window) {
  TPoint size;
  if (SDL_GetNumVideoDisplays() <= 1 && RootSize(window, size)) return size;
  SDL_Rect bounds{};
  const int display = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
  if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) return {};
  return {bounds.w, bounds.h};
}

// The same test SDL makes at its start: the root names a window that names itself. The named
// window may be gone (a window manager that died), which Xlib reports as an error: caught here.
bool ScreenHasWindowManager(SDL_Window* window) {
  Display* display = nullptr;
  Window id = 0;
  const TXlib xlib;
  if (!xlib.Loaded || !X11Of(window, display, id)) return true;
  const Atom check = xlib.InternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const Window manager = WindowProperty(xlib, display, DefaultRootWindow(display), check);
  if (manager == None) return false;
  xlib.Sync(display, False);
  ErrorCaught() = false;
  auto* earlier = xlib.SetErrorHandler(&CatchError);
  const Window itself = WindowProperty(xlib, display, manager, check);
  xlib.Sync(display, False);
  xlib.SetErrorHandler(earlier);
  return !ErrorCaught() && itself == manager;
}

void CoverScreen(SDL_Window* window) {
  Display* display = nullptr;
  Window id = 0;
  const TXlib xlib;
  TPoint size;
  if (!xlib.Loaded || !X11Of(window, display, id) || !RootSize(window, size) || size.X <= 0 || size.Y <= 0) return;
  xlib.MoveResizeWindow(display, id, 0, 0, static_cast<unsigned>(size.X), static_cast<unsigned>(size.Y));
  xlib.RaiseWindow(display, id);
  xlib.Sync(display, False);
}

void WatchScreen(SDL_Window* window) {
  Display* display = nullptr;
  Window id = 0;
  const TXlib xlib;
  if (!xlib.Loaded || !X11Of(window, display, id)) return;
  // The game's only event filter; beside someone else's, the raw events stay off.
  SDL_EventFilter filter = nullptr;
  void* data = nullptr;
  if (SDL_GetEventFilter(&filter, &data) == SDL_TRUE && filter != &KeepScreenChanges) return;
  SDL_SetEventFilter(&KeepScreenChanges, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  // Added to whatever SDL listens for on the root window: the mask is per client.
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  if (xlib.GetWindowAttributes(display, root, &attributes) == 0) return;
  xlib.SelectInput(display, root, attributes.your_event_mask | StructureNotifyMask);
}

bool IsScreenChange(const SDL_Event& event) {
  if (event.type == SDL_DISPLAYEVENT) return true;
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  return x.type == ConfigureNotify && x.xconfigure.window == DefaultRootWindow(x.xany.display);
}
