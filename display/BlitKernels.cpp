/*
 * Clips, copies, fills and scales rectangles of pixels. ClipCopy produces the area that the keyed
 * and look copies take, together with spans at the surfaces' first pixels; the other functions
 * take spans at the first pixel to touch, and do no clipping. The keyed and look copies settle
 * vector width, pixel size and look once per call, as template arguments, so the row loop is
 * compiled for each combination. Nothing is kept between calls.
 */
#include "display/BlitKernels.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "display/PixelAccess.h"
#include "display/RowLoop.h"

namespace {

// Column and row tables instead of a clipped area, so not the row loop; the looks are the same.
template <int Bytes, class Look>
void ScaleRows(TPixelSpan dest, TConstPixelSpan source, int width, int height, const std::int32_t* columns,
               const std::int32_t* rows, const Look& look) {
  for (int y = 0; y < height; ++y) {
    std::uint8_t* d = dest.Pixels + static_cast<std::ptrdiff_t>(y) * dest.Pitch;
    const std::uint8_t* s = source.Pixels + static_cast<std::ptrdiff_t>(rows[y]) * source.Pitch;
    for (std::ptrdiff_t x = 0; x < width; ++x) {
      const std::uint32_t v = LoadPixel<Bytes>(s + static_cast<std::ptrdiff_t>(columns[x]) * Bytes);
      // A pixel the look refuses leaves the destination as it was. Every pixel passes the same two
      // zeros, so a look that decides by those arguments could not form a pattern here.
      if (look.Writes(v, 0, 0)) StorePixel<Bytes>(d + x * Bytes, look.Value(v));
    }
  }
}

template <int Width, int Bytes>
[[gnu::always_inline]] inline void KeyedRowsOf(TPixelSpan dest, TConstPixelSpan source, const TCopyArea& area,
                                               std::uint32_t low, std::uint32_t high, std::uint32_t keyMask) {
  // Both ends arrive already masked by CopyPixelsKeyed, so keys that differ only in ignored bits
  // still count as one: with mask 0x00FFFFFF, 0xFF000000 and 0 are both 0 and take the exact
  // comparison.
  if (low == high)
    CopyRows<Bytes, Width>(dest, source, area, TKeyExact<Bytes>{low, keyMask});
  else
    CopyRows<Bytes, Width>(dest, source, area, TKeyRange<Bytes>{low, high, keyMask});
}

template <int Width, int Bytes>
[[gnu::always_inline]] inline void LookRowsOf(TPixelSpan dest, TConstPixelSpan source, const TCopyArea& area,
                                              TLook look, TDarkMasks masks) {
  // There is no default: a value outside the three looks copies nothing.
  switch (look) {
    case TLook::ScreenDoor: CopyRows<Bytes, Width>(dest, source, area, TScreenDoor<Bytes>{}); break;
    case TLook::Half: CopyRows<Bytes, Width>(dest, source, area, THalf<Bytes>{masks.Half}); break;
    case TLook::ThreeQuarter: CopyRows<Bytes, Width>(dest, source, area, TThreeQuarter<Bytes>{masks}); break;
  }
}

// A switch, not WithPixelSize: a lambda would be a function of its own, compiled without AVX2
// even when called from the AVX2 copy.
template <int Width>
[[gnu::always_inline]] inline void KeyedRows(TPixelSpan dest, TConstPixelSpan source, const TCopyArea& area,
                                             int bytesPerPixel, std::uint32_t low, std::uint32_t high,
                                             std::uint32_t keyMask) {
  switch (bytesPerPixel) {
    case 1: KeyedRowsOf<Width, 1>(dest, source, area, low, high, keyMask); break;
    case 2: KeyedRowsOf<Width, 2>(dest, source, area, low, high, keyMask); break;
    case 3: KeyedRowsOf<Width, 3>(dest, source, area, low, high, keyMask); break;
    case 4: KeyedRowsOf<Width, 4>(dest, source, area, low, high, keyMask); break;
    // An unsupported pixel size leaves the destination untouched.
    default: break;
  }
}

template <int Width>
[[gnu::always_inline]] inline void LookRows(TPixelSpan dest, TConstPixelSpan source, const TCopyArea& area,
                                            int bytesPerPixel, TLook look, TDarkMasks masks) {
  switch (bytesPerPixel) {
    case 1: LookRowsOf<Width, 1>(dest, source, area, look, masks); break;
    case 2: LookRowsOf<Width, 2>(dest, source, area, look, masks); break;
    case 3: LookRowsOf<Width, 3>(dest, source, area, look, masks); break;
    case 4: LookRowsOf<Width, 4>(dest, source, area, look, masks); break;
    default: break;
  }
}

// The sprite copies are bound by their vector steps; 32-byte ones halve them where the processor
// has them. The build itself targets plain x86-64, so the choice is made when the copy runs.
#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] void KeyedRowsAvx2(TPixelSpan dest, TConstPixelSpan source, const TCopyArea& area,
                                           int bytesPerPixel, std::uint32_t low, std::uint32_t high,
                                           std::uint32_t keyMask) {
  // The always_inline helpers above are expanded into this body, which is how they come under its
  // AVX2 target. Dropping the attribute from one of them could leave it compiled for plain x86-64.
  KeyedRows<32>(dest, source, area, bytesPerPixel, low, high, keyMask);
}
[[gnu::target("avx2")]] void LookRowsAvx2(TPixelSpan dest, TConstPixelSpan source, const TCopyArea& area,
                                          int bytesPerPixel, TLook look, TDarkMasks masks) {
  LookRows<32>(dest, source, area, bytesPerPixel, look, masks);
}
// Must be true before either AVX2 copy is called; on a processor without those instructions they
// would stop the program with an illegal instruction.
bool HasAvx2() { return __builtin_cpu_supports("avx2"); }
#endif

}  // namespace

