// Sprite copies from the sheet into the back buffer: a colour-keyed copy through the surface
// layer, and three software copies (screen door, half, three-quarter) that share one clipped
// row loop and differ only in the per-pixel operation.
#include <algorithm>
#include <cstring>

#include "world/GameSystem.h"
#include "world/Globals.h"
#include "world/Host.h"

namespace {
enum class TLook { ScreenDoor, Half, ThreeQuarter };

// The channel masks that keep halved and quartered fields from bleeding into each other.
struct TDarkMasks {
  std::uint32_t Half, Quarter;
};

TDarkMasks MasksFor(std::uint8_t pixelFormat, int bytesPerPixel) {
  if (bytesPerPixel >= 3) return {0x7F7F7F7F, 0x3F3F3F3F};
  if (pixelFormat == 3) return {0x3DEF, 0x1CE7};
  return {0x7BEF, 0x39E7};
}

template <int Bytes>
std::uint32_t Load(const std::uint8_t* p) {
  if constexpr (Bytes == 1) return *p;
  if constexpr (Bytes == 2) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
  if constexpr (Bytes == 3) return p[0] | (p[1] << 8) | (p[2] << 16);
  if constexpr (Bytes == 4) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
}

template <int Bytes>
void Store(std::uint8_t* p, std::uint32_t v) {
  if constexpr (Bytes == 3) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
  } else {
    std::memcpy(p, &v, Bytes);
  }
}

template <int Bytes>
constexpr std::uint32_t Mask() {
  return Bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * Bytes)) - 1;
}

struct TCopy {
  const std::uint8_t* Source;
  std::int32_t SourcePitch;
  std::uint8_t* Dest;
  std::int32_t DestPitch;
  std::int32_t X, Y, Width, Height;
};

// Copies `Lanes` pixels packed in one 64-bit word: transparent lanes keep the old value.
template <int Bytes, class Op>
std::uint64_t DarkenWord(std::uint64_t s, std::uint64_t d, Op op) {
  constexpr int bits = 8 * Bytes;
  constexpr std::uint64_t high = Bytes == 2 ? 0x8000800080008000ull : 0x8000000080000000ull;
  constexpr std::uint64_t low = ~high;
  // High bit of every lane that holds a non-zero pixel, widened to the whole lane.
  const std::uint64_t opaque = ((((s & low) + low) | s) & high) >> (bits - 1);
  const std::uint64_t keep = opaque * ((std::uint64_t{1} << bits) - 1);
  return (op(s) & keep) | (d & ~keep);
}

// One clipped row loop for every darkening look; `op` turns opaque source pixels into what is
// written. Two- and four-byte pixels go a 64-bit word at a time (the masks keep every channel,
// and so every lane, to itself).
template <int Bytes, class Op, class WordOp>
void CopyRows(const TCopy& c, Op op, WordOp wordOp) {
  constexpr int lanes = (Bytes == 2 || Bytes == 4) ? 8 / Bytes : 0;
  for (std::int32_t j = 0; j < c.Height; ++j) {
    const std::uint8_t* src = c.Source + static_cast<std::ptrdiff_t>(j) * c.SourcePitch;
    std::uint8_t* dst = c.Dest + static_cast<std::ptrdiff_t>(j) * c.DestPitch;
    std::int32_t i = 0;
    if constexpr (lanes > 0) {
      for (; i + lanes <= c.Width; i += lanes) {
        std::uint64_t s, d;
        std::memcpy(&s, src + static_cast<std::ptrdiff_t>(i) * Bytes, 8);
        std::memcpy(&d, dst + static_cast<std::ptrdiff_t>(i) * Bytes, 8);
        d = DarkenWord<Bytes>(s, d, wordOp);
        std::memcpy(dst + static_cast<std::ptrdiff_t>(i) * Bytes, &d, 8);
      }
    }
    for (; i < c.Width; ++i) {
      const std::uint32_t s = Load<Bytes>(src + static_cast<std::ptrdiff_t>(i) * Bytes);
      if (s != 0) Store<Bytes>(dst + static_cast<std::ptrdiff_t>(i) * Bytes, op(s) & Mask<Bytes>());
    }
  }
}

constexpr std::uint64_t Replicate(std::uint32_t mask, int bytes) {
  return bytes == 2 ? mask * 0x0001000100010001ull : std::uint64_t{mask} * 0x0000000100000001ull;
}

