/*
 * Carries the device's state: cooperative level, display mode, the one primary surface and the
 * list of live surfaces. A cooperative level has to be set before any surface is created, and an
 * exclusive one before a display mode. The screen itself is reached through the presenter, which
 * supplies formats and sizes and reports device losses; a loss or a changed mode is passed on to
 * every listed surface. Palettes and clippers are plain holders of data.
 */
#include "display/DirectDraw.h"

#include <algorithm>
#include <cstring>

#include "display/FontCache.h"
#include "display/MemoryPresenter.h"

namespace {

// Keeps a width x height x 4 allocation far from overflow.
constexpr std::uint32_t MaxSurfaceSide = 16384;

bool IsValidMode(std::uint32_t width, std::uint32_t height) {
  return (width == 640 && height == 480) || (width == 800 && height == 600);
}

}  // namespace

HRESULT DirectDrawCreate(TRef<TDirectDraw>& out, std::unique_ptr<TPresenter> presenter) {
  // Filling in a presenter here lets the rest of the device use Screen without checking it for
  // null.
  if (!presenter) presenter = std::make_unique<TMemoryPresenter>();
  out.Reset(new TDirectDraw(std::move(presenter)));
  return DD_OK;
}

TDirectDraw::TDirectDraw(std::unique_ptr<TPresenter> presenter)
    : Screen(std::move(presenter)), FontCache(std::make_unique<TFontCache>()) {}

TDirectDraw::~TDirectDraw() {
  if (ModeSet) Screen->RestoreDisplayMode();
}

HRESULT TDirectDraw::SetCooperativeLevel(TWindowHandle, std::uint32_t flags) {
  // Exclusive needs both bits, so 0x13 passes while CoopExclusive alone (0x10) fits neither case
  // and is refused. CoopNormal must come without either of them.
  const bool exclusive = (flags & (CoopExclusive | CoopFullScreen)) == (CoopExclusive | CoopFullScreen);
  const bool normal = (flags & (CoopNormal | CoopExclusive | CoopFullScreen)) == CoopNormal;
  if (!exclusive && !normal) return DDERR_INVALIDPARAMS;
  // Leaving full screen gives the desktop its own mode back, and clearing ModeSet keeps the
  // destructor from restoring it again.
  if (normal && ModeSet) {
    Screen->RestoreDisplayMode();
    ModeSet = false;
  }
  Cooperation = flags;
  return DD_OK;
}

HRESULT TDirectDraw::SetDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bpp, std::uint32_t,
                                    std::uint32_t flags) {
  if ((Cooperation & CoopExclusive) == 0) return DDERR_NOEXCLUSIVEMODE;
  if (!IsValidMode(width, height) || flags != 0) return DDERR_UNSUPPORTEDMODE;
  if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return DDERR_UNSUPPORTEDMODE;
  const TPixelFormat format = Screen->ModeFormat(bpp);
  // The format is checked first, so the presenter is never asked to switch to one the surfaces
  // cannot use. On refusal the recorded mode stays as it was.
  if (!IsSupportedFormat(format) || !Screen->SetDisplayMode(width, height, format)) return DDERR_UNSUPPORTEDMODE;
  // Compared before the fields are overwritten. Setting the same mode again leaves the surfaces
  // intact; the first mode always counts as a change.
  const bool changed = !ModeSet || width != ModeWidth || height != ModeHeight || !(format == ModeFormat);
  ModeSet = true;
  ModeWidth = width;
  ModeHeight = height;
  ModeFormat = format;
  // Surfaces made for another mode no longer fit the screen.
  if (changed) LoseAll();
  return DD_OK;
}

TPixelFormat TDirectDraw::DisplayFormat() const {
  return ModeSet && (Cooperation & CoopExclusive) != 0 ? ModeFormat : Screen->DesktopFormat();
}

