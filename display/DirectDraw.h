#pragma once
// Our surface layer: a DirectDraw-like device, surfaces, clipper and palette over plain pixel
// memory. Every operation answers a result code; callers retry on DDERR_SURFACELOST (after
// restoring) and DDERR_WASSTILLDRAWING, and give up on anything else.
// No SDL here: the screen is reached through a TPresenter (display/Presenter.h).
#include <cstdint>
#include <memory>
#include <vector>

#include "display/DeviceContext.h"
#include "display/PixelFormat.h"
#include "display/Presenter.h"
#include "display/RefCounted.h"
#include "platform/Types.h"

using HRESULT = std::int32_t;

constexpr HRESULT MakeResult(std::uint32_t code) { return static_cast<HRESULT>(code); }
constexpr HRESULT DD_OK = 0;
constexpr HRESULT DDERR_SURFACELOST = MakeResult(0x887601C2);
constexpr HRESULT DDERR_WASSTILLDRAWING = MakeResult(0x8876021C);
constexpr HRESULT DDERR_UNSUPPORTEDMODE = MakeResult(0x8876024E);
constexpr HRESULT DDERR_GENERIC = MakeResult(0x80004005);
constexpr HRESULT DDERR_UNSUPPORTED = MakeResult(0x80004001);
constexpr HRESULT DDERR_INVALIDPARAMS = MakeResult(0x80070057);
constexpr HRESULT DDERR_INVALIDRECT = MakeResult(0x88760400);
constexpr HRESULT DDERR_NOTLOCKED = MakeResult(0x88760401);
constexpr HRESULT DDERR_SURFACEBUSY = MakeResult(0x88760402);        // locked, or its DC is out
constexpr HRESULT DDERR_NOTFOUND = MakeResult(0x88760403);           // no such attached surface
constexpr HRESULT DDERR_NOCOOPERATIVELEVELSET = MakeResult(0x88760404);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MakeResult(0x88760405);    // full-screen-only request
constexpr HRESULT DDERR_PRIMARYSURFACEEXISTS = MakeResult(0x88760406);
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeResult(0x88760407); // formats differ or unknown
constexpr HRESULT DDERR_NOTFLIPPABLE = MakeResult(0x88760408);
constexpr HRESULT DDERR_DCALREADYCREATED = MakeResult(0x88760409);
constexpr HRESULT DDERR_NODC = MakeResult(0x8876040A);

// TSurfaceDesc::Flags: which fields are meaningful.
constexpr std::uint32_t SdCaps = 0x1;
constexpr std::uint32_t SdHeight = 0x2;
constexpr std::uint32_t SdWidth = 0x4;
constexpr std::uint32_t SdPitch = 0x8;
constexpr std::uint32_t SdBackBufferCount = 0x20;
constexpr std::uint32_t SdSurface = 0x800;
constexpr std::uint32_t SdPixelFormat = 0x1000;

// TSurfaceDesc::Caps.
constexpr std::uint32_t CapsBackBuffer = 0x4;
constexpr std::uint32_t CapsComplex = 0x8;
constexpr std::uint32_t CapsFlip = 0x10;
constexpr std::uint32_t CapsFrontBuffer = 0x20;
constexpr std::uint32_t CapsOffscreenPlain = 0x40;
constexpr std::uint32_t CapsPrimarySurface = 0x200;
constexpr std::uint32_t CapsSystemMemory = 0x800;

// SetCooperativeLevel.
constexpr std::uint32_t CoopFullScreen = 0x1;
constexpr std::uint32_t CoopAllowReboot = 0x2;
constexpr std::uint32_t CoopNormal = 0x8;
constexpr std::uint32_t CoopExclusive = 0x10;
constexpr std::uint32_t CoopExclusiveFullScreen = CoopExclusive | CoopFullScreen | CoopAllowReboot;  // 0x13

