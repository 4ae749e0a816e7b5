#include "platform/HostLoop.h"

#include <emscripten.h>

namespace {
// screen.js marks every wait that hands the page control; this takes the mark.
EM_JS(int, TakeYielded, (), {
  const yielded = Module.velmoraYielded === true;
  Module.velmoraYielded = false;
  return yielded ? 1 : 0;
});
}  // namespace

// A turn that neither presented nor waited (a presenter that skips a still frame, say) must
// still let the page run, or the tab would hang: it waits for the page's next frame.
void HostYield() {
  if (TakeYielded() == 0) emscripten_sleep(0);
}

// A program that waits through Asyncify returns from main to nobody: the page learns the end
// (Module.onExit) only from an explicit exit.
int HostExit(int code) {
  emscripten_force_exit(code);
  return code;
}
