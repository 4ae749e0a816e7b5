// Sprite copies from the sheet into the back buffer: a colour-keyed copy through the surface
// layer, and three software copies (screen door, half, three-quarter) that share one clipped
// row loop and differ only in the per-pixel operation.
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "display/PixelAccess.h"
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

struct TCopy {
  const std::uint8_t* Source;
  std::int32_t SourcePitch;
  std::uint8_t* Dest;
  std::int32_t DestPitch;
  std::int32_t X, Y, Width, Height;
};

#if defined(__SSE2__)
// Sixteen bytes of two- or four-byte pixels at a time: every lane darkened on its own (the masks
// keep every channel to itself), transparent lanes keep the old value. Returns the pixels done.
template <int Bytes, class VectorOp>
std::int32_t DarkenVector(std::uint8_t* dst, const std::uint8_t* src, std::int32_t width, VectorOp op) {
  constexpr std::int32_t perVector = 16 / Bytes;
  const __m128i zero = _mm_setzero_si128();
  std::int32_t i = 0;
  for (; i + perVector <= width; i += perVector) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + static_cast<std::ptrdiff_t>(i) * Bytes));
    auto* out = reinterpret_cast<__m128i*>(dst + static_cast<std::ptrdiff_t>(i) * Bytes);
    const __m128i transparent = Bytes == 2 ? _mm_cmpeq_epi16(s, zero) : _mm_cmpeq_epi32(s, zero);
    const __m128i under = _mm_loadu_si128(out);
    _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(transparent, under), _mm_andnot_si128(transparent, op(s))));
  }
  // Then eight bytes the same way, so a 60-pixel row ends without a scalar loop.
  if (i + perVector / 2 <= width) {
    const __m128i s = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + static_cast<std::ptrdiff_t>(i) * Bytes));
    auto* out = reinterpret_cast<__m128i*>(dst + static_cast<std::ptrdiff_t>(i) * Bytes);
    const __m128i transparent = Bytes == 2 ? _mm_cmpeq_epi16(s, zero) : _mm_cmpeq_epi32(s, zero);
    const __m128i under = _mm_loadl_epi64(out);
    _mm_storel_epi64(out, _mm_or_si128(_mm_and_si128(transparent, under), _mm_andnot_si128(transparent, op(s))));
    i += perVector / 2;
  }
  return i;
}

template <int Bytes>
__m128i ShiftLanes(__m128i v, int bits) {
  return Bytes == 2 ? _mm_srli_epi16(v, bits) : _mm_srli_epi32(v, bits);
}

template <int Bytes>
__m128i AddLanes(__m128i a, __m128i b) {
  return Bytes == 2 ? _mm_add_epi16(a, b) : _mm_add_epi32(a, b);
}
#endif

// One clipped row loop for the darkening looks; `op` turns an opaque source pixel into what is
// written, `vectorOp` does the same for sixteen bytes of pixels where the machine has SSE2.
template <int Bytes, class Op, class VectorOp>
void CopyRows(const TCopy& c, Op op, [[maybe_unused]] VectorOp vectorOp) {
  for (std::int32_t j = 0; j < c.Height; ++j) {
    const std::uint8_t* src = c.Source + static_cast<std::ptrdiff_t>(j) * c.SourcePitch;
    std::uint8_t* dst = c.Dest + static_cast<std::ptrdiff_t>(j) * c.DestPitch;
    std::int32_t i = 0;
#if defined(__SSE2__)
    if constexpr (Bytes == 2 || Bytes == 4) i = DarkenVector<Bytes>(dst, src, c.Width, vectorOp);
#endif
    for (; i < c.Width; ++i) {
      const std::uint32_t s = LoadPixel<Bytes>(src + static_cast<std::ptrdiff_t>(i) * Bytes);
      if (s != 0) StorePixel<Bytes>(dst + static_cast<std::ptrdiff_t>(i) * Bytes, op(s) & PixelMask<Bytes>());
    }
  }
}

// Screen pixels with (x + 2y) mod 3 = 0: diagonals fixed to the screen, not to the picture.
template <int Bytes>
void CopyScreenDoor(const TCopy& c) {
  for (std::int32_t j = 0; j < c.Height; ++j) {
    const std::uint8_t* src = c.Source + static_cast<std::ptrdiff_t>(j) * c.SourcePitch;
    std::uint8_t* dst = c.Dest + static_cast<std::ptrdiff_t>(j) * c.DestPitch;
    for (std::int32_t i = (3 - (c.X + 2 * (c.Y + j)) % 3) % 3; i < c.Width; i += 3) {
      const std::uint32_t s = LoadPixel<Bytes>(src + static_cast<std::ptrdiff_t>(i) * Bytes);
      if (s != 0) StorePixel<Bytes>(dst + static_cast<std::ptrdiff_t>(i) * Bytes, s);
    }
  }
}

template <int Bytes>
void CopyLook(const TCopy& c, TLook look, TDarkMasks m) {
#if defined(__SSE2__)
  const __m128i half = _mm_set1_epi32(static_cast<int>(Bytes == 2 ? m.Half * 0x10001u : m.Half));
  const __m128i quarter = _mm_set1_epi32(static_cast<int>(Bytes == 2 ? m.Quarter * 0x10001u : m.Quarter));
  auto halfVector = [half](__m128i s) { return _mm_and_si128(ShiftLanes<Bytes>(s, 1), half); };
  auto threeQuarterVector = [half, quarter](__m128i s) {
    return AddLanes<Bytes>(_mm_and_si128(ShiftLanes<Bytes>(s, 1), half), _mm_and_si128(ShiftLanes<Bytes>(s, 2), quarter));
  };
#else
  const int halfVector = 0, threeQuarterVector = 0;
#endif
  switch (look) {
    case TLook::ScreenDoor: CopyScreenDoor<Bytes>(c); break;
    case TLook::Half: CopyRows<Bytes>(c, [m](std::uint32_t s) { return (s >> 1) & m.Half; }, halfVector); break;
    case TLook::ThreeQuarter:
      CopyRows<Bytes>(
          c, [m](std::uint32_t s) { return ((s >> 1) & m.Half) + ((s >> 2) & m.Quarter); }, threeQuarterVector);
      break;
  }
}

HRESULT LockRetried(TSurface& surface, TSurfaceDesc& desc) {
  HRESULT result;
  do {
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