// Operation flags.
constexpr std::uint32_t BltWait = 0x1;  // blits are synchronous here; accepted and ignored
constexpr std::uint32_t BltColorFill = 0x400;
constexpr std::uint32_t BltKeySrc = 0x8000;  // Blt honours the source colour key
constexpr std::uint32_t BltFastNoColorKey = 0x0;
constexpr std::uint32_t BltFastSrcColorKey = 0x1;
constexpr std::uint32_t BltFastWait = 0x10;
constexpr std::uint32_t LockWait = 0x1;
constexpr std::uint32_t LockReadOnly = 0x10;  // the caller only reads: nothing changes
constexpr std::uint32_t FlipWait = 0x1;  // pace to the vertical blank
constexpr std::uint32_t WaitVbBlockBegin = 0x1;
constexpr std::uint32_t ColorKeyColorSpace = 0x1;  // low..high is a range
constexpr std::uint32_t ColorKeySrcBlt = 0x8;
constexpr std::uint32_t PaletteCaps8Bit = 0x4;

// Every byte of a lost surface, so that a missed reload shows (it never reaches the screen).
constexpr std::uint8_t LostPattern = 0xA5;

// The platform's window (an SDL_Window* in practice), opaque here.
using TWindowHandle = void*;

struct TSurfaceDesc {
  std::uint32_t Size = sizeof(TSurfaceDesc);
  std::uint32_t Flags = 0;
  std::uint32_t Height = 0, Width = 0;
  std::int32_t Pitch = 0;
  std::uint32_t BackBufferCount = 0;
  void* Surface = nullptr;  // first pixel, filled by Lock
  TPixelFormat PixelFormat;
  std::uint32_t Caps = 0;
};

// The description of an off-screen surface, in `format` or (without one) the display's own, in
// system memory unless `systemMemory` is off.
inline TSurfaceDesc OffscreenDesc(std::uint32_t width, std::uint32_t height, const TPixelFormat* format = nullptr,
                                  bool systemMemory = true) {
  TSurfaceDesc desc;
  desc.Flags = SdCaps | SdWidth | SdHeight | (format ? SdPixelFormat : 0);
  desc.Caps = CapsOffscreenPlain | (systemMemory ? CapsSystemMemory : 0);
  desc.Width = width;
  desc.Height = height;
  if (format) desc.PixelFormat = *format;
  return desc;
}

struct TBltFx {
  std::uint32_t Size = sizeof(TBltFx);
  std::uint32_t FillColor = 0;  // raw pixel value in the destination's format
};

class TDirectDraw;
class TClipper;
class TPalette;

class TSurface : public TRefCounted {
public:
  ~TSurface() override;