HRESULT TDirectDraw::CreateSurface(const TSurfaceDesc& desc, TRef<TSurface>& out) {
  // Cleared before any check, so a failed call leaves no earlier surface in out.
  out.Reset();
  if (Cooperation == 0) return DDERR_NOCOOPERATIVELEVELSET;
  const std::uint32_t caps = (desc.Flags & SdCaps) != 0 ? desc.Caps : 0;
  const bool exclusive = (Cooperation & CoopExclusive) != 0;
  const std::uint32_t memoryCaps = caps & CapsSystemMemory;

  if ((caps & CapsPrimarySurface) != 0) {
    if (Primary != nullptr) return DDERR_PRIMARYSURFACEEXISTS;
    // A primary takes its size and format from the display, so a caller may not give them.
    if ((desc.Flags & (SdWidth | SdHeight | SdPixelFormat)) != 0) return DDERR_INVALIDPARAMS;
    const bool wantsChain = (caps & CapsFlip) != 0;
    if (wantsChain && !exclusive) return DDERR_NOEXCLUSIVEMODE;
    if (wantsChain && ((caps & CapsComplex) == 0 || (desc.Flags & SdBackBufferCount) == 0 || desc.BackBufferCount != 1))
      return DDERR_INVALIDPARAMS;
    // The desktop's size stands when the level is exclusive but no mode has been set yet.
    std::uint32_t width = Screen->DesktopWidth(), height = Screen->DesktopHeight();
    if (exclusive && ModeSet) {
      width = ModeWidth;
      height = ModeHeight;
    } else if (!exclusive) {
      // A window's primary is its client area.
      const TRect client = Screen->ClientArea();
      // An empty or inverted client area becomes 1 pixel, which also keeps a negative size from
      // wrapping in the unsigned cast.
      width = static_cast<std::uint32_t>(std::max(client.Right - client.Left, 1));
      height = static_cast<std::uint32_t>(std::max(client.Bottom - client.Top, 1));
    }
    const TPixelFormat format = DisplayFormat();
    const std::uint32_t chainCaps = wantsChain ? CapsFlip | CapsComplex : 0;
    TRef<TSurface> primary(new TSurface(*this, width, height, format,
                                        CapsPrimarySurface | chainCaps | (wantsChain ? CapsFrontBuffer : 0) | memoryCaps));
    if (wantsChain) {
      // Same size and format as the primary, which swapping their memories in a flip depends on.
      primary->BackBuffer.Reset(new TSurface(*this, width, height, format, CapsBackBuffer | chainCaps | memoryCaps));
      // A plain pointer, because the primary already holds a counted reference to the back buffer
      // and a second one back would keep both alive forever.
      primary->BackBuffer->FrontBuffer = primary.Get();
    }
    // Not counted either: the surface holds a reference to the device, so owning it here would
    // close a cycle.
    Primary = primary.Get();
    out = std::move(primary);
    return DD_OK;
  }

  // Flip chains are built only through a primary, so their caps are refused on any other surface.
  if ((caps & (CapsFlip | CapsBackBuffer | CapsComplex | CapsFrontBuffer)) != 0) return DDERR_INVALIDPARAMS;
  if ((desc.Flags & (SdWidth | SdHeight)) != (SdWidth | SdHeight)) return DDERR_INVALIDPARAMS;
  // At the limit, 16384 x 16384 x 4 bytes is 2^30, which still fits in 32 bits.
  if (desc.Width == 0 || desc.Height == 0 || desc.Width > MaxSurfaceSide || desc.Height > MaxSurfaceSide)
    return DDERR_INVALIDPARAMS;
  TPixelFormat format = DisplayFormat();
  if ((desc.Flags & SdPixelFormat) != 0) {
    if (!IsSupportedFormat(desc.PixelFormat)) return DDERR_INVALIDPIXELFORMAT;
    format = desc.PixelFormat;
    format.Size = sizeof(TPixelFormat);
  }
  // The memory bit is set aside to see whether a kind was named, then added back: CapsSystemMemory
  // alone (0x800) becomes 0x840, a plain off-screen surface.
  const std::uint32_t kind = (caps & ~CapsSystemMemory) == 0 ? CapsOffscreenPlain : caps & ~CapsSystemMemory;
  out.Reset(new TSurface(*this, desc.Width, desc.Height, format, kind | memoryCaps));
  return DD_OK;
}

HRESULT TDirectDraw::CreateClipper(std::uint32_t flags, TRef<TClipper>& out) {
  out.Reset();
  if (flags != 0) return DDERR_INVALIDPARAMS;
  out.Reset(new TClipper);
  return DD_OK;
}

HRESULT TDirectDraw::CreatePalette(std::uint32_t flags, const TPaletteEntry* entries, TRef<TPalette>& out) {
  out.Reset();
  if ((flags & PaletteCaps8Bit) == 0) return DDERR_INVALIDPARAMS;
  out.Reset(new TPalette(entries));
  return DD_OK;
}

HRESULT TDirectDraw::WaitForVerticalBlank(std::uint32_t flags, void* event) {
  // Only the blocking wait for the start of the blank is offered, without an event.
  if (flags != WaitVbBlockBegin || event != nullptr) return DDERR_UNSUPPORTED;
  // A loss seen here surfaces at the next operation on any surface.
  CheckDeviceLost();
  Screen->WaitVerticalBlank();
  return DD_OK;
}

HRESULT TDirectDraw::FlipToGDISurface() { return DD_OK; }

void TDirectDraw::LoseAll() {
  // The list holds plain pointers and is walked directly, so Lose must not add or remove surfaces.
  for (TSurface* surface : Surfaces) surface->Lose();
}

bool TDirectDraw::CheckDeviceLost() {
  if (!Screen->TakeDeviceLost()) return false;
  LoseAll();
  return true;
}

HRESULT TClipper::SetHWnd(std::uint32_t flags, TWindowHandle window) {
  if (flags != 0) return DDERR_INVALIDPARAMS;
  Window = window;
  return DD_OK;
}

HRESULT TClipper::GetHWnd(TWindowHandle& window) const {
  window = Window;
  return DD_OK;
}

TPalette::TPalette(const TPaletteEntry* entries) {
  // Copies PaletteSize entries, so the caller's array must hold that many and may go away
  // afterwards.
  if (entries != nullptr) std::copy(entries, entries + PaletteSize, Table);
}

HRESULT TPalette::GetEntries(std::uint32_t, std::uint32_t start, std::uint32_t count, TPaletteEntry* entries) const {
  // Subtracting avoids the wrap of start + count: start 1 with count 0xFFFFFFFF would add up to 0
  // and pass. Start 250 allows 6 entries but not 7, and start 256 allows only a count of 0.
  if (entries == nullptr || start > PaletteSize || count > PaletteSize - start) return DDERR_INVALIDPARAMS;
  std::copy(Table + start, Table + start + count, entries);
  return DD_OK;
}

HRESULT TPalette::SetEntries(std::uint32_t, std::uint32_t start, std::uint32_t count, const TPaletteEntry* entries) {
  if (entries == nullptr || start > PaletteSize || count > PaletteSize - start) return DDERR_INVALIDPARAMS;
  // Changes the table in place, so a pointer obtained from Entries sees the new colours at once.
  // Entries outside the range keep theirs.
  std::copy(entries, entries + count, Table + start);
  return DD_OK;
}
