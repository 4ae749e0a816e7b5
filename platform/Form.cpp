#include "platform/Form.h"

#include <SDL.h>

#include <algorithm>
#include <stdexcept>

#include "platform/AppIcon.h"
#include "platform/ScreenWatch.h"
#include "platform/ShowCursor.h"
#include "platform/Texts.h"

TForm::~TForm() {
  if (Window) SDL_DestroyWindow(Window);
}

SDL_Window* TForm::Handle() {
  if (Window) return Window;
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw std::runtime_error(Text("No display: %s", {SDL_GetError()}));
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (Border == TBorderStyle::None) flags |= SDL_WINDOW_BORDERLESS;
  if (Resizable) flags |= SDL_WINDOW_RESIZABLE;
  Window = SDL_CreateWindow(Caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            Bounds.Right - Bounds.Left, Bounds.Bottom - Bounds.Top, flags);
  if (!Window) throw std::runtime_error(Text("No window: %s", {SDL_GetError()}));
  // Without it the window just keeps the system's icon.
  SetAppIcon(Window);
  return Window;
}

void TForm::SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
  Bounds = {left, top, left + width, top + height};
  if (Window) SDL_SetWindowSize(Window, width, height);
}

void TForm::SetBorderStyle(TBorderStyle style) {
  Border = style;
  if (Window) SDL_SetWindowBordered(Window, style == TBorderStyle::None ? SDL_FALSE : SDL_TRUE);
}

void TForm::SetResizable(bool resizable) {
  Resizable = resizable;
  if (Window) SDL_SetWindowResizable(Window, resizable ? SDL_TRUE : SDL_FALSE);
}

void TForm::SetCursorNone(bool none) { SetWindowCursorHidden(none); }

void TForm::SetWindowState(TWindowState state) {
  if (!Window) return;
  if (state == TWindowState::Minimized)
    SDL_MinimizeWindow(Window);
  else
    SDL_RestoreWindow(Window);
}

void TForm::BringToFront() {
  if (Window) SDL_RaiseWindow(Window);
}

void TForm::Close() {
  if (Closing) return;
  Closing = true;
  FormClose();
}

TRect TForm::ClientOnScreen() const {
  if (!Window) return Bounds;
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(Window, &x, &y);
  SDL_GetWindowSize(Window, &w, &h);
  return {x, y, x + w, y + h};
}

namespace {
// A frame the window manager has not described yet: room for a title bar and thin sides.
constexpr int GuessedTitleBar = 32;
constexpr int GuessedSide = 4;

struct TFrameExtents {
  int Top = 0, Left = 0, Bottom = 0, Right = 0;
};

TFrameExtents FrameOf(SDL_Window* window) {
  TFrameExtents frame;
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS) != 0) return frame;
  if (SDL_GetWindowBordersSize(window, &frame.Top, &frame.Left, &frame.Bottom, &frame.Right) != 0 ||
      frame.Top + frame.Left + frame.Bottom + frame.Right == 0)
    frame = {GuessedTitleBar, GuessedSide, GuessedSide, GuessedSide};
  return frame;
}

bool WorkArea(SDL_Window* window, SDL_Rect& area) {
  // With no window manager there is no work area to tell, and SDL's display bounds are those
  // the screen had when SDL started: the whole screen as it is now.
  if (SDL_GetNumVideoDisplays() <= 1 && !ScreenHasWindowManager(window)) {
    const TPoint screen = ScreenSizeNow(window);
    area = {0, 0, screen.X, screen.Y};
    if (screen.X > 0 && screen.Y > 0) return true;
  }
  const int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
  return SDL_GetDisplayUsableBounds(display, &area) == 0 || SDL_GetDisplayBounds(display, &area) == 0;
}

// Centres the window at its present size, frame included as far as the window manager has told
// it, on the usable part of the display that holds it.
void Centre(SDL_Window* window) {
  SDL_Rect area{};
  if (!WorkArea(window, area)) return;
  int width = 0, height = 0, top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowSize(window, &width, &height);
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  const int x = std::max(area.x + (area.w - (left + width + right)) / 2 + left, area.x + left);
  const int y = std::max(area.y + (area.h - (top + height + bottom)) / 2 + top, area.y + top);
  int nowX = 0, nowY = 0;
  SDL_GetWindowPosition(window, &nowX, &nowY);
  // A move to where the window already is would wait in vain for the window manager's answer.
  if (x != nowX || y != nowY) SDL_SetWindowPosition(window, x, y);
}
}  // namespace

void TForm::FitToWorkArea(std::int32_t width, std::int32_t height) {
  SDL_Window* window = Handle();
  SDL_Rect area{};
  if (width <= 0 || height <= 0 || !WorkArea(window, area)) return;
  const TFrameExtents frame = FrameOf(window);
  const int across = (area.w - frame.Left - frame.Right) / width;
  const int down = (area.h - frame.Top - frame.Bottom) / height;
  const int factor = std::max(1, std::min(across, down));
  int nowWidth = 0, nowHeight = 0;
  SDL_GetWindowSize(window, &nowWidth, &nowHeight);
  // A window already of that size stays where it is: moved, it would wait for the window manager.
  // Without one, nobody puts back a window that covered the screen: it is centred here.
  if (nowWidth == width * factor && nowHeight == height * factor && ScreenHasWindowManager(window)) return;
  SetBounds(Bounds.Left, Bounds.Top, width * factor, height * factor);
  Centre(window);
}

void TForm::KeepOnWorkArea(std::int32_t width, std::int32_t height) {
  SDL_Window* window = Handle();
  SDL_Rect area{};
  if (!WorkArea(window, area)) return;
  const TFrameExtents frame = FrameOf(window);
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &w, &h);
  if (frame.Left + w + frame.Right > area.w || frame.Top + h + frame.Bottom > area.h) {
    FitToWorkArea(width, height);
    return;
  }
  if (x - frame.Left < area.x || y - frame.Top < area.y || x + w + frame.Right > area.x + area.w ||
      y + h + frame.Bottom > area.y + area.h)
    Centre(window);
}

void TForm::Show() {
  SDL_Window* window = Handle();
  // Centred when first shown, as the window was designed.
  Centre(window);
  SDL_ShowWindow(window);
  SDL_RaiseWindow(window);
  WatchScreen(window);
  FormShow();
  // The display set-up may make the window anew (a renderer that needs other window flags),
  // and SDL puts the new one where the first was created, at its designed size. Centre it
  // again, once the window manager's frame extents are in from the queue.
  if ((SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_HIDDEN)) == 0) {
    SDL_PumpEvents();
    Centre(window);
  }
}