  // The back buffer of a flip chain (caps CapsBackBuffer), DDERR_NOTFOUND otherwise.
  HRESULT GetAttachedSurface(std::uint32_t caps, TRef<TSurface>& out);
  // Primary of a flip chain: the back buffer becomes visible (their memories swap places).
  // target must be nullptr or the back buffer. FlipWait paces to the vertical blank.
  // A back buffer not drawn since a loss is swapped in but not shown: the screen keeps its picture.
  HRESULT Flip(TSurface* target, std::uint32_t flags);
  // Copy of sourceRect (nullptr: whole source) into dest (nullptr: whole surface), scaled
  // nearest-neighbour when the sizes differ; or with BltColorFill a fill with fx->FillColor.
  // On a window's primary, dest is in screen coordinates and the blit shows the frame; a copy
  // onto a primary from a source not drawn since a loss does nothing (and succeeds).
  // Destinations are clipped to the surface when it has a clipper, refused otherwise.
  HRESULT Blt(const TRect* dest, TSurface* source, const TRect* sourceRect, std::uint32_t flags,
              const TBltFx* fx);
  // Copy of sourceRect (nullptr: whole source) to (x, y); with BltFastSrcColorKey and a source
  // key set, source pixels equal to the key are skipped. The destination is clipped to this
  // surface; a source rectangle outside the source or empty is DDERR_INVALIDRECT.
  HRESULT BltFast(std::int32_t x, std::int32_t y, TSurface* source, const TRect* sourceRect,
                  std::uint32_t flags);
  // rect: nullptr (the whole surface) or the part to reach, Surface then its top-left pixel.
  // Fills Surface, Pitch, Width, Height, PixelFormat.
  HRESULT Lock(const TRect* rect, TSurfaceDesc& desc, std::uint32_t flags, void* event = nullptr);
  // surfaceOrRect: the locked address (or nullptr).
  HRESULT Unlock(void* surfaceOrRect);
  HRESULT GetDC(TDeviceContext*& dc);
  HRESULT ReleaseDC(TDeviceContext* dc);
  HRESULT GetPixelFormat(TPixelFormat& format);
  HRESULT GetSurfaceDesc(TSurfaceDesc& desc);
  HRESULT SetColorKey(std::uint32_t flags, std::uint32_t low, std::uint32_t high);
  HRESULT SetClipper(TClipper* clipper);  // nullptr removes it
  HRESULT SetPalette(TPalette* palette);  // 8-bit surfaces only; nullptr removes it
  // Memory back after a loss (the whole flip chain for a primary); contents must be reloaded.
  HRESULT Restore();
  bool IsLost() const { return Lost; }
  // Contents become undefined and every operation answers DDERR_SURFACELOST until Restore.
  void Lose();
  // Lost and not written since (by a blit or fill onto it, Lock or GetDC): nothing to show.
  bool HoldsNothing() const { return Undrawn; }
  // A stamp from the device's clock, renewed whenever the pixels, or what a copy from them gives,
  // may have changed: a lock, a DC, a blit or fill onto it, a flip, a loss, a restore, a colour key.
  // Whoever keeps pixels made from the surface compares stamps before trusting them.
  std::uint64_t ChangeStamp() const { return Changed; }
  // The stamp of its last loss; 0 while it was never lost.
  std::uint64_t LossStamp() const { return LostAt; }
  // A stamp of the pixels themselves: renewed with the change stamp, but carried along with
  // them when a flip swaps the memories. A surface showing a stamp it had before holds the very
  // pixels it held then.
  std::uint64_t ContentStamp() const { return Content; }
  // Copies from it skip exactly its pixels whose colour bits are all 0.
  bool KeyedOnBlack() const { return HasColorKey && KeyLow == 0 && KeyHigh == 0; }
  // The next frame shown is likely the one shown last moved by `by` pixels right and down (the
  // view scrolled): told to the screen, which may move its picture rather than take it anew.
  void HintMoved(TPoint by);

private:
  friend class TDirectDraw;
  TSurface(TDirectDraw& device, std::uint32_t width, std::uint32_t height, const TPixelFormat& format,
           std::uint32_t caps);
  HRESULT CheckUsable() const;
  bool IsPrimary() const { return (Caps & CapsPrimarySurface) != 0; }
  void Show(bool waitForVerticalBlank);
  // Whether a blit from source onto this surface is skipped: nothing to put on the screen.
  bool SkipsCopyFrom(const TSurface& source) const { return IsPrimary() && source.Undrawn; }
  void Touch();  // a new change stamp
  // Shown last and not written since: these pixels are what the screen shows.
  bool ShowsTheScreen() const { return !Damage.All && Damage.Rects.empty(); }
  // Written to, there or anywhere: something to show again, and a new change stamp.
  void Drawn(const TRect& where);
  void Drawn();
  // What this memory's pixels changed since it was last shown, in rectangles; past a few dozen,
  // or after a loss, anything may have.
  struct TDamage {
    static constexpr std::size_t Most = 48;
    std::vector<TRect> Rects;
    bool All = true;
    // All by a write over everything (a lock of it whole, a loss), not by catching up with the
    // screen: such a frame differs nearly everywhere, and is not worth telling apart.
    bool Written = true;
    void Everything(bool written) {
      All = true;
      Written = Written || written;
      Rects.clear();
    }
    void Add(const TRect& r) {
      if (All) return;
      // A picture replayed into a place just filled adds nothing.
      for (const TRect& in : Rects)
        if (in.Left <= r.Left && in.Top <= r.Top && r.Right <= in.Right && r.Bottom <= in.Bottom) return;
      if (Rects.size() == Most) {
        Everything(false);
        return;
      }
      Rects.push_back(r);
    }
  };
  std::uint8_t* PixelAt(std::int32_t x, std::int32_t y) {
    return Memory.data() + static_cast<std::ptrdiff_t>(y) * Pitch + static_cast<std::ptrdiff_t>(x) * BytesPerPixelOf(Format);
  }

