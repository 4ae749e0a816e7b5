#pragma once
// Getting surfaces back after the display took their memory away: one retry rule and one restore
// order for the game's window, the headless host and the tests' hosts.
#include <functional>

#include "display/DirectDraw.h"

// Borrowed; any of them may be missing (a headless display has no primary).
struct TLostSurfaces {
  TSurface* Primary = nullptr;
  TSurface* BackBuffer = nullptr;
  TSurface* Sheet = nullptr;
  // The back buffer is the primary's flip-chain buffer (full screen) and comes back with it;
  // otherwise it is a surface of its own, and left lost a blit from it would be lost again and again.
  bool FlipChain = false;
};

inline HRESULT RestoreSurface(TSurface& surface) { return surface.Restore(); }

// The primary, a lost back buffer of its own, then the sheet; the first failure ends it and is
// returned. Restored memory holds nothing, so `reload` (may be empty) refills the sheet after all.
// `restore` is there for tests that need a refusing display.
HRESULT RestoreLostSurfaces(const TLostSurfaces& surfaces, const std::function<void()>& reload,
                            const std::function<HRESULT(TSurface&)>& restore = RestoreSurface);

// True when the caller should stop retrying the operation that gave `result`: it worked, it failed
// for good, or it lost its surfaces and `restore` could not bring them back. Any callable: every
// blit asks, and wrapping `restore` in a std::function each time would cost more than the answer.
template <class Restore>
bool CheckDisplayResult(HRESULT result, Restore&& restore) {
  if (result == DDERR_SURFACELOST) return restore() != DD_OK;
  return result != DDERR_WASSTILLDRAWING;
}
