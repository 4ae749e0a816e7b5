// Sprite copies from the sheet into the back buffer: a colour-keyed copy through the surface
// layer, and three software copies (screen door, half, three-quarter) for which the game only
// chooses the look; the surface layer's row loop does the pixels.
#include <cstdint>

#include "display/BlitKernels.h"
#include "display/SurfaceLock.h"
#include "world/GameSystem.h"
#include "world/Globals.h"
#include "world/Host.h"

namespace {
// 5-5-5 when the game's format code says so, else 5-6-5; wider pixels darken byte by byte.
TDarkMasks MasksFor(std::uint8_t pixelFormat, int bytesPerPixel) {
  if (bytesPerPixel >= 3) return {0x7F7F7F7F, 0x3F3F3F3F};
  if (pixelFormat == 3) return {0x3DEF, 0x1CE7};
  return {0x7BEF, 0x39E7};
}

TSurface* Sheet(std::int32_t index) {
  if (!Basic || index < 0 || index >= static_cast<std::int32_t>(Basic->SpriteSheets.size())) return nullptr;
  return Basic->SpriteSheets[static_cast<std::size_t>(index)].Get();
}

TBlitKind KindOf(TLook look) {
  switch (look) {
    case TLook::ScreenDoor: return TBlitKind::ScreenDoor;
    case TLook::Half: return TBlitKind::Half;
    case TLook::ThreeQuarter: return TBlitKind::ThreeQuarter;
  }
  return TBlitKind::ScreenDoor;
}

// The game's placement on the screen; false when nothing of the picture is left, or when the
// watch (the kept scene) holds the picture back.
[[gnu::always_inline]] inline bool Place(const TSystem& system, std::int32_t& x, std::int32_t& y, TRect& rect, bool topLeft, TBlitKind kind,
           std::int32_t index) {
  const TRect whole = rect;
  system.ClipToScreen(x, y, rect, topLeft);
  if (rect.Right - rect.Left <= 0 || rect.Bottom - rect.Top <= 0) return false;
  return system.Watch == nullptr || system.Watch->Placed({kind, index, x, y, rect, whole});
}

void SoftwareBlit(TSystem& system, std::int32_t x, std::int32_t y, std::int32_t index, TRect rect, bool topLeft,
                  TLook look) {
  TSurface* source = Sheet(index);
  if (!source || !Basic->BackBuffer) return;
  // A rectangle starting off the sheet copies nothing: not worth two locks.
  if (!Place(system, x, y, rect, topLeft, KindOf(look), index) || rect.Left < 0 || rect.Top < 0) return;

  const auto stop = [](HRESULT result) { return Basic->CheckResult(result); };
  TSurfaceLock sourceLock(*source, stop, nullptr, LockWait | LockReadOnly);
  if (!sourceLock.Locked()) return;
  const TSurfaceDesc& src = sourceLock.Desc();
  TSurfaceDesc whole;
  for (HRESULT result; (result = Basic->BackBuffer->GetSurfaceDesc(whole)) != DD_OK;)
    if (stop(result)) return;
  // Only pixels that lie on both surfaces are touched, and only they are locked: the back
  // buffer then knows what changed.
  const TCopyArea area = ClipCopy(x, y, rect, whole.Width, whole.Height, src.Width, src.Height);
  if (area.Empty()) return;
  const TRect part{area.X, area.Y, area.X + area.Width, area.Y + area.Height};
  const TSurfaceLock destLock(*Basic->BackBuffer, stop, &part);
  if (!destLock.Locked()) return;
  const TSurfaceDesc& dst = destLock.Desc();
  const int bytes = BytesPerPixel;
  const bool sizesMatch = static_cast<int>(src.PixelFormat.RGBBitCount) == 8 * bytes &&
                          static_cast<int>(dst.PixelFormat.RGBBitCount) == 8 * bytes;
  if (sizesMatch) {
    // The row loop places the area from the surface's first pixel.
    auto* first = static_cast<std::uint8_t*>(dst.Surface) - static_cast<std::ptrdiff_t>(area.Y) * dst.Pitch -
                  static_cast<std::ptrdiff_t>(area.X) * bytes;
    // Palette indices cannot be darkened: 8-bit falls back to the screen door.
    CopyPixelsWithLook(TPixelSpan{first, dst.Pitch},
                       TConstPixelSpan{static_cast<const std::uint8_t*>(src.Surface), src.Pitch}, area, bytes,
                       bytes == 1 ? TLook::ScreenDoor : look, MasksFor(Basic->PixelFormat, bytes));
  }
  sourceLock.Unlock();  // the sheet before the back buffer, as the game always did
}
}  // namespace

void TSystem::ClipToScreen(std::int32_t& x, std::int32_t& y, TRect& rect, bool topLeft) const {
  if (!topLeft) {
    x -= (rect.Right - rect.Left + 1) / 2;
    y -= rect.Bottom - rect.Top;
  }
  if (x < 0) {
    rect.Left -= x;
    x = 0;
  }
  if (y < 0) {
    rect.Top -= y;
    y = 0;
  }
  if (x + (rect.Right - rect.Left) > ScreenWidth - 1) rect.Right = ScreenWidth + rect.Left - x;
  if (y + (rect.Bottom - rect.Top) > ScreenHeight - 1) rect.Bottom = ScreenHeight + rect.Top - y;
}

void TSystem::Blit(std::int32_t x, std::int32_t y, std::int32_t surfaceIndex, TRect rect, bool topLeft) {
  TSurface* source = Sheet(surfaceIndex);
  if (!source || !Basic->BackBuffer || !Place(*this, x, y, rect, topLeft, TBlitKind::Keyed, surfaceIndex)) return;
  HRESULT result;
  do {
    result = Basic->BackBuffer->BltFast(x, y, source, &rect, BltFastSrcColorKey | BltFastWait);
  } while (!Basic->CheckResult(result));
}

void TSystem::BlitScreenDoor(std::int32_t x, std::int32_t y, std::int32_t surfaceIndex, TRect rect, bool topLeft) {
  SoftwareBlit(*this, x, y, surfaceIndex, rect, topLeft, TLook::ScreenDoor);
}

void TSystem::BlitHalf(std::int32_t x, std::int32_t y, std::int32_t surfaceIndex, TRect rect, bool topLeft) {
  SoftwareBlit(*this, x, y, surfaceIndex, rect, topLeft, TLook::Half);
}

void TSystem::BlitThreeQuarter(std::int32_t x, std::int32_t y, std::int32_t surfaceIndex, TRect rect, bool topLeft) {
  SoftwareBlit(*this, x, y, surfaceIndex, rect, topLeft, TLook::ThreeQuarter);
}
