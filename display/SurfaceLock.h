#pragma once
// A surface (or a part of it) locked for as long as the guard lives, so that every way out (an
// early return, an exception) gives the lock back.
#include "display/DirectDraw.h"

class TSurfaceLock {
public:
  // One try, waiting until the lock is possible.
  explicit TSurfaceLock(TSurface& surface) : TSurfaceLock(surface, [](HRESULT) { return true; }) {}
  // Tries again until stop(result) says so: the caller may restore a lost surface in between.
  // With a rectangle only that part is reached (Desc().Surface is its top-left pixel); with
  // LockReadOnly among the flags the surface counts as unchanged.
  template <class Stop>
  TSurfaceLock(TSurface& surface, Stop stop, const TRect* part = nullptr, std::uint32_t flags = LockWait)
      : FSurface(surface) {
    do {
      FResult = surface.Lock(part, FDesc, flags);
    } while (!stop(FResult));
    FHeld = FResult == DD_OK;
  }
  ~TSurfaceLock() { Unlock(); }
  TSurfaceLock(const TSurfaceLock&) = delete;
  TSurfaceLock& operator=(const TSurfaceLock&) = delete;

  bool Locked() const { return FHeld; }
  // The last try's answer.
  HRESULT Result() const { return FResult; }
  // Pitch, size, format and (while locked) the first pixel.
  const TSurfaceDesc& Desc() const { return FDesc; }
  // Before the guard ends, where the order of unlocking matters; harmless when not locked.
  void Unlock() {
    if (FHeld) FSurface.Unlock(FDesc.Surface);
    FHeld = false;
  }

private:
  TSurface& FSurface;
  TSurfaceDesc FDesc;
  HRESULT FResult = DDERR_NOTLOCKED;
  bool FHeld = false;
};
