#include "platform/DisplayLoss.h"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Application.h"
#include "platform/Texts.h"

namespace {
struct _XDisplay;
using TIoErrorHandler = int (*)(_XDisplay*);
using TSetIoErrorHandler = TIoErrorHandler (*)(TIoErrorHandler);
using TErrorHandler = int (*)(_XDisplay*, void*);
using TSetErrorHandler = TErrorHandler (*)(TErrorHandler);

// Made before it is needed: when the display goes, nothing more is asked of anyone.
struct TLastWords {
  char Display[512] = {};
  char Exit[512] = {};
};

TLastWords& Words() {
  static TLastWords words;
  return words;
}

void Say(const char* line) {
  // write(2), unbuffered and safe wherever the library stands.
  const std::size_t length = std::strlen(line);
  if (::write(STDERR_FILENO, line, length) < 0) return;
}

// Xlib calls this once its connection is broken and exits when it returns, running every
// exit-time destructor over the dead connection; it never returns.
int DisplayGone(_XDisplay*) {
  Say(Words().Display);
  ::_exit(ExitError);
}

// Anyone else's exit() while the main window lives: its teardown would talk to a display that
// may be gone.
void ExitWhileRunning() {
  if (!Application.Running()) return;
  Say(Words().Exit);
  ::_exit(ExitError);
}

// Xlib's own handler ends the program at any refused request, such as one that names a window
// closed a moment before (a box the window manager closed): nothing the game asks of X is worth
// that. SDL sets handlers of its own around the requests whose refusal it checks.
int RequestRefused(_XDisplay*, void*) { return 0; }

void HookXlib(bool ioErrors) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  // SDL loads Xlib itself; the game asks for the copy already in the process, never another.
  void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  if (auto set = reinterpret_cast<TSetErrorHandler>(::dlsym(xlib, "XSetErrorHandler"))) set(&RequestRefused);
  if (auto set = reinterpret_cast<TSetIoErrorHandler>(::dlsym(xlib, "XSetIOErrorHandler"));
      set != nullptr && ioErrors)
    set(&DisplayGone);
  // Xlib stays loaded while SDL uses it; this only drops the count the look-up took.
  ::dlclose(xlib);
}
}  // namespace

void EndWhenTheDisplayGoes() {
  const char* display = SDL_getenv("DISPLAY");
  std::snprintf(Words().Display, sizeof Words().Display, "velmora: %s (%s)\n",
                Text("the display went away; the game ends"), display != nullptr ? display : "");
  std::snprintf(Words().Exit, sizeof Words().Exit, "velmora: %s\n",
                Text("a library ended the program while the game ran"));
  static bool once = false;
  if (!once && std::atexit(&ExitWhileRunning) == 0) once = true;
  HookXlib(true);
}

void KeepRefusedRequestsHarmless() { HookXlib(false); }
