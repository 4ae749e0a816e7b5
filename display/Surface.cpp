/*
 * Keeps a surface's pixels together with the state that decides who may touch them and what of
 * them must reach the screen. Drawing and locking report the area they reach to Drawn, which
 * collects it as damage; Show hands the frame and that damage to the presenter and passes the
 * damage on to the back buffer. Flip exchanges the two memories along with the state that belongs
 * to the pixels. After Lose, most calls answer DDERR_SURFACELOST until Restore, and Show stays
 * silent until something has been drawn again.
 */
#include <algorithm>
#include <cstring>
#include <utility>

#include "display/DirectDraw.h"

namespace {

// The rows where two memories of one layout differ, among those the rectangles reach (all with
// none), runs of them as rectangles across the width.
std::vector<TRect> RowsThatDiffer(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                                  std::int32_t pitch, std::uint32_t width, std::uint32_t height, int bytesPerPixel,
                                  const std::vector<TRect>* within) {
  // One flag a row, so rectangles that share rows cost a single comparison of each.
  std::vector<std::uint8_t> look(height, within == nullptr ? 1 : 0);
  if (within != nullptr)
    for (const TRect& r : *within) {
      const auto top = static_cast<std::uint32_t>(std::clamp<std::int64_t>(r.Top, 0, height));
      const auto bottom = static_cast<std::uint32_t>(std::clamp<std::int64_t>(r.Bottom, 0, height));
      // An upside-down rectangle has its bottom above its top; the max makes that an empty range
      // instead of a backward one. Top -5 and bottom 10 flag rows 0 to 9.
      if (r.Left < r.Right) std::fill(look.begin() + top, look.begin() + std::max(top, bottom), 1);
    }
  std::vector<TRect> rows;
  const std::size_t rowBytes = std::size_t{width} * static_cast<std::size_t>(bytesPerPixel);
  const auto w = static_cast<std::int32_t>(width);
  for (std::uint32_t y = 0; y < height; ++y) {
    if (look[y] == 0) continue;
    const std::size_t at = std::size_t{y} * static_cast<std::size_t>(pitch);
    // Only the visible pixels count; the padding up to the pitch may differ.
    if (std::memcmp(a.data() + at, b.data() + at, rowBytes) == 0) continue;
    const auto row = static_cast<std::int32_t>(y);
    // A differing row right below the last run lengthens it: rows 3, 4 and 5 become one rectangle
    // from 3 to 6, the bottom being exclusive.
    if (!rows.empty() && rows.back().Bottom == row)
      rows.back().Bottom = row + 1;
    else
      rows.push_back({0, row, w, row + 1});
  }
  return rows;
}

// Rows are padded to a multiple of four bytes: 5 pixels of 2 bytes take 10, so the pitch is 12.
std::int32_t RowPitch(std::uint32_t width, const TPixelFormat& format) {
  const std::uint32_t bytes = width * static_cast<std::uint32_t>(BytesPerPixelOf(format));
  return static_cast<std::int32_t>((bytes + 3) & ~3u);
}

}  // namespace

TSurface::TSurface(TDirectDraw& device, std::uint32_t width, std::uint32_t height, const TPixelFormat& format,
                   std::uint32_t caps)
    : Device(&device), Width(width), Height(height), Pitch(RowPitch(width, format)), Format(format), Caps(caps),
      Memory(static_cast<std::size_t>(Pitch) * height, 0) {
  // A primary without exclusive cooperation stands for the window's client area, and Blt then
  // takes its destinations as screen coordinates.
  WindowPrimary = IsPrimary() && (device.Cooperation & CoopExclusive) == 0;
  // The device holds a plain pointer, which the destructor has to take out again.
  device.Surfaces.push_back(this);
  Touch();
}

TSurface::~TSurface() {
  auto& list = Device->Surfaces;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (Device->Primary == this) Device->Primary = nullptr;
  // The back buffer is reference counted and may outlive this surface, so its pointer back must
  // not be left dangling.
  if (BackBuffer) BackBuffer->FrontBuffer = nullptr;
}

// Asked before copies, flips and locks: neither an open lock nor a device context that is still
// out may have the pixels change beneath it.
HRESULT TSurface::CheckUsable() const {
  if (Lost) return DDERR_SURFACELOST;
  if (Locked || DcOut) return DDERR_SURFACEBUSY;
  return DD_OK;
}

