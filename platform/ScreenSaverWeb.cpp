#include "platform/ScreenSaver.h"

#include <emscripten.h>

namespace {
// The page's wake lock is the screen saver's mark; a page that may not hold one just lets the
// screen dim, as a desktop without a screen saver setting would.
EM_JS(void, SetWakeLock, (int held), {
  if (!navigator.wakeLock) return;
  if (held) {
    navigator.wakeLock.request('screen').then(lock => { Module.velmoraWakeLock = lock; }, () => {});
  } else if (Module.velmoraWakeLock) {
    Module.velmoraWakeLock.release().catch(() => {});
    Module.velmoraWakeLock = null;
  }
});
}  // namespace

void SetScreenSaverRunning(bool running) { SetWakeLock(running ? 1 : 0); }