  TRef<TDirectDraw> Device;
  std::uint32_t Width, Height;
  std::int32_t Pitch;
  TPixelFormat Format;
  std::uint32_t Caps;
  std::vector<std::uint8_t> Memory;
  bool WindowPrimary = false;  // addressed in screen coordinates, shows the window's client area
  bool Lost = false;
  bool Undrawn = false;  // belongs to Memory: a flip swaps it along
  bool Locked = false;
  bool DcOut = false;
  std::uint64_t Changed = 0, LostAt = 0;
  std::uint64_t Content = 0;  // belongs to Memory, as Undrawn does
  TDamage Damage;             // and so does this
  bool HasColorKey = false;
  std::uint32_t KeyLow = 0, KeyHigh = 0;
  TRef<TSurface> BackBuffer;  // flip chain of a full-screen primary
  TSurface* FrontBuffer = nullptr;  // the primary that owns this back buffer
  TRef<TClipper> Clipper;
  TRef<TPalette> Palette;
  std::unique_ptr<TDeviceContext> DC;
};

class TClipper : public TRefCounted {
public:
  HRESULT SetHWnd(std::uint32_t flags, TWindowHandle window);
  HRESULT GetHWnd(TWindowHandle& window) const;

private:
  TWindowHandle Window = nullptr;
};

class TPalette : public TRefCounted {
public:
  explicit TPalette(const TPaletteEntry* entries);  // 256 entries, nullptr for all black
  HRESULT GetEntries(std::uint32_t flags, std::uint32_t start, std::uint32_t count, TPaletteEntry* entries) const;
  HRESULT SetEntries(std::uint32_t flags, std::uint32_t start, std::uint32_t count, const TPaletteEntry* entries);
  const TPaletteEntry* Entries() const { return Table; }

private:
  TPaletteEntry Table[PaletteSize]{};
};

class TDirectDraw : public TRefCounted {
public:
  ~TDirectDraw() override;

  // CoopExclusiveFullScreen (0x13) or CoopNormal (8).
  HRESULT SetCooperativeLevel(TWindowHandle window, std::uint32_t flags);
  // Full screen only: 640 x 480 or 800 x 600 at 8, 16, 24 or 32 bits, else DDERR_UNSUPPORTEDMODE.
  HRESULT SetDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bpp, std::uint32_t refresh,
                         std::uint32_t flags);
  // Primary (full screen: CapsFlip | CapsComplex with SdBackBufferCount 1 makes a flip chain),
  // or any other surface with SdWidth | SdHeight, in desc.PixelFormat when SdPixelFormat is set,
  // else in the display's format.
  HRESULT CreateSurface(const TSurfaceDesc& desc, TRef<TSurface>& out);
  HRESULT CreateClipper(std::uint32_t flags, TRef<TClipper>& out);
  HRESULT CreatePalette(std::uint32_t flags, const TPaletteEntry* entries, TRef<TPalette>& out);
  HRESULT WaitForVerticalBlank(std::uint32_t flags, void* event = nullptr);
  HRESULT FlipToGDISurface();
  // Every surface of this device becomes lost (a full-screen switch-away, a back-end loss).
  void LoseAll();

  // The display's pixel format now: the mode's in full screen, else the desktop's.
  TPixelFormat DisplayFormat() const;
  TPresenter& Presenter() const { return *Screen; }
  class TFontCache& Fonts() const { return *FontCache; }

private:
  friend class TSurface;
  friend HRESULT DirectDrawCreate(TRef<TDirectDraw>& out, std::unique_ptr<TPresenter> presenter);
  explicit TDirectDraw(std::unique_ptr<TPresenter> presenter);
  bool CheckDeviceLost();  // polls the back end; loses everything when it lost its device

  std::unique_ptr<TPresenter> Screen;
  std::unique_ptr<class TFontCache> FontCache;
  std::uint32_t Cooperation = 0;
  bool ModeSet = false;
  std::uint32_t ModeWidth = 0, ModeHeight = 0;
  TPixelFormat ModeFormat;
  TSurface* Primary = nullptr;
  std::vector<TSurface*> Surfaces;  // live surfaces, not owned
  std::uint64_t Clock = 0;          // the surfaces' change stamps
};

// Creates a device. Without a presenter it is headless (a TMemoryPresenter: 32-bit RGB888
// desktop of 1024 x 768, frames kept in memory).
HRESULT DirectDrawCreate(TRef<TDirectDraw>& out, std::unique_ptr<TPresenter> presenter = nullptr);