void TSurface::Show(bool waitForVerticalBlank) {
  // The filler of a loss never reaches the screen; what was shown before stays.
  if (Undrawn) return;
  const TPaletteEntry* entries = IsPaletted(Format) && Palette ? Palette->Entries() : nullptr;
  // Where this frame may differ from the one on the screen. When the flip chain's other memory
  // still holds that frame untouched, the two tell exactly, so that what the other memory must
  // catch up on does not pile up frame after frame; a frame written whole is not worth it.
  std::vector<TRect> differing;
  // A null list tells the presenter that the whole frame may differ; an empty one, that nothing
  // does.
  const std::vector<TRect>* changed = Damage.All ? nullptr : &Damage.Rects;
  if (!(Damage.All && Damage.Written) && BackBuffer && BackBuffer->ShowsTheScreen()) {
    differing = RowsThatDiffer(Memory, BackBuffer->Memory, Pitch, Width, Height, BytesPerPixelOf(Format), changed);
    changed = &differing;
  }
  Device->Screen->Present(Memory.data(), Pitch, Width, Height, Format, entries, waitForVerticalBlank, changed);
  // The flip chain's other memory is now behind the screen by what this frame changed too.
  if (BackBuffer) {
    TDamage& other = BackBuffer->Damage;
    if (changed == nullptr) {
      // Passed false, where Drawn passes true: this memory is out of date, but nobody has written
      // to it.
      other.Everything(false);
    } else {
      for (const TRect& r : *changed) other.Add(r);
    }
  }
  // Cleared only now, since `changed` may point at these very rectangles, both in Present and in
  // the loop above.
  Damage.All = false;
  Damage.Written = false;
  Damage.Rects.clear();
}

void TSurface::HintMoved(TPoint by) { Device->Screen->HintMoved(by); }

// Any drawing, however small, ends the silence after a loss: Undrawn falls and the next Show
// presents the surface.
void TSurface::Drawn(const TRect& where) {
  Undrawn = false;
  Touch();
  Damage.Add(where);
}

void TSurface::Drawn() {
  Undrawn = false;
  Touch();
  Damage.Everything(true);
}

// The clock belongs to the device, so stamps of different surfaces can be compared and no two
// touches share one. Changed stays with the surface, while Content follows the pixels when Flip
// exchanges them.
void TSurface::Touch() {
  Changed = ++Device->Clock;
  Content = Changed;
}

// Touch comes first, so that LostAt takes the stamp of the loss itself and any later drawing
// carries a higher one.
void TSurface::Lose() {
  Touch();
  Damage.Everything(true);
  LostAt = Changed;
  Lost = true;
  Undrawn = true;
  // The memory stays allocated, so pointers handed out earlier never dangle.
  Locked = false;
  DcOut = false;
  std::fill(Memory.begin(), Memory.end(), LostPattern);
}

// Brings the back buffer back along with this surface. Undrawn is left as it is: the memory still
// holds the filler of the loss, and only Drawn makes it fit to show.
HRESULT TSurface::Restore() {
  if (BackBuffer) BackBuffer->Restore();
  Touch();
  Damage.Everything(true);
  Lost = false;
  return DD_OK;
}

HRESULT TSurface::GetAttachedSurface(std::uint32_t caps, TRef<TSurface>& out) {
  // Emptied first, so that a caller who ignores the result is not left with an earlier surface.
  out.Reset();
  if (Lost) return DDERR_SURFACELOST;
  if ((caps & CapsBackBuffer) == 0 || !BackBuffer) return DDERR_NOTFOUND;
  out = BackBuffer;
  return DD_OK;
}

// Both surfaces must be free before anything moves, so a refused flip leaves the chain as it was.
// The target may be null or the one back buffer.
HRESULT TSurface::Flip(TSurface* target, std::uint32_t flags) {
  if (Device->CheckDeviceLost()) return DDERR_SURFACELOST;
  if (HRESULT result = CheckUsable(); result != DD_OK) return result;
  if (!BackBuffer) return DDERR_NOTFLIPPABLE;
  if (target != nullptr && target != BackBuffer.Get()) return DDERR_INVALIDPARAMS;
  if (HRESULT result = BackBuffer->CheckUsable(); result != DD_OK) return result;
  // Swapping exchanges the buffers without copying a pixel. A pointer from an earlier Lock
  // therefore leads to the other surface's memory afterwards, and GetDC has to rebind its context.
  Memory.swap(BackBuffer->Memory);
  std::swap(Undrawn, BackBuffer->Undrawn);
  std::swap(Damage, BackBuffer->Damage);
  // With stamps 7 in front, 9 behind and the clock at 9, the touches set Changed to 10 and 11;
  // Content then becomes 9 in front and 7 behind, as the pixels moved.
  const std::uint64_t front = Content, back = BackBuffer->Content;
  Touch();
  BackBuffer->Touch();
  Content = back;
  BackBuffer->Content = front;
  Show((flags & FlipWait) != 0);
  return DD_OK;
}

