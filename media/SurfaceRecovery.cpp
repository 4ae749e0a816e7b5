/*
 * Brings lost surfaces back one after another through one callback, and asks for the refill only
 * once every restore has succeeded.
 */
#include "media/SurfaceRecovery.h"

HRESULT RestoreLostSurfaces(const TLostSurfaces& surfaces, const std::function<void()>& reload,
                            const std::function<HRESULT(TSurface&)>& restore) {
  // A missing surface counts as restored, so a null pointer does not end the sequence.
  auto step = [&](TSurface* surface) { return surface ? restore(*surface) : DD_OK; };
  if (const HRESULT result = step(surfaces.Primary); result != DD_OK) return result;
  if (!surfaces.FlipChain && surfaces.BackBuffer && surfaces.BackBuffer->IsLost())
    if (const HRESULT result = step(surfaces.BackBuffer); result != DD_OK) return result;
  if (const HRESULT result = step(surfaces.Sheet); result != DD_OK) return result;
  if (reload) reload();
  return DD_OK;
}