// Screen pixels with (x + 2y) mod 3 = 0: diagonals fixed to the screen, not to the picture.
template <int Bytes>
void CopyScreenDoor(const TCopy& c) {
  for (std::int32_t j = 0; j < c.Height; ++j) {
    const std::uint8_t* src = c.Source + static_cast<std::ptrdiff_t>(j) * c.SourcePitch;
    std::uint8_t* dst = c.Dest + static_cast<std::ptrdiff_t>(j) * c.DestPitch;
    for (std::int32_t i = (3 - (c.X + 2 * (c.Y + j)) % 3) % 3; i < c.Width; i += 3) {
      const std::uint32_t s = Load<Bytes>(src + static_cast<std::ptrdiff_t>(i) * Bytes);
      if (s != 0) Store<Bytes>(dst + static_cast<std::ptrdiff_t>(i) * Bytes, s);
    }
  }
}

template <int Bytes>
void CopyLook(const TCopy& c, TLook look, TDarkMasks m) {
  const std::uint64_t half = Replicate(m.Half, Bytes), quarter = Replicate(m.Quarter, Bytes);
  switch (look) {
    case TLook::ScreenDoor: CopyScreenDoor<Bytes>(c); break;
    case TLook::Half:
      CopyRows<Bytes>(
          c, [m](std::uint32_t s) { return (s >> 1) & m.Half; }, [half](std::uint64_t s) { return (s >> 1) & half; });
      break;
    case TLook::ThreeQuarter:
      CopyRows<Bytes>(
          c, [m](std::uint32_t s) { return ((s >> 1) & m.Half) + ((s >> 2) & m.Quarter); },
          [half, quarter](std::uint64_t s) { return ((s >> 1) & half) + ((s >> 2) & quarter); });
      break;
  }
}

HRESULT LockRetried(TSurface& surface, TSurfaceDesc& desc) {
  HRESULT result;
  do {
    desc = TSurfaceDesc{};
    result = surface.Lock(nullptr, desc, LockWait);
  } while (!Basic->CheckResult(result));
  return result;
}

TSurface* Sheet(std::int32_t index) {
  if (!Basic || index < 0 || index >= static_cast<std::int32_t>(Basic->SpriteSheets.size())) return nullptr;
  return Basic->SpriteSheets[static_cast<std::size_t>(index)].Get();
}

void SoftwareBlit(TSystem& system, std::int32_t x, std::int32_t y, std::int32_t index, TRect rect, bool topLeft,
                  TLook look) {
  TSurface* source = Sheet(index);
  if (!source || !Basic->BackBuffer) return;
  system.ClipToScreen(x, y, rect, topLeft);
  if (rect.Right - rect.Left <= 0 || rect.Bottom - rect.Top <= 0 || rect.Left < 0 || rect.Top < 0) return;

  TSurfaceDesc src, dst;
  if (LockRetried(*source, src) != DD_OK) return;
  if (LockRetried(*Basic->BackBuffer, dst) != DD_OK) {
    source->Unlock(src.Surface);
    return;
  }
  const int bytes = BytesPerPixel;
  // Only pixels that lie on both surfaces in the expected size are touched.
  const auto width = static_cast<std::int32_t>(std::min<std::int64_t>(
      {rect.Right - rect.Left, std::int64_t{src.Width} - rect.Left, std::int64_t{dst.Width} - x}));
  const auto height = static_cast<std::int32_t>(std::min<std::int64_t>(
      {rect.Bottom - rect.Top, std::int64_t{src.Height} - rect.Top, std::int64_t{dst.Height} - y}));
  const bool sizesMatch = static_cast<int>(src.PixelFormat.RGBBitCount) == 8 * bytes &&
                          static_cast<int>(dst.PixelFormat.RGBBitCount) == 8 * bytes;
  if (sizesMatch && width > 0 && height > 0) {
    const TCopy copy{static_cast<const std::uint8_t*>(src.Surface) + static_cast<std::ptrdiff_t>(rect.Top) * src.Pitch +
                         static_cast<std::ptrdiff_t>(rect.Left) * bytes,
                     src.Pitch,
                     static_cast<std::uint8_t*>(dst.Surface) + static_cast<std::ptrdiff_t>(y) * dst.Pitch +
                         static_cast<std::ptrdiff_t>(x) * bytes,
                     dst.Pitch, x, y, width, height};
    // Palette indices cannot be darkened: 8-bit falls back to the screen door.
    if (bytes == 1) look = TLook::ScreenDoor;
    const TDarkMasks masks = MasksFor(Basic->PixelFormat, bytes);
    switch (bytes) {
      case 1: CopyLook<1>(copy, look, masks); break;
      case 2: CopyLook<2>(copy, look, masks); break;
      case 3: CopyLook<3>(copy, look, masks); break;
      case 4: CopyLook<4>(copy, look, masks); break;
      default: break;
    }
  }
  source->Unlock(src.Surface);
  Basic->BackBuffer->Unlock(dst.Surface);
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
  if (!source || !Basic->BackBuffer) return;
  ClipToScreen(x, y, rect, topLeft);
  if (rect.Right - rect.Left <= 0 || rect.Bottom - rect.Top <= 0) return;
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
