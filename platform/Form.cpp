#include "platform/Form.h"

#include <SDL.h>

#include <stdexcept>

#include "platform/AppIcon.h"
#include "platform/ShowCursor.h"

TForm::~TForm() {
  if (Window) SDL_DestroyWindow(Window);
}

SDL_Window* TForm::Handle() {
  if (Window) return Window;
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw std::runtime_error(std::string("No display: ") + SDL_GetError());
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (Border == TBorderStyle::None) flags |= SDL_WINDOW_BORDERLESS;
  Window = SDL_CreateWindow(Caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            Bounds.Right - Bounds.Left, Bounds.Bottom - Bounds.Top, flags);
  if (!Window) throw std::runtime_error(std::string("No window: ") + SDL_GetError());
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

void TForm::SetCursorNone(bool none) { SetWindowCursorHidden(none); }

void TForm::SetWindowState(TWindowState state) {
  if (!Window) return;
  if (state == TWindowState::Minimized)
    SDL_MinimizeWindow(Window);
  else
    SDL_RestoreWindow(Window);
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

void TForm::Show() {
  SDL_Window* window = Handle();
  // Centred when first shown, as the window was designed.
  SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  SDL_ShowWindow(window);
  SDL_RaiseWindow(window);
  FormShow();
}