TCopyArea ClipCopy(std::int64_t x, std::int64_t y, const TRect& from, std::int64_t destWidth, std::int64_t destHeight,
                   std::int64_t sourceWidth, std::int64_t sourceHeight) {
  // Refused rather than shifted: unlike a negative x or y, a negative source edge does not move
  // the other side along.
  if (from.Left < 0 || from.Top < 0) return {};
  std::int64_t sourceX = from.Left, sourceY = from.Top;
  // 64-bit: x and y may be extreme, and the sums must not wrap.
  std::int64_t right = x + (std::min<std::int64_t>(from.Right, sourceWidth) - sourceX);
  // Both far edges are exclusive and must be worked out before x and y are moved to 0. With x =
  // -10 and a source from 40 to 100, right is 50; the step below then makes sourceX 50 and x 0,
  // leaving 50 pixels. Taken afterwards, from x = 0 and the old sourceX, right would be 60 and the
  // copy would run past the source rectangle.
  std::int64_t bottom = y + (std::min<std::int64_t>(from.Bottom, sourceHeight) - sourceY);
  if (x < 0) {
    sourceX -= x;
    x = 0;
  }
  if (y < 0) {
    sourceY -= y;
    y = 0;
  }
  right = std::min(right, destWidth);
  bottom = std::min(bottom, destHeight);
  // Also catches empty or inverted rectangles and a source start beyond its surface: Left = 700 on
  // a 640 wide source puts right 60 below x. Past this test, the width and height are at least 1
  // and the area lies within both surfaces.
  if (x >= right || y >= bottom) return {};
  return TCopyArea{static_cast<std::int32_t>(x),       static_cast<std::int32_t>(y),
                   static_cast<std::int32_t>(sourceX), static_cast<std::int32_t>(sourceY),
                   static_cast<std::int32_t>(right - x), static_cast<std::int32_t>(bottom - y)};
}

void CopyPixels(TPixelSpan dest, TConstPixelSpan source, int width, int height, int bytesPerPixel) {
  // The width must not be negative, since the cast would turn it into a huge byte count.
  const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel);
  // Within one surface, a destination below the source must be copied bottom-up.
  const bool bottomUp = std::less<const std::uint8_t*>{}(source.Pixels, dest.Pixels) && dest.Pitch == source.Pitch;
  for (int i = 0; i < height; ++i) {
    // Moving three rows down by one within a surface copies rows 2, 1, 0; going from the top, row
    // 1 would be overwritten before it was read. Sideways overlap inside a row is left to memmove.
    const int y = bottomUp ? height - 1 - i : i;
    std::memmove(dest.Pixels + static_cast<std::ptrdiff_t>(y) * dest.Pitch,
                 source.Pixels + static_cast<std::ptrdiff_t>(y) * source.Pitch, rowBytes);
  }
}

