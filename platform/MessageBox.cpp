#include "platform/MessageBox.h"

#include <SDL.h>

#include <cstdio>

void ShowMessageBox(const std::string& text, const std::string& caption) {
  // Without a display SDL cannot show a box; the message must still reach someone.
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr) == 0) return;
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
}

void MessageBeep() {
  // SDL has no system sound; the terminal bell is the nearest thing.
  std::fputc('\a', stderr);
  std::fflush(stderr);
}
