#include "platform/MessageBox.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/DisplayLoss.h"
#include "platform/MessageBoxWindow.h"
#include "platform/ShowCursor.h"
#include "platform/WindowClass.h"

namespace {

// Video started for the box alone is stopped again afterwards.
class TVideoForBox {
 public:
  TVideoForBox() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
      Ready = true;
    } else {
      ClaimWindowClass();
      Ready = Started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (Ready) KeepRefusedRequestsHarmless();
  }
  ~TVideoForBox() {
    if (Started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  TVideoForBox(const TVideoForBox&) = delete;
  TVideoForBox& operator=(const TVideoForBox&) = delete;
  bool Ready = false;

 private:
  bool Started = false;
};

bool ShownInBox(const std::string& text, const std::string& caption, SDL_Window* parent) {
  const TVideoForBox video;
  if (!video.Ready) return false;
  // The dummy and offscreen drivers draw for no one: a box there would wait for a click that
  // nobody can give.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  const std::string_view name(driver);
  if (name == "dummy" || name == "offscreen") return false;
  // The game hides the system pointer over its window, or shows its own picture there.
  const TSystemPointerShown pointer;
  return RunMessageBox(text, caption, parent);
}

}  // namespace

void ShowMessageBox(const std::string& text, const std::string& caption, SDL_Window* parent) {
  // Always on stderr too, as one line, before the box waits: a player can paste it into a bug
  // report, a script can read it, and it still reaches someone when no box can be shown.
  std::string line = caption + ": " + text;
  std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  ShownInBox(text, caption, parent);
}

void MessageBeep() {
  // SDL has no system sound; the terminal bell is the nearest thing. Into a log or a pipe it
  // would only be a stray byte at the head of the message's line.
  if (::isatty(STDERR_FILENO) == 0) return;
  std::fputc('\a', stderr);
  std::fflush(stderr);
}