HRESULT TSurface::Lock(const TRect* rect, TSurfaceDesc& desc, std::uint32_t flags, void*) {
  if (HRESULT result = CheckUsable(); result != DD_OK) return result;
  std::uint8_t* first = Memory.data();
  if (rect != nullptr) {
    if (rect->Left < 0 || rect->Top < 0 || rect->Left >= rect->Right || rect->Top >= rect->Bottom ||
        rect->Right > static_cast<std::int32_t>(Width) || rect->Bottom > static_cast<std::int32_t>(Height))
      return DDERR_INVALIDRECT;
    // The pointer is at the rectangle's corner, but the pitch stays that of the whole surface.
    first = PixelAt(rect->Left, rect->Top);
  }
  if (HRESULT result = GetSurfaceDesc(desc); result != DD_OK) return result;
  // Set after GetSurfaceDesc, which clears the pointer and writes the flags afresh.
  desc.Flags |= SdSurface;
  desc.Surface = first;
  Locked = true;
  // The caller may write anything it reached.
  if ((flags & LockReadOnly) == 0) {
    if (rect != nullptr)
      Drawn(*rect);
    else
      Drawn();
  }
  return DD_OK;
}

// Presents nothing: the area was entered as damage when the lock was taken, and it waits for the
// next Show.
HRESULT TSurface::Unlock(void*) {
  if (Lost) return DDERR_SURFACELOST;
  if (!Locked) return DDERR_NOTLOCKED;
  Locked = false;
  return DD_OK;
}

HRESULT TSurface::GetDC(TDeviceContext*& dc) {
  dc = nullptr;
  if (Lost) return DDERR_SURFACELOST;
  if (DcOut) return DDERR_DCALREADYCREATED;
  if (Locked) return DDERR_SURFACEBUSY;
  const TPaletteEntry* entries = IsPaletted(Format) && Palette ? Palette->Entries() : nullptr;
  // The context is made once and kept. Later calls rebind it, because a flip may have exchanged
  // the memory and the palette may be another.
  if (!DC)
    DC = std::make_unique<TDeviceContext>(Memory.data(), Pitch, Width, Height, Format, entries, Device->Fonts());
  else
    DC->Rebind(Memory.data(), entries);
  DcOut = true;
  // What gets drawn through the context is not followed, so the whole surface counts as written.
  Drawn();
  dc = DC.get();
  return DD_OK;
}

HRESULT TSurface::ReleaseDC(TDeviceContext* dc) {
  if (Lost) return DDERR_SURFACELOST;
  if (!DcOut) return DDERR_NODC;
  if (dc != DC.get()) return DDERR_INVALIDPARAMS;
  DcOut = false;
  return DD_OK;
}

HRESULT TSurface::GetPixelFormat(TPixelFormat& format) {
  if (Lost) return DDERR_SURFACELOST;
  format = Format;
  return DD_OK;
}

HRESULT TSurface::GetSurfaceDesc(TSurfaceDesc& desc) {
  if (Lost) return DDERR_SURFACELOST;
  // Field by field rather than from a fresh temporary: the blitters lock twice per sprite, and
  // copying a whole description in stalls the stores that follow.
  desc.Size = sizeof(TSurfaceDesc);
  desc.Flags = SdCaps | SdHeight | SdWidth | SdPitch | SdPixelFormat | (BackBuffer ? SdBackBufferCount : 0);
  desc.Width = Width;
  desc.Height = Height;
  desc.Pitch = Pitch;
  desc.BackBufferCount = BackBuffer ? 1 : 0;
  // Only Lock gives out the address; a mere description leaves it null.
  desc.Surface = nullptr;
  desc.PixelFormat = Format;
  desc.Caps = Caps;
  return DD_OK;
}

HRESULT TSurface::SetColorKey(std::uint32_t flags, std::uint32_t low, std::uint32_t high) {
  if (Lost) return DDERR_SURFACELOST;
  // The source key flag is required, and the colour space flag is the only other one accepted.
  if ((flags & ColorKeySrcBlt) == 0 || (flags & ~(ColorKeySrcBlt | ColorKeyColorSpace)) != 0) return DDERR_UNSUPPORTED;
  HasColorKey = true;
  KeyLow = low;
  // Without the colour space flag the key is a single value, and `high` is ignored.
  KeyHigh = (flags & ColorKeyColorSpace) != 0 ? high : low;
  // No pixel changes, but a keyed copy from this surface may now come out differently, so its
  // stamps move on.
  Touch();
  return DD_OK;
}

HRESULT TSurface::SetClipper(TClipper* clipper) {
  if (Lost) return DDERR_SURFACELOST;
  Clipper.Reset(clipper);
  return DD_OK;
}

// A null palette takes the current one off, and is accepted for every format.
HRESULT TSurface::SetPalette(TPalette* palette) {
  if (Lost) return DDERR_SURFACELOST;
  if (palette != nullptr && !IsPaletted(Format)) return DDERR_INVALIDPIXELFORMAT;
  Palette.Reset(palette);
  // An existing context holds a pointer to the old palette's entries and must be given the new one
  // at once.
  if (DC) DC->Rebind(DC->Pixels(), palette != nullptr ? palette->Entries() : nullptr);
  return DD_OK;
}
