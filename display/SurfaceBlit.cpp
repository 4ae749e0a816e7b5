/*
 * Fills, copies and scales rectangles on a surface, with or without a colour key. Blt and BltFast
 * share one course: refuse what is lost, busy or badly formed, cut the destination to the surface,
 * report it through Drawn, then hand plain pixel spans to the kernels. Blt can also fill and
 * stretch, while BltFast places a rectangle at its own size. On the primary a finished operation
 * is presented at once, without waiting for the vertical blank.
 */
#include <algorithm>
#include <vector>

#include "display/BlitKernels.h"
#include "display/DirectDraw.h"

namespace {

// Pixels are copied as raw bytes, so the layouts must agree. The alpha mask is left out: formats
// that differ only there count as the same.
bool SameLayout(const TPixelFormat& a, const TPixelFormat& b) {
  return a.RGBBitCount == b.RGBBitCount && IsPaletted(a) == IsPaletted(b) && a.RBitMask == b.RBitMask &&
         a.GBitMask == b.GBitMask && a.BBitMask == b.BBitMask;
}

// The bits a colour key is compared on: the colour channels, not the unused byte of 32-bit pixels.
std::uint32_t KeyMaskOf(const TPixelFormat& f) {
  // A palette index is compared whole, as one byte.
  if (IsPaletted(f)) return 0xFF;
  const std::uint32_t channels = f.RBitMask | f.GBitMask | f.BBitMask | f.AlphaBitMask;
  // A format that names no channels is compared on all its bits, since a mask of 0 would make
  // every pixel equal to every other.
  return channels != 0 ? channels : 0xFFFFFFFF;
}

// Empty and reversed rectangles fail as well, so whoever passes has a width and height of at least
// 1.
bool IsInside(const TRect& r, std::uint32_t width, std::uint32_t height) {
  return r.Left >= 0 && r.Top >= 0 && r.Left < r.Right && r.Top < r.Bottom &&
         r.Right <= static_cast<std::int32_t>(width) && r.Bottom <= static_cast<std::int32_t>(height);
}

TRect Whole(std::uint32_t width, std::uint32_t height) {
  return TRect{0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
}

// Right and bottom are exclusive, so rectangles that merely touch do not overlap: for 0 to 10 and
// 10 to 20 the test 10 < 10 fails.
bool Overlaps(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// A snapshot of a source rectangle, for copies whose source and destination overlap.
struct TScratch {
  // The spans returned by Take point in here, so the scratch must live until the kernel is done,
  // and a second Take overwrites the first.
  std::vector<std::uint8_t> Bytes;
  TConstPixelSpan Take(const std::uint8_t* first, std::int32_t pitch, int width, int height, int bpp) {
    const std::int32_t rowBytes = width * bpp;
    Bytes.resize(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height));
    CopyPixels(TPixelSpan{Bytes.data(), rowBytes}, TConstPixelSpan{first, pitch}, width, height, bpp);
    return TConstPixelSpan{Bytes.data(), rowBytes};
  }
  // Where a copy from `source` (its first pixel) reads: there, or, for a copy within one surface
  // onto itself, a snapshot of the area's source pixels, which the area is moved onto.
  TConstPixelSpan ReadFrom(bool sameSurface, TConstPixelSpan source, TCopyArea& area, int bpp) {
    const TRect placed{area.X, area.Y, area.X + area.Width, area.Y + area.Height};
    const TRect read{area.SourceX, area.SourceY, area.SourceX + area.Width, area.SourceY + area.Height};
    if (!sameSurface || !Overlaps(placed, read)) return source;
    const std::uint8_t* first =
        source.Pixels + std::ptrdiff_t{area.SourceY} * source.Pitch + std::ptrdiff_t{area.SourceX} * bpp;
    // The snapshot begins at the area's first source pixel, so the source offset drops to 0. It is
    // already worked into `first`, which must therefore be computed before; callers pass on `area`
    // only after this call.
    area.SourceX = area.SourceY = 0;
    return Take(first, source.Pitch, area.Width, area.Height, bpp);
  }
};

}  // namespace

// Without `dest` the whole surface is the target, without `sourceRect` the whole source is read.
// Differing sizes are stretched to fit.
HRESULT TSurface::Blt(const TRect* dest, TSurface* source, const TRect* sourceRect, std::uint32_t flags,
                      const TBltFx* fx) {
  if (IsPrimary() && Device->CheckDeviceLost()) return DDERR_SURFACELOST;
  if (HRESULT result = CheckUsable(); result != DD_OK) return result;

  // 64-bit, since callers pass screen coordinates that need not fit after translation.
  struct TSpan64 {
    std::int64_t Left, Top, Right, Bottom;
  };
  TSpan64 target{0, 0, Width, Height};
  if (dest != nullptr) {
    target = TSpan64{dest->Left, dest->Top, dest->Right, dest->Bottom};
    if (WindowPrimary) {
      // Screen coordinates: this surface is the window's client area.
      const TRect client = Device->Screen->ClientArea();
      // With the client area at (100, 50), a destination starting at (110, 70) starts at (10, 20)
      // on the surface.
      target = TSpan64{target.Left - client.Left, target.Top - client.Top, target.Right - client.Left,
                       target.Bottom - client.Top};
    }
  }
  if (target.Left >= target.Right || target.Top >= target.Bottom) return DDERR_INVALIDRECT;
  const bool inside = target.Left >= 0 && target.Top >= 0 && target.Right <= Width && target.Bottom <= Height;
  // Only the presence of a clipper counts here: it permits a target that sticks out, which is then
  // cut at the surface's edges.
  if (!inside && !Clipper) return DDERR_INVALIDRECT;
  const TRect visible{static_cast<std::int32_t>(std::clamp<std::int64_t>(target.Left, 0, Width)),
                      static_cast<std::int32_t>(std::clamp<std::int64_t>(target.Top, 0, Height)),
                      static_cast<std::int32_t>(std::clamp<std::int64_t>(target.Right, 0, Width)),
                      static_cast<std::int32_t>(std::clamp<std::int64_t>(target.Bottom, 0, Height))};
  // A target wholly outside collapses on one edge: 700 to 800 on a width of 640 clamps to 640 and
  // 640.
  const bool nothingVisible = visible.Left >= visible.Right || visible.Top >= visible.Bottom;
  const int bpp = BytesPerPixelOf(Format);

  // A fill is finished before the source is looked at, so the source may be null.
  if ((flags & BltColorFill) != 0) {
    if (fx == nullptr) return DDERR_INVALIDPARAMS;
    if (!nothingVisible) {
      FillPixels(TPixelSpan{PixelAt(visible.Left, visible.Top), Pitch}, visible.Right - visible.Left,
                 visible.Bottom - visible.Top, bpp, fx->FillColor);
      Drawn(visible);
    }
    if (IsPrimary()) Show(false);
    return DD_OK;
  }

  if (source == nullptr) return DDERR_INVALIDPARAMS;
  if (source != this)
    if (HRESULT result = source->CheckUsable(); result != DD_OK) return result;
  if (!SameLayout(Format, source->Format)) return DDERR_INVALIDPIXELFORMAT;
  const TRect from = sourceRect != nullptr ? *sourceRect : Whole(source->Width, source->Height);
  if (!IsInside(from, source->Width, source->Height)) return DDERR_INVALIDRECT;
  // A skipped copy counts as success, and leaves the damage, the stamps and the screen as they
  // are.
  if (SkipsCopyFrom(*source)) return DD_OK;

  if (!nothingVisible) {
    Drawn(visible);
    // Asking for the key on a source that has none set gives a plain copy.
    const bool keyed = (flags & BltKeySrc) != 0 && source->HasColorKey;
    const std::uint32_t keyMask = KeyMaskOf(source->Format);
    const int width = visible.Right - visible.Left, height = visible.Bottom - visible.Top;
    const std::int64_t targetWidth = target.Right - target.Left, targetHeight = target.Bottom - target.Top;
    const std::int64_t fromWidth = from.Right - from.Left, fromHeight = from.Bottom - from.Top;
    TPixelSpan out{PixelAt(visible.Left, visible.Top), Pitch};
    TScratch scratch;

    if (fromWidth == targetWidth && fromHeight == targetHeight) {
      // What was cut off at the left or top is skipped in the source too: a target from -20 is
      // visible from 0, so a source rectangle starting at 5 is read from 25.
      const auto sx = static_cast<std::int32_t>(from.Left + (visible.Left - target.Left));
      const auto sy = static_cast<std::int32_t>(from.Top + (visible.Top - target.Top));
      if (!keyed) {
        CopyPixels(out, TConstPixelSpan{source->PixelAt(sx, sy), source->Pitch}, width, height, bpp);
      } else {
        // The keyed kernel gets spans that start at the memory's first pixel and finds its place
        // through the area, whereas CopyPixels gets spans that start at the pixels to copy.
        TCopyArea area{visible.Left, visible.Top, sx, sy, width, height};
        const TConstPixelSpan in =
            scratch.ReadFrom(source == this, {source->Memory.data(), source->Pitch}, area, bpp);
        CopyPixelsKeyed(TPixelSpan{Memory.data(), Pitch}, in, area, bpp, source->KeyLow, source->KeyHigh, keyMask);
      }
    } else {
      // Nearest neighbour: the centre of each destination pixel picks its source pixel.
      std::vector<std::int32_t> columns(static_cast<std::size_t>(width)), rows(static_cast<std::size_t>(height));
      // Counted from the uncut target, so clipping does not shift the picture. Stretching 4 pixels
      // to 8 picks 0, 0, 1, 1, 2, 2, 3, 3; shrinking 4 to 2 picks 1 and 3. The doubled centre
      // stays below 2 x targetWidth, so the result stays below fromWidth.
      for (int i = 0; i < width; ++i)
        columns[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(
            ((visible.Left - target.Left + i) * 2 + 1) * fromWidth / (2 * targetWidth));
      for (int j = 0; j < height; ++j)
        rows[static_cast<std::size_t>(j)] = static_cast<std::int32_t>(
            ((visible.Top - target.Top + j) * 2 + 1) * fromHeight / (2 * targetHeight));
      // The column and row tables count from this corner. A snapshot of the whole source rectangle
      // starts at the same corner, so they fit it unchanged.
      TConstPixelSpan in{source->PixelAt(from.Left, from.Top), source->Pitch};
      if (source == this && Overlaps(visible, from))
        in = scratch.Take(in.Pixels, in.Pitch, static_cast<int>(fromWidth), static_cast<int>(fromHeight), bpp);
      ScalePixels(out, in, width, height, bpp, columns.data(), rows.data(), keyed, source->KeyLow, source->KeyHigh,
                  keyMask);
    }
  }
  // Reached also when nothing was visible, so the primary is presented even then.
  if (IsPrimary()) Show(false);
  return DD_OK;
}

// Takes x and y as the surface's own coordinates, and asks for no clipper: what sticks out is cut
// off by ClipCopy.
HRESULT TSurface::BltFast(std::int32_t x, std::int32_t y, TSurface* source, const TRect* sourceRect,
                          std::uint32_t flags) {
  if (IsPrimary() && Device->CheckDeviceLost()) return DDERR_SURFACELOST;
  if (source == nullptr) return DDERR_INVALIDPARAMS;
  if (HRESULT result = CheckUsable(); result != DD_OK) return result;
  if (source != this)
    if (HRESULT result = source->CheckUsable(); result != DD_OK) return result;
  if (!SameLayout(Format, source->Format)) return DDERR_INVALIDPIXELFORMAT;
  const TRect from = sourceRect != nullptr ? *sourceRect : Whole(source->Width, source->Height);
  if (!IsInside(from, source->Width, source->Height)) return DDERR_INVALIDRECT;
  if (SkipsCopyFrom(*source)) return DD_OK;

  TCopyArea area = ClipCopy(x, y, from, Width, Height, source->Width, source->Height);
  // Nothing left to copy is a success, but unlike in Blt the primary is not presented for it.
  if (area.Empty()) return DD_OK;
  Drawn({area.X, area.Y, area.X + area.Width, area.Y + area.Height});

  const int bpp = BytesPerPixelOf(Format);
  if ((flags & BltFastSrcColorKey) != 0 && source->HasColorKey) {
    TScratch scratch;
    // Moves the area's source offset when it takes a snapshot, so it has to run before the area
    // goes to the kernel.
    const TConstPixelSpan in = scratch.ReadFrom(source == this, {source->Memory.data(), source->Pitch}, area, bpp);
    CopyPixelsKeyed(TPixelSpan{Memory.data(), Pitch}, in, area, bpp, source->KeyLow, source->KeyHigh,
                    KeyMaskOf(source->Format));
  } else {
    const TConstPixelSpan in{source->PixelAt(area.SourceX, area.SourceY), source->Pitch};
    CopyPixels(TPixelSpan{PixelAt(area.X, area.Y), Pitch}, in, area.Width, area.Height, bpp);
  }
  if (IsPrimary()) Show(false);
  return DD_OK;
}
