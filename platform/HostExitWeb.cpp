#include "platform/HostExit.h"

#include <emscripten.h>

// A program that waits through Asyncify returns from main to nobody: the page learns the end
// (Module.onExit) only from an explicit exit.
int HostExit(int code) {
  emscripten_force_exit(code);
  return code;
}