void CopyPixelsKeyed(TPixelSpan dest, TConstPixelSpan source, const TCopyArea& area, int bytesPerPixel,
                     std::uint32_t keyLow, std::uint32_t keyHigh, std::uint32_t keyMask) {
  const std::uint32_t low = keyLow & keyMask, high = keyHigh & keyMask;
#if defined(__x86_64__) && defined(__GNUC__)
  // Asked on each call; the two paths differ only in the vector width they pass on.
  if (HasAvx2()) {
    KeyedRowsAvx2(dest, source, area, bytesPerPixel, low, high, keyMask);
    return;
  }
#endif
  KeyedRows<16>(dest, source, area, bytesPerPixel, low, high, keyMask);
}

void CopyPixelsWithLook(TPixelSpan dest, TConstPixelSpan source, const TCopyArea& area, int bytesPerPixel, TLook look,
                        TDarkMasks masks) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (HasAvx2()) {
    LookRowsAvx2(dest, source, area, bytesPerPixel, look, masks);
    return;
  }
#endif
  LookRows<16>(dest, source, area, bytesPerPixel, look, masks);
}

void FillPixels(TPixelSpan dest, int width, int height, int bytesPerPixel, std::uint32_t value) {
  // Needed before the casts to unsigned sizes below, and because the first row is written outside
  // the row loop.
  if (width <= 0 || height <= 0) return;
  std::uint8_t* first = dest.Pixels;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel);
  // A pixel of one repeated byte (black, above all) fills as memset: the whole area in one go
  // where its rows follow each other without a gap, as a cleared back buffer's do.
  std::uint8_t bytes[4];
  std::memcpy(bytes, &value, sizeof bytes);
  // Only the bytes that a pixel really has are compared, and the clamp keeps the range inside the
  // array. A two-byte 0x7C7C passes, while 0x1234 goes on to the pixel loop.
  if (std::all_of(bytes, bytes + std::clamp(bytesPerPixel, 1, 4), [&](std::uint8_t b) { return b == bytes[0]; })) {
    if (dest.Pitch == static_cast<std::int32_t>(rowBytes)) {
      std::memset(first, bytes[0], rowBytes * static_cast<std::size_t>(height));
    } else {
      // With a wider pitch, each row is set alone so that the bytes between rows keep their
      // contents.
      for (int y = 0; y < height; ++y) std::memset(first + static_cast<std::ptrdiff_t>(y) * dest.Pitch, bytes[0], rowBytes);
    }
    return;
  }
  // Only the top row is stored pixel by pixel; it must be complete before the loop below copies it
  // to the remaining rows.
  WithPixelSize(bytesPerPixel, [&](auto size) {
    constexpr int Bytes = decltype(size)::value;
    for (std::ptrdiff_t x = 0; x < width; ++x) StorePixel<Bytes>(first + x * Bytes, value);
  });
  for (int y = 1; y < height; ++y) std::memcpy(first + static_cast<std::ptrdiff_t>(y) * dest.Pitch, first, rowBytes);
}

// The tables need at least width and height entries, and each entry must point inside the source,
// as none is checked. Repeated entries enlarge and skipped ones shrink: columns 0, 0, 1, 1 draw
// two source pixels at double width.
void ScalePixels(TPixelSpan dest, TConstPixelSpan source, int width, int height, int bytesPerPixel,
                 const std::int32_t* sourceColumns, const std::int32_t* sourceRows, bool keyed, std::uint32_t keyLow,
                 std::uint32_t keyHigh, std::uint32_t keyMask) {
  WithPixelSize(bytesPerPixel, [&](auto size) {
    constexpr int Bytes = decltype(size)::value;
    // The choice is made once for the whole area, so an unkeyed scale carries no key test through
    // its loop.
    if (keyed)
      ScaleRows<Bytes>(dest, source, width, height, sourceColumns, sourceRows,
                       TKeyRange<Bytes>{keyLow, keyHigh, keyMask});
    else
      ScaleRows<Bytes>(dest, source, width, height, sourceColumns, sourceRows, TAllPixels<Bytes>{});
  });
}
