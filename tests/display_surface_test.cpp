/*
 * Exercises a DirectDraw-style display layer through its public calls, with an in-memory presenter
 * in place of a monitor so that tests can read back the frames shown. Tests build a device with
 * its presenter, set a cooperative level, set a display mode where full screen is wanted, and then
 * create surfaces, because the layer refuses these steps out of order. Pixels go in through locks,
 * blits, fills or device contexts, reach the presenter by a flip or by a blit onto the primary,
 * and are then checked in its last frame. The remaining tests cover error codes, loss and restore,
 * change stamps, palettes and reference counts. Helpers that can fail fatally return nothing and
 * hand results out by reference, as googletest's ASSERT macros require.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "display/DirectDraw.h"
#include "display/MemoryPresenter.h"

namespace {

// The device under test and a plain pointer to its presenter. The pointer owns nothing: the
// presenter itself is handed over to the DirectDraw object, so use Screen just while that object
// is alive.
struct TDevice {
  TRef<TDirectDraw> DirectDraw;
  TMemoryPresenter* Screen = nullptr;
};

TDevice MakeDevice(const TPixelFormat& desktop = Xrgb8888Format) {
  TDevice d;
  auto screen = std::make_unique<TMemoryPresenter>(desktop, 1024, 768);
  // The pointer has to be taken before the move on the next line, which leaves the unique_ptr
  // empty.
  d.Screen = screen.get();
  // EXPECT is used because an ASSERT contains a bare return and would not compile in a function
  // that returns a value.
  EXPECT_EQ(DirectDrawCreate(d.DirectDraw, std::move(screen)), DD_OK);
  return d;
}

TSurfaceDesc OffscreenDesc(std::uint32_t width, std::uint32_t height) {
  TSurfaceDesc desc;
  // No pixel format flag is set here, so a surface made from this description takes the format of
  // the display. The overload below adds the flag when a test needs a fixed format.
  desc.Flags = SdCaps | SdWidth | SdHeight;
  desc.Caps = CapsOffscreenPlain | CapsSystemMemory;
  desc.Width = width;
  desc.Height = height;
  return desc;
}

TSurfaceDesc OffscreenDesc(std::uint32_t width, std::uint32_t height, const TPixelFormat& format) {
  TSurfaceDesc desc = OffscreenDesc(width, height);
  // The flag is added to those already set. Without it the description would not say that
  // PixelFormat has been filled in.
  desc.Flags |= SdPixelFormat;
  desc.PixelFormat = format;
  return desc;
}

TSurfaceDesc FlipChainDesc() {
  TSurfaceDesc desc;
  desc.Flags = SdCaps | SdBackBufferCount;
  desc.Caps = CapsPrimarySurface | CapsFlip | CapsComplex | CapsSystemMemory;
  // One back buffer gives a chain of two memories, so two flips in a row bring the first memory
  // back to the screen. Several tests count on that.
  desc.BackBufferCount = 1;
  return desc;
}

// A full-screen 640 x 480 x 16 display and its flip chain.
void MakeFlipChain(TDevice& d, TRef<TSurface>& primary, TRef<TSurface>& back) {
  // The order matters: a mode change without the exclusive level is refused with
  // DDERR_NOEXCLUSIVEMODE, and so is a flip chain. A failed ASSERT leaves just this helper, so
  // callers wrap it in ASSERT_NO_FATAL_FAILURE when they must not go on with empty references.
  ASSERT_EQ(d.DirectDraw->SetCooperativeLevel(nullptr, CoopExclusiveFullScreen), DD_OK);
  ASSERT_EQ(d.DirectDraw->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
  ASSERT_EQ(d.DirectDraw->CreateSurface(FlipChainDesc(), primary), DD_OK);
  ASSERT_EQ(primary->GetAttachedSurface(CapsBackBuffer, back), DD_OK);
}

TSurfaceDesc PrimaryDesc() {
  TSurfaceDesc desc;
  desc.Flags = SdCaps;
  desc.Caps = CapsPrimarySurface;
  return desc;
}

// One row of the format tests: the format to ask for and what the surface must then report.
// RedMask is 0 for the palette format, whose pixels are indices and carry no colour bits.
struct TFormatCase {
  const char* Name;
  TPixelFormat Format;
  std::uint32_t RedMask;
  int Bytes;
};

const TFormatCase FormatCases[] = {
    {"palette8", Palette8Format, 0, 1},     {"rgb565", Rgb565Format, 0xF800, 2},
    {"rgb555", Rgb555Format, 0x7C00, 2},    {"rgb888", Rgb888Format, 0xFF0000, 3},
    {"xrgb8888", Xrgb8888Format, 0xFF0000, 4},
};

class SurfaceFormat : public testing::TestWithParam<TFormatCase> {};

TEST_P(SurfaceFormat, CreatedInTheAskedFormatWithLockablePixels) {
  const TFormatCase& c = GetParam();
  TDevice d = MakeDevice();
  ASSERT_EQ(d.DirectDraw->SetCooperativeLevel(nullptr, CoopNormal), DD_OK);
  TRef<TSurface> surface;
  // The width of 61 makes rows of awkward length, such as 61 * 3 = 183 bytes in rgb888, so code
  // that confuses the row length with the pitch is likely to show up.
  ASSERT_EQ(d.DirectDraw->CreateSurface(OffscreenDesc(61, 7, c.Format), surface), DD_OK);

  TPixelFormat format;
  ASSERT_EQ(surface->GetPixelFormat(format), DD_OK);
  EXPECT_EQ(format.Size, 32u);
  EXPECT_EQ(format.RBitMask, c.RedMask);
  EXPECT_EQ(BytesPerPixelOf(format), c.Bytes);

  TSurfaceDesc desc;
  ASSERT_EQ(surface->GetSurfaceDesc(desc), DD_OK);
  EXPECT_EQ(desc.Width, 61u);
  EXPECT_EQ(desc.Height, 7u);

  TSurfaceDesc locked;
  ASSERT_EQ(surface->Lock(nullptr, locked, LockWait), DD_OK);
  ASSERT_NE(locked.Surface, nullptr);
  // The pitch may exceed the bytes of a row, since rows can be padded. Addresses must therefore be
  // stepped by Pitch and not by width times bytes.
  EXPECT_GE(locked.Pitch, 61 * c.Bytes);
  EXPECT_EQ(locked.PixelFormat, format);
  // Pixel (60, 6) lies at first + 6 * pitch + 60 * bytes, and writes stay.
  auto* last = static_cast<std::uint8_t*>(locked.Surface) + std::ptrdiff_t{6} * locked.Pitch + std::ptrdiff_t{60} * c.Bytes;
  std::memset(last, 0x5A, static_cast<std::size_t>(c.Bytes));
  ASSERT_EQ(surface->Unlock(locked.Surface), DD_OK);
  // The address computed under the first lock is read again under the second, so this check also
  // relies on the pixel memory staying where it is between locks.
  ASSERT_EQ(surface->Lock(nullptr, locked, LockWait), DD_OK);
  EXPECT_EQ(last[c.Bytes - 1], 0x5A);

  TSurfaceDesc again;
  // The second lock is still held here, so both another lock and a blit must answer busy. After
  // the one Unlock that follows, a further one finds nothing to release: locks do not nest.
  EXPECT_EQ(surface->Lock(nullptr, again, LockWait), DDERR_SURFACEBUSY);
  EXPECT_EQ(surface->BltFast(0, 0, surface.Get(), nullptr, 0), DDERR_SURFACEBUSY);
  ASSERT_EQ(surface->Unlock(locked.Surface), DD_OK);
  EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);
}

// The table's names become part of the test names, which googletest requires to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, SurfaceFormat, testing::ValuesIn(FormatCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SurfaceLock, RectangleGivesTheAddressOfItsFirstPixel) {
  TDevice d = MakeDevice();
  d.DirectDraw->SetCooperativeLevel(nullptr, CoopNormal);
  TRef<TSurface> surface;
  ASSERT_EQ(d.DirectDraw->CreateSurface(OffscreenDesc(20, 10, Rgb565Format), surface), DD_OK);
  TSurfaceDesc whole, part;
  ASSERT_EQ(surface->Lock(nullptr, whole, LockWait), DD_OK);
  surface->Unlock(nullptr);
  // Left is 3 and top is 2, so the address lies two pitches plus 3 * 2 = 6 bytes past the start of
  // the surface. The pitch stays that of the whole surface, not of the rectangle.
  const TRect rect{3, 2, 8, 9};
  ASSERT_EQ(surface->Lock(&rect, part, LockWait), DD_OK);
  EXPECT_EQ(static_cast<std::uint8_t*>(part.Surface), static_cast<std::uint8_t*>(whole.Surface) + std::ptrdiff_t{2} * whole.Pitch + 6);
  surface->Unlock(part.Surface);
  // The right edge 21 is one past the width of 20. Such a rectangle is refused, not clipped to the
  // surface.
  const TRect outside{15, 0, 21, 5};
  EXPECT_EQ(surface->Lock(&outside, part, LockWait), DDERR_INVALIDRECT);
}

TEST(DisplayMode, WindowSurfacesTakeTheDesktopFormat) {
  struct TCase {
    TPixelFormat Desktop;
    std::uint32_t RedMask, Bits;
  } cases[] = {{Xrgb8888Format, 0xFF0000, 32}, {Rgb888Format, 0xFF0000, 24}, {Rgb565Format, 0xF800, 16},
               {Palette8Format, 0, 8}};
  for (const TCase& c : cases) {
    TDevice d = MakeDevice(c.Desktop);
    // The client area is 740 - 100 = 640 wide and 530 - 50 = 480 high, which is the size the
    // primary must report below, although the desktop is 1024 x 768.
    d.Screen->SetClientArea(TRect{100, 50, 740, 530});
    ASSERT_EQ(d.DirectDraw->SetCooperativeLevel(nullptr, CoopNormal), DD_OK);
    TRef<TSurface> primary, back;
    ASSERT_EQ(d.DirectDraw->CreateSurface(PrimaryDesc(), primary), DD_OK);
    // No format is asked for, so this surface must come out in the desktop's format and compare
    // equal to the primary.
    ASSERT_EQ(d.DirectDraw->CreateSurface(OffscreenDesc(640, 480), back), DD_OK);
    TPixelFormat pf, bf;
    primary->GetPixelFormat(pf);
    back->GetPixelFormat(bf);
    EXPECT_EQ(pf.RBitMask, c.RedMask);
    EXPECT_EQ(pf.RGBBitCount, c.Bits);
    EXPECT_EQ(bf, pf);
    TSurfaceDesc desc;
    primary->GetSurfaceDesc(desc);
    EXPECT_EQ(desc.Width, 640u) << "a window's primary is its client area";
    EXPECT_EQ(desc.Height, 480u);
  }
}

TEST(DisplayMode, FullScreenModesAndTheirFormats) {
  // One mode request with the expected answer. RedMask is read just for modes that succeed, so
  // refused rows leave it 0. The refused rows vary one thing at a time: a size that is not
  // offered, or 15 bits per pixel.
  struct TCase {
    std::uint32_t Width, Height, Bpp;
    bool Use555;
    HRESULT Result;
    std::uint32_t RedMask;
  } cases[] = {
      {640, 480, 16, false, DD_OK, 0xF800}, {800, 600, 16, false, DD_OK, 0xF800},
      {640, 480, 16, true, DD_OK, 0x7C00},  {640, 480, 24, false, DD_OK, 0xFF0000},
      {640, 480, 32, false, DD_OK, 0xFF0000}, {640, 480, 8, false, DD_OK, 0},
      {1024, 768, 16, false, DDERR_UNSUPPORTEDMODE, 0}, {640, 400, 16, false, DDERR_UNSUPPORTEDMODE, 0},
      {640, 480, 15, false, DDERR_UNSUPPORTEDMODE, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << "x" << c.Bpp);
    TDevice d = MakeDevice();
    // The presenter chooses which 16-bit layout it offers, so this is set before the mode is
    // requested. With true, a 16-bit mode reports the red mask 0x7C00 in place of 0xF800.
    d.Screen->UseRgb555Mode(c.Use555);
    ASSERT_EQ(d.DirectDraw->SetCooperativeLevel(nullptr, CoopExclusiveFullScreen), DD_OK);
    ASSERT_EQ(d.DirectDraw->SetDisplayMode(c.Width, c.Height, c.Bpp, 0, 0), c.Result);
    // A refused mode leaves nothing further to check, and the loop goes on with a fresh device for
    // the next row.
    if (c.Result != DD_OK) continue;
    TRef<TSurface> primary, back;
    ASSERT_EQ(d.DirectDraw->CreateSurface(FlipChainDesc(), primary), DD_OK);
    ASSERT_EQ(primary->GetAttachedSurface(CapsBackBuffer, back), DD_OK);
    TPixelFormat pf, bf;
    primary->GetPixelFormat(pf);
    back->GetPixelFormat(bf);
    EXPECT_EQ(pf.RBitMask, c.RedMask);
    EXPECT_EQ(pf.RGBBitCount, c.Bpp);
    EXPECT_EQ(bf, pf);
    TSurfaceDesc desc;
    back->GetSurfaceDesc(desc);
    EXPECT_EQ(desc.Width, c.Width);
    EXPECT_EQ(desc.Height, c.Height);
  }
}

TEST(DisplayMode, UnsupportedModeCodeReadsAs590) {
  // The low part of the code is the number that DirectDraw error lists use: 0x8876024E -
  // 0x88760000 = 0x24E = 590. In the same way 0x1C2 is 450 for a lost surface and 0x21C is 540 for
  // a drawing still in progress.
  EXPECT_EQ(static_cast<std::uint32_t>(DDERR_UNSUPPORTEDMODE) - 0x88760000u, 590u);
  EXPECT_EQ(static_cast<std::uint32_t>(DDERR_SURFACELOST), 0x887601C2u);
  EXPECT_EQ(static_cast<std::uint32_t>(DDERR_WASSTILLDRAWING), 0x8876021Cu);
  const HRESULT ours[] = {DDERR_GENERIC, DDERR_UNSUPPORTED, DDERR_INVALIDPARAMS, DDERR_INVALIDRECT,
                          DDERR_NOTLOCKED, DDERR_SURFACEBUSY, DDERR_NOTFOUND, DDERR_NOCOOPERATIVELEVELSET,
                          DDERR_NOEXCLUSIVEMODE, DDERR_PRIMARYSURFACEEXISTS, DDERR_INVALIDPIXELFORMAT,
                          DDERR_NOTFLIPPABLE, DDERR_DCALREADYCREATED, DDERR_NODC, DDERR_SURFACELOST,
                          DDERR_WASSTILLDRAWING, DDERR_UNSUPPORTEDMODE};
  // A count of exactly 1 means the value occurs at its own place and nowhere else, so no two names
  // share a code and callers can tell the errors apart. Add new codes to the list to have them
  // covered.
  for (HRESULT a : ours) {
    EXPECT_NE(a, DD_OK);
    EXPECT_EQ(std::count(std::begin(ours), std::end(ours), a), 1);
  }
}

TEST(DisplayMode, RefusedRequests) {
  TDevice d = MakeDevice();
  TRef<TSurface> surface;
  // No cooperative level has been set yet, and that is reported before a surface can be made. The
  // requests below need the level, so the order of these lines matters.
  EXPECT_EQ(d.DirectDraw->CreateSurface(OffscreenDesc(8, 8), surface), DDERR_NOCOOPERATIVELEVELSET);
  EXPECT_EQ(d.DirectDraw->SetCooperativeLevel(nullptr, 0), DDERR_INVALIDPARAMS);
  ASSERT_EQ(d.DirectDraw->SetCooperativeLevel(nullptr, CoopNormal), DD_OK);
  EXPECT_EQ(d.DirectDraw->SetDisplayMode(640, 480, 16, 0, 0), DDERR_NOEXCLUSIVEMODE);
  EXPECT_EQ(d.DirectDraw->CreateSurface(FlipChainDesc(), surface), DDERR_NOEXCLUSIVEMODE);
  EXPECT_EQ(d.DirectDraw->CreateSurface(OffscreenDesc(0, 8), surface), DDERR_INVALIDPARAMS);
  // 100000 * 100000 is ten thousand million pixels, more than a 32-bit count can hold, so the size
  // must be rejected and not wrapped round to a small allocation.
  EXPECT_EQ(d.DirectDraw->CreateSurface(OffscreenDesc(100000, 100000), surface), DDERR_INVALIDPARAMS);
  // An offscreen surface has no size of its own to fall back on, so width and height must be
  // given. A primary needs neither, since it takes its size from the window or the mode.
  TSurfaceDesc noSize;
  noSize.Flags = SdCaps;
  noSize.Caps = CapsOffscreenPlain;
  EXPECT_EQ(d.DirectDraw->CreateSurface(noSize, surface), DDERR_INVALIDPARAMS);
  // Red and green share the same mask 0xFF00, which fits none of the known layouts.
  TPixelFormat odd = RgbFormat(16, 0xFF00, 0xFF00, 0x00FF);
  EXPECT_EQ(d.DirectDraw->CreateSurface(OffscreenDesc(8, 8, odd), surface), DDERR_INVALIDPIXELFORMAT);
  // The reference was passed to each of the refused calls above and must still be empty: a failed
  // creation hands out nothing.
  EXPECT_FALSE(surface);
  TRef<TSurface> primary, second;
  ASSERT_EQ(d.DirectDraw->CreateSurface(PrimaryDesc(), primary), DD_OK);
  EXPECT_EQ(d.DirectDraw->CreateSurface(PrimaryDesc(), second), DDERR_PRIMARYSURFACEEXISTS);
  // This primary was made without the flip and back buffer flags, so it has no attached buffer to
  // find and nothing to flip to.
  TRef<TSurface> none;
  EXPECT_EQ(primary->GetAttachedSurface(CapsBackBuffer, none), DDERR_NOTFOUND);
  EXPECT_EQ(primary->Flip(nullptr, FlipWait), DDERR_NOTFLIPPABLE);
  // The primary's slot frees when it goes.
  primary.Reset();
  EXPECT_EQ(d.DirectDraw->CreateSurface(PrimaryDesc(), second), DD_OK);
}

// Writes one 16-bit pixel through a lock of the whole surface. The surface therefore counts as
// changed everywhere, not just at (x, y), which the tests of changed areas depend on. The position
// is not checked, so callers must stay inside the surface. A failed lock ends the helper and not
// the calling test.
void PutPixel16(TSurface& surface, std::ptrdiff_t x, std::ptrdiff_t y, std::uint16_t value) {
  TSurfaceDesc desc;
  ASSERT_EQ(surface.Lock(nullptr, desc, LockWait), DD_OK);
  std::memcpy(static_cast<std::uint8_t*>(desc.Surface) + y * desc.Pitch + x * 2, &value, 2);
  surface.Unlock(desc.Surface);
}

// Reads one 16-bit pixel, and returns 0xDEAD when the lock fails, since an ASSERT cannot be used
// with a return value. Don't use 0xDEAD as a pixel value in tests, or a failure would look like a
// match. The lock is not read-only, so reading this way renews the surface's change stamp too.
std::uint16_t GetPixel16(TSurface& surface, std::ptrdiff_t x, std::ptrdiff_t y) {
  TSurfaceDesc desc;
  std::uint16_t value = 0;
  if (surface.Lock(nullptr, desc, LockWait) != DD_OK) return 0xDEAD;
  std::memcpy(&value, static_cast<std::uint8_t*>(desc.Surface) + y * desc.Pitch + x * 2, 2);
  surface.Unlock(desc.Surface);
  return value;
}

TEST(FlipChain, FlipShowsTheBackBufferAndSwapsThem) {
  TDevice d = MakeDevice();
  TRef<TSurface> primary, back;
  ASSERT_NO_FATAL_FAILURE(MakeFlipChain(d, primary, back));
  // Both buffers get different values, so the checks can tell a real swap from a copy: after the
  // flip the old front pixel 0x1111 must turn up in the back buffer.
  PutPixel16(*primary, 5, 5, 0x1111);
  PutPixel16(*back, 5, 5, 0x07E0);

  ASSERT_EQ(primary->Flip(nullptr, FlipWait), DD_OK);
  EXPECT_EQ(d.Screen->Presents, 1);
  // FlipWait waits for one vertical blank before the frame is shown.
  EXPECT_EQ(d.Screen->VerticalBlanks, 1);
  ASSERT_EQ(d.Screen->FrameWidth, 640u);
  std::uint16_t shown;
  // Frame rows follow each other without padding, so pixel (5, 5) starts at byte (5 * 640 + 5) * 2
  // = 6410.
  std::memcpy(&shown, d.Screen->Frame.data() + std::size_t{5 * 640 + 5} * 2, 2);
  EXPECT_EQ(shown, 0x07E0);
  EXPECT_EQ(GetPixel16(*primary, 5, 5), 0x07E0);
  EXPECT_EQ(GetPixel16(*back, 5, 5), 0x1111);
  // The surface to flip to must be the attached back buffer. Naming the primary itself is refused,
  // while naming the back buffer means the same as passing null.
  EXPECT_EQ(primary->Flip(primary.Get(), FlipWait), DDERR_INVALIDPARAMS);
  EXPECT_EQ(primary->Flip(back.Get(), 0), DD_OK);
}

TEST(Loss, EveryOperationAnswersSurfaceLostUntilRestore) {
  TDevice d = MakeDevice();
  TRef<TSurface> primary, back, sheet;
  ASSERT_NO_FATAL_FAILURE(MakeFlipChain(d, primary, back));
  ASSERT_EQ(d.DirectDraw->CreateSurface(OffscreenDesc(64, 64), sheet), DD_OK);
  TRef<TClipper> clipper;
  d.DirectDraw->CreateClipper(0, clipper);
  PutPixel16(*sheet, 1, 1, 0x1234);

  // Each entry returns DD_OK on success and leaves no lock or context behind, so one table serves
  // twice: lost surfaces must answer DDERR_SURFACELOST throughout and restored ones DD_OK.
  // Unlocking with nothing locked counts as success here, because DDERR_NOTLOCKED shows that the
  // call got past the loss check.
  const std::vector<std::pair<const char*, std::function<HRESULT(TSurface&)>>> operations = {
      {"BltFast", [&](TSurface& s) { return s.BltFast(0, 0, sheet.Get(), nullptr, BltFastSrcColorKey); }},
      {"Blt", [&](TSurface& s) { return s.Blt(nullptr, sheet.Get(), nullptr, BltWait, nullptr); }},
      {"ColorFill", [](TSurface& s) {
         TBltFx fx;
         return s.Blt(nullptr, nullptr, nullptr, BltColorFill, &fx);
       }},
      {"Lock", [](TSurface& s) {
         TSurfaceDesc desc;
         const HRESULT r = s.Lock(nullptr, desc, LockWait);
         // The lock is released at once, otherwise the entries that follow would answer
         // DDERR_SURFACEBUSY.
         if (r == DD_OK) s.Unlock(desc.Surface);
         return r;
       }},
      {"Unlock", [](TSurface& s) { return s.Unlock(nullptr) == DDERR_NOTLOCKED ? DD_OK : s.Unlock(nullptr); }},
      {"GetDC", [](TSurface& s) {
         TDeviceContext* dc = nullptr;
         const HRESULT r = s.GetDC(dc);
         if (r == DD_OK) s.ReleaseDC(dc);
         return r;
       }},
      {"GetPixelFormat", [](TSurface& s) {
         TPixelFormat f;
         return s.GetPixelFormat(f);
       }},
      {"GetSurfaceDesc", [](TSurface& s) {
         TSurfaceDesc desc;
         return s.GetSurfaceDesc(desc);
       }},
      {"SetColorKey", [](TSurface& s) { return s.SetColorKey(ColorKeySrcBlt, 0, 0); }},
      {"SetClipper", [&](TSurface& s) { return s.SetClipper(clipper.Get()); }},
  };

  d.DirectDraw->LoseAll();
  for (TSurface* s : {primary.Get(), back.Get(), sheet.Get()}) {
    EXPECT_TRUE(s->IsLost());
    for (const auto& [name, operation] : operations) EXPECT_EQ(operation(*s), DDERR_SURFACELOST) << name;
  }
  EXPECT_EQ(primary->Flip(nullptr, FlipWait), DDERR_SURFACELOST);
  TRef<TSurface> attached;
  EXPECT_EQ(primary->GetAttachedSurface(CapsBackBuffer, attached), DDERR_SURFACELOST);
  // An intact destination refuses a lost source too.
  ASSERT_EQ(sheet->Restore(), DD_OK);
  EXPECT_NE(GetPixel16(*sheet, 1, 1), 0x1234) << "contents are undefined after a loss";
  EXPECT_EQ(sheet->BltFast(0, 0, back.Get(), nullptr, 0), DDERR_SURFACELOST);

  // Restoring the primary brings back its whole flip chain.
  ASSERT_EQ(primary->Restore(), DD_OK);
  for (TSurface* s : {primary.Get(), back.Get(), sheet.Get()}) {
    EXPECT_FALSE(s->IsLost());
    for (const auto& [name, operation] : operations) EXPECT_EQ(operation(*s), DD_OK) << name;
  }
  PutPixel16(*back, 2, 3, 0x4321);
  EXPECT_EQ(GetPixel16(*back, 2, 3), 0x4321);
  EXPECT_EQ(primary->Flip(nullptr, FlipWait), DD_OK);
}

TEST(Loss, ALockOrContextHeldAtTheLossIsDropped) {
  TDevice d = MakeDevice();
  d.DirectDraw->SetCooperativeLevel(nullptr, CoopNormal);
  TRef<TSurface> a, b;
  ASSERT_EQ(d.DirectDraw->CreateSurface(OffscreenDesc(16, 16), a), DD_OK);
  ASSERT_EQ(d.DirectDraw->CreateSurface(OffscreenDesc(16, 16), b), DD_OK);
  TSurfaceDesc desc;
  TDeviceContext* dc = nullptr;
  // One surface holds a lock and the other a device context, the two states that make a surface
  // busy, so the loss is checked against both.
  ASSERT_EQ(a->Lock(nullptr, desc, LockWait), DD_OK);
  ASSERT_EQ(b->GetDC(dc), DD_OK);
  a->Lose();
  b->Lose();
  EXPECT_EQ(a->Unlock(desc.Surface), DDERR_SURFACELOST);
  EXPECT_EQ(b->ReleaseDC(dc), DDERR_SURFACELOST);
  a->Restore();
  b->Restore();
  // Nothing stays busy after the restore.
  EXPECT_EQ(a->BltFast(0, 0, b.Get(), nullptr, 0), DD_OK);
  EXPECT_EQ(b->BltFast(0, 0, a.Get(), nullptr, 0), DD_OK);
  // The loss already dropped the context, so after the restore the old pointer no longer names one
  // that can be released.
  EXPECT_EQ(b->ReleaseDC(dc), DDERR_NODC);
}

TEST(Loss, BackEndDeviceLossLosesEverySurfaceAtThePresentation) {
  TDevice d = MakeDevice();
  d.DirectDraw->SetCooperativeLevel(nullptr, CoopExclusiveFullScreen);
  d.DirectDraw->SetDisplayMode(640, 480, 16, 0, 0);
  TRef<TSurface> primary, sheet;
  ASSERT_EQ(d.DirectDraw->CreateSurface(FlipChainDesc(), primary), DD_OK);
  ASSERT_EQ(d.DirectDraw->CreateSurface(OffscreenDesc(8, 8), sheet), DD_OK);
  d.Screen->SignalDeviceLost();
  // The flip has to pass the presenter's loss on as DDERR_SURFACELOST. The offscreen surface took
  // no part in it and is lost all the same, so each must be restored separately.
  EXPECT_EQ(primary->Flip(nullptr, FlipWait), DDERR_SURFACELOST);
  EXPECT_TRUE(sheet->IsLost());
  primary->Restore();
  sheet->Restore();
  EXPECT_EQ(primary->Flip(nullptr, FlipWait), DD_OK);
}

// The 16-bit pixel (x, y) of the last frame the presenter was given.
std::uint16_t Shown16(const TMemoryPresenter& screen, std::size_t x, std::size_t y) {
  // Works just for a frame of 16-bit pixels, and the coordinates are not checked against the
  // frame.
  std::uint16_t value = 0;
  std::memcpy(&value, screen.Frame.data() + (y * screen.FrameWidth + x) * 2, 2);
  return value;
}

// Pixels of the last frame whose every byte is the filler of a lost surface.
std::size_t Filler16(const TMemoryPresenter& screen) {
  std::size_t filler = 0;
  // Steps pixel by pixel, two bytes each. The comparison adds 0 or 1, and a pixel counts only if
  // both of its bytes hold the pattern. The bound i + 2 keeps the second byte inside the frame,
  // also when the frame is empty.
  for (std::size_t i = 0; i + 2 <= screen.Frame.size(); i += 2)
    filler += screen.Frame[i] == LostPattern && screen.Frame[i + 1] == LostPattern;
  return filler;
}

// A back buffer lost and not written since holds nothing: flipping it leaves the screen as it
// was, and any kind of write onto it makes the next flip show it again.
// Each frame tells the screen where it may differ from the frame shown before, and every
// pixel that does differ lies there: what was drawn into the memory, and what changed on the
// screen since that memory was last shown (a flip chain shows two memories in turn).
TEST(FlipChain, EachFrameNamesWhereItDiffersFromTheOneShownBefore) {
  TDevice d = MakeDevice();
  TRef<TSurface> primary, back;
  ASSERT_NO_FATAL_FAILURE(MakeFlipChain(d, primary, back));
  TBltFx fx;
  // Draws into whatever memory is the back buffer at that moment, so after each flip the same call
  // reaches the other memory. A null rectangle fills the whole surface.
  const auto fill = [&](const TRect* where, std::uint32_t colour) {
    fx.FillColor = colour;
    ASSERT_EQ(back->Blt(where, nullptr, nullptr, BltColorFill, &fx), DD_OK);
  };
  // True if one single rectangle of the list covers the whole of r. An area covered just by
  // several rectangles together does not count.
  const auto names = [&](TRect r) {
    return std::any_of(d.Screen->Changed.begin(), d.Screen->Changed.end(), [&](const TRect& c) {
      return c.Left <= r.Left && c.Top <= r.Top && r.Right <= c.Right && r.Bottom <= c.Bottom;
    });
  };
  const TRect red{5, 300, 9, 302};
  fill(nullptr, 0x001F);
  ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
  EXPECT_FALSE(d.Screen->ChangedKnown) << "nothing shown before it";
  // The second fill goes to the other memory. After both flips the two memories are wholly blue
  // and both have been shown, which is the starting point for the exact checks that follow.
  fill(nullptr, 0x001F);
  ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
  EXPECT_FALSE(d.Screen->ChangedKnown) << "the other memory never shown";
  // Behind the screen by everything the last frame might have changed, but not written whole
  // itself: the other memory, untouched since it was shown, tells exactly.
  fill(&red, 0xF800);
  ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
  ASSERT_TRUE(d.Screen->ChangedKnown);
  EXPECT_TRUE(names(red));
  // This area ends at row 300, just where the red patch begins, so a list that simply named the
  // whole screen would fail here.
  EXPECT_FALSE(names({0, 0, 640, 300})) << "rows that did not change";
  // Nothing drawn into the memory that comes back, and still the screen changes back there.
  ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
  ASSERT_TRUE(d.Screen->ChangedKnown);
  EXPECT_TRUE(names(red)) << "the other memory is still blue where the screen was red";
  EXPECT_EQ(Shown16(*d.Screen, 6, 301), 0x001F);
  ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
  EXPECT_TRUE(names(red)) << "and red again";
  EXPECT_EQ(Shown16(*d.Screen, 6, 301), 0xF800);
  // Frame after frame a small change somewhere else, each memory also brought up to date with
  // the frame before (as the kept scene does): what each frame names stays that small, not
  // everything the frames before it named.
  const auto dot = [](int frame) { return TRect{frame * 6, 10 + frame * 4, frame * 6 + 2, 11 + frame * 4}; };
  // The last flip put the red patch on screen, while the memory now at the back is still blue
  // there. Without this fill the first frame of the loop would change the patch as well as the
  // dot, and the single rectangle expected would not hold.
  fill(&red, 0xF800);  // the memory that missed it
  for (int frame = 0; frame < 100; ++frame) {
    // Each dot is 2 x 1 pixels and moves by 6 and 4: frame 0 is at (0, 10) and frame 99 at (594,
    // 406), still inside 640 x 480. The back memory missed the previous dot, which went into the
    // other one, so it is drawn again first. Frame 0 skips that, as dot(-1) would start at x = -6.
    const TRect before = dot(frame - 1), now = dot(frame);
    if (frame > 0) fill(&before, 0x07E0);
    fill(&now, 0x07E0);
    ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
    ASSERT_TRUE(d.Screen->ChangedKnown) << "frame " << frame;
    EXPECT_TRUE(names(dot(frame))) << "frame " << frame;
    EXPECT_EQ(d.Screen->Changed.size(), 1u) << "frame " << frame;
  }
  // Locked whole while on the screen: anything may differ when it comes back.
  PutPixel16(*primary, 100, 100, 0x07E0);
  // This flip shows the other memory, so its differences are still known. The next one brings back
  // the memory that was locked.
  ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
  EXPECT_TRUE(d.Screen->ChangedKnown);
  ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
  EXPECT_FALSE(d.Screen->ChangedKnown);
  EXPECT_EQ(Shown16(*d.Screen, 100, 100), 0x07E0);
  // Drawn into as the back buffer while the other memory is drawn into on the screen: nothing
  // tells, and the whole frame is compared.
  PutPixel16(*back, 200, 200, 0x07E0);
  PutPixel16(*primary, 201, 200, 0x07E0);
  ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
  EXPECT_FALSE(d.Screen->ChangedKnown);
}

TEST(Loss, ABackBufferWithNothingDrawnSinceTheLossIsNotShown) {
  // The ways of writing to a back buffer, each of which must make it showable again. Each entry
  // covers the whole surface, because the final check allows not one filler pixel in the frame.
  const std::vector<std::pair<const char*, std::function<HRESULT(TSurface&, TSurface&)>>> writes = {
      {"colour fill", [](TSurface& s, TSurface&) {
         TBltFx fx;
         fx.FillColor = 0x07E0;
         return s.Blt(nullptr, nullptr, nullptr, BltColorFill, &fx);
       }},
      {"Blt", [](TSurface& s, TSurface& from) { return s.Blt(nullptr, &from, nullptr, BltWait, nullptr); }},
      {"BltFast", [](TSurface& s, TSurface& from) { return s.BltFast(0, 0, &from, nullptr, BltFastNoColorKey); }},
      {"Lock", [](TSurface& s, TSurface&) {
         TSurfaceDesc desc;
         const HRESULT r = s.Lock(nullptr, desc, LockWait);
         if (r != DD_OK) return r;
         // Pitch times height clears the padding along with the pixels, so no filler is left in
         // any row.
         std::memset(desc.Surface, 0, static_cast<std::size_t>(desc.Pitch) * desc.Height);
         return s.Unlock(desc.Surface);
       }},
      {"GetDC", [](TSurface& s, TSurface&) {
         TDeviceContext* dc = nullptr;
         const HRESULT r = s.GetDC(dc);
         if (r != DD_OK) return r;
         // Takes the rows as 640 * 2 = 1280 bytes without padding, which gives 614400 bytes for
         // this mode. A change of the mode's size or depth must be carried over to this line.
         std::memset(dc->Pixels(), 0, std::size_t{640} * 480 * 2);
         return s.ReleaseDC(dc);
       }},
  };
  for (const auto& [name, write] : writes) {
    SCOPED_TRACE(name);
    // A new device for each way of writing starts the count of presentations at 0, so the exact
    // numbers below hold in each round.
    TDevice d = MakeDevice();
    TRef<TSurface> primary, back, picture;
    ASSERT_NO_FATAL_FAILURE(MakeFlipChain(d, primary, back));
    // Same size and format as the back buffer, so an unscaled BltFast at (0, 0) covers all of it.
    ASSERT_EQ(d.DirectDraw->CreateSurface(OffscreenDesc(640, 480, Rgb565Format), picture), DD_OK);
    PutPixel16(*back, 5, 5, 0x1234);
    ASSERT_EQ(primary->Flip(nullptr, FlipWait), DD_OK);

    d.DirectDraw->LoseAll();
    ASSERT_EQ(primary->Restore(), DD_OK);
    ASSERT_EQ(picture->Restore(), DD_OK);
    TBltFx green;
    green.FillColor = 0x07E0;
    // The picture was lost too and must be drawn again, or the two blit entries would copy from a
    // source with no real contents.
    ASSERT_EQ(picture->Blt(nullptr, nullptr, nullptr, BltColorFill, &green), DD_OK);
    EXPECT_TRUE(back->HoldsNothing());
    // Twice: the memory the first flip hands back was lost as well.
    for (int flip = 0; flip < 2; ++flip) {
      // Flipping a buffer that holds nothing still succeeds and swaps the memories, but presents
      // no frame, so the count stays at 1.
      EXPECT_EQ(primary->Flip(nullptr, FlipWait), DD_OK);
      EXPECT_EQ(d.Screen->Presents, 1);
      EXPECT_EQ(Shown16(*d.Screen, 5, 5), 0x1234) << "the screen keeps the last real frame";
    }

    ASSERT_EQ(write(*back, *picture), DD_OK);
    EXPECT_FALSE(back->HoldsNothing());
    EXPECT_EQ(primary->Flip(nullptr, FlipWait), DD_OK);
    EXPECT_EQ(d.Screen->Presents, 2);
    EXPECT_EQ(Filler16(*d.Screen), 0u);
  }
}

// Whether a buffer holds anything belongs to its memory, which a flip swaps; a new one holds black.
TEST(Loss, NothingToShowTravelsWithTheMemoryOnAFlip) {
  TDevice d = MakeDevice();
  TRef<TSurface> primary, back;
  ASSERT_NO_FATAL_FAILURE(MakeFlipChain(d, primary, back));
  EXPECT_FALSE(back->HoldsNothing());
  ASSERT_EQ(primary->Flip(nullptr, FlipWait), DD_OK);
  EXPECT_EQ(d.Screen->Presents, 1);
  // Both bytes of each pixel are zero, so the number of zero bytes equals the full 640 * 480 * 2 =
  // 614400: a new buffer is shown as black.
  EXPECT_EQ(std::count(d.Screen->Frame.begin(), d.Screen->Frame.end(), 0), 640 * 480 * 2);

  PutPixel16(*back, 0, 0, 0x1111);
  ASSERT_EQ(primary->Flip(nullptr, FlipWait), DD_OK);  // shown: 0x1111; the back buffer has the black one
  // Just the back buffer is lost, and its memory is the black one. The flip after the restore
  // swaps that empty memory to the front without showing it, so the count stays at 2 and the
  // primary is the one that holds nothing.
  back->Lose();
  ASSERT_EQ(back->Restore(), DD_OK);
  ASSERT_EQ(primary->Flip(nullptr, FlipWait), DD_OK);
  EXPECT_EQ(d.Screen->Presents, 2);
  EXPECT_TRUE(primary->HoldsNothing());
  EXPECT_FALSE(back->HoldsNothing());
  // The frame that went to the back buffer is still a real one.
  ASSERT_EQ(primary->Flip(nullptr, FlipWait), DD_OK);
  EXPECT_EQ(d.Screen->Presents, 3);
  EXPECT_EQ(Shown16(*d.Screen, 0, 0), 0x1111);
}

// In a window the frame reaches the screen by a blit onto the primary, which does nothing while
// its source holds nothing.
TEST(Loss, AWindowBlitFromABackBufferWithNothingDrawnLeavesTheScreenAsItWas) {
  // A window takes the desktop's format, so a 16-bit desktop is needed for the 16-bit pixel
  // helpers to apply.
  TDevice d = MakeDevice(Rgb565Format);
  const TRect client{100, 50, 740, 530};
  d.Screen->SetClientArea(client);
  d.DirectDraw->SetCooperativeLevel(nullptr, CoopNormal);
  TRef<TSurface> primary, back;
  ASSERT_EQ(d.DirectDraw->CreateSurface(PrimaryDesc(), primary), DD_OK);
  ASSERT_EQ(d.DirectDraw->CreateSurface(OffscreenDesc(640, 480), back), DD_OK);
  PutPixel16(*back, 5, 5, 0x1234);
  // The destination is given in screen coordinates, with the client area at (100, 50). The frame
  // begins at the client's corner, so pixel (5, 5) of the back buffer is checked at (5, 5) of the
  // frame.
  ASSERT_EQ(primary->Blt(&client, back.Get(), nullptr, BltWait, nullptr), DD_OK);
  ASSERT_EQ(d.Screen->Presents, 1);

  d.Screen->SignalDeviceLost();
  // The blit onto the primary is what presents in a window, so this is the call that meets the
  // device loss, as the flip does in full screen.
  EXPECT_EQ(primary->Blt(&client, back.Get(), nullptr, BltWait, nullptr), DDERR_SURFACELOST);
  ASSERT_EQ(primary->Restore(), DD_OK);
  ASSERT_EQ(back->Restore(), DD_OK);
  // Both kinds of blit answer DD_OK without presenting, so a caller that restores and carries on
  // sees no error and no frame of filler.
  EXPECT_EQ(primary->Blt(&client, back.Get(), nullptr, BltWait, nullptr), DD_OK);
  EXPECT_EQ(primary->BltFast(0, 0, back.Get(), nullptr, BltFastNoColorKey), DD_OK);
  EXPECT_EQ(d.Screen->Presents, 1);
  EXPECT_EQ(Shown16(*d.Screen, 5, 5), 0x1234) << "the screen keeps the last real frame";

  TBltFx fx;
  fx.FillColor = 0x07E0;
  ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, BltColorFill, &fx), DD_OK);
  ASSERT_EQ(primary->Blt(&client, back.Get(), nullptr, BltWait, nullptr), DD_OK);
  EXPECT_EQ(d.Screen->Presents, 2);
  EXPECT_EQ(Filler16(*d.Screen), 0u);
  EXPECT_EQ(Shown16(*d.Screen, 5, 5), 0x07E0);
}

TEST(DeviceContext, OneContextAtATimeAndTheSurfaceIsBusyMeanwhile) {
  TDevice d = MakeDevice();
  d.DirectDraw->SetCooperativeLevel(nullptr, CoopNormal);
  TRef<TSurface> s;
  ASSERT_EQ(d.DirectDraw->CreateSurface(OffscreenDesc(32, 16, Rgb565Format), s), DD_OK);
  TDeviceContext* dc = nullptr;
  ASSERT_EQ(s->GetDC(dc), DD_OK);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->BitsPerPixel(), 16);
  EXPECT_EQ(dc->Width(), 32u);
  TDeviceContext* second = nullptr;
  // A second context gets its own error code, while a lock meanwhile answers busy. Releasing null
  // is refused and leaves the first context held, which is why its own release below still
  // succeeds.
  EXPECT_EQ(s->GetDC(second), DDERR_DCALREADYCREATED);
  TSurfaceDesc desc;
  EXPECT_EQ(s->Lock(nullptr, desc, LockWait), DDERR_SURFACEBUSY);
  EXPECT_EQ(s->ReleaseDC(nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(s->ReleaseDC(dc), DD_OK);
  EXPECT_EQ(s->ReleaseDC(dc), DDERR_NODC);
  EXPECT_EQ(s->Lock(nullptr, desc, LockWait), DD_OK);
  // A context works on the surface's own memory and not on a copy: its pixel address is the one
  // that Lock returns.
  EXPECT_EQ(static_cast<void*>(desc.Surface), dc->Pixels());
  s->Unlock(nullptr);
}

TEST(Palette, EntriesRoundTripAndOnlyEightBitSurfacesTakeOne) {
  TDevice d = MakeDevice();
  d.DirectDraw->SetCooperativeLevel(nullptr, CoopNormal);
  std::vector<TPaletteEntry> entries(256);
  for (int i = 0; i < 256; ++i)
    entries[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7, 0};
  TRef<TPalette> palette;
  EXPECT_EQ(d.DirectDraw->CreatePalette(0, entries.data(), palette), DDERR_INVALIDPARAMS);
  ASSERT_EQ(d.DirectDraw->CreatePalette(PaletteCaps8Bit, entries.data(), palette), DD_OK);
  TPaletteEntry read[4];
  ASSERT_EQ(palette->GetEntries(0, 10, 4, read), DD_OK);
  // Reading starts at entry 10, so read[2] is entry 12: red 12, green 255 - 12 = 243, blue 7.
  EXPECT_EQ(read[2], (TPaletteEntry{12, 243, 7, 0}));
  // 250 + 7 = 257 runs past the 256 entries. The array has room for four, so the range must be
  // refused before anything is copied.
  EXPECT_EQ(palette->GetEntries(0, 250, 7, read), DDERR_INVALIDPARAMS);
  const TPaletteEntry red{255, 0, 0, 0};
  ASSERT_EQ(palette->SetEntries(0, 255, 1, &red), DD_OK);
  EXPECT_EQ(palette->Entries()[255], red);

  TRef<TSurface> indexed, rgb;
  ASSERT_EQ(d.DirectDraw->CreateSurface(OffscreenDesc(8, 8, Palette8Format), indexed), DD_OK);
  ASSERT_EQ(d.DirectDraw->CreateSurface(OffscreenDesc(8, 8, Rgb565Format), rgb), DD_OK);
  EXPECT_EQ(indexed->SetPalette(palette.Get()), DD_OK);
  EXPECT_EQ(rgb->SetPalette(palette.Get()), DDERR_INVALIDPIXELFORMAT);
  // One reference is the test's and one belongs to the indexed surface. The refused call on the
  // RGB surface must not have taken another.
  EXPECT_EQ(palette->RefCount(), 2u);
}

// Reports its destruction by raising a counter that belongs to the test. The counter is held by
// reference and must outlive the object.
struct TCounted : TRefCounted {
  explicit TCounted(int& destroyed) : Destroyed(destroyed) {}
  ~TCounted() override { ++Destroyed; }
  int& Destroyed;
};

TEST(CountedReference, LastReferenceFreesTheObject) {
  int destroyed = 0;
  {
    TRef<TCounted> a(new TCounted(destroyed));
    EXPECT_EQ(a->RefCount(), 1u);
    TRef<TCounted> b = a;
    EXPECT_EQ(a->RefCount(), 2u);
    // A move hands over the reference and leaves the count alone, so it stays at 2: one for the
    // first reference and one for the new one.
    TRef<TCounted> c = std::move(b);
    EXPECT_FALSE(b);  // NOLINT(bugprone-use-after-move): a moved-from reference is empty
    EXPECT_EQ(a->RefCount(), 2u);
    a.Reset();
    EXPECT_EQ(destroyed, 0);
    // The reference to the base brings the count to 2 and clearing the other takes it back to 1.
    // The object is then held through its base alone, and leaving the block must still run the
    // derived destructor.
    TRef<TRefCounted> base = c;  // converts to a reference to the base
    c = nullptr;
    EXPECT_EQ(destroyed, 0);
    base->AddRef();
    // Release returns the count that remains: 2 after AddRef, then 1.
    EXPECT_EQ(base->Release(), 1u);
  }
  EXPECT_EQ(destroyed, 1);
  TRef<TCounted> self(new TCounted(destroyed));
  TRef<TCounted>& alias = self;
  // The count is 1 here, so an assignment that released the old object before taking the new one
  // would destroy it.
  self = alias;  // assignment to itself keeps it
  EXPECT_EQ(self->RefCount(), 1u);
}

TEST(CountedReference, SurfacesKeepTheirDeviceAndTheChainItsBackBuffer) {
  // Declared outside the block so that these two references outlive both the device holder and the
  // primary.
  TRef<TSurface> back;
  TRef<TSurface> offscreen;
  {
    TDevice d = MakeDevice();
    d.DirectDraw->SetCooperativeLevel(nullptr, CoopExclusiveFullScreen);
    d.DirectDraw->SetDisplayMode(640, 480, 16, 0, 0);
    TRef<TSurface> primary;
    ASSERT_EQ(d.DirectDraw->CreateSurface(FlipChainDesc(), primary), DD_OK);
    ASSERT_EQ(primary->GetAttachedSurface(CapsBackBuffer, back), DD_OK);
    // One reference belongs to the test and one to the primary's chain. When the primary goes at
    // the end of the block, its share goes too and the count falls to 1.
    EXPECT_EQ(back->RefCount(), 2u);
    ASSERT_EQ(d.DirectDraw->CreateSurface(OffscreenDesc(4, 4, Xrgb8888Format), offscreen), DD_OK);
  }
  // Device and primary are released by their holders; what is still referenced keeps working.
  EXPECT_EQ(back->RefCount(), 1u);
  // The formats differ, 32-bit against 16-bit, so the blit is refused for that reason and not for
  // a missing device. The blit of the back buffer onto itself then shows that its pixels are still
  // usable.
  EXPECT_EQ(offscreen->BltFast(0, 0, back.Get(), nullptr, 0), DDERR_INVALIDPIXELFORMAT);
  EXPECT_EQ(back->BltFast(0, 0, back.Get(), nullptr, 0), DD_OK);
}


// Whoever keeps pixels made from a surface trusts them while its change stamp holds: every way
// the pixels, or what copying them gives, may change renews the stamp of the surfaces it writes,
// and reading leaves it. A loss also moves the loss stamp.
TEST(ChangeStamp, RenewedByEveryWriteAndLeftByReads) {
  TDevice d = MakeDevice();
  TRef<TSurface> primary, back, other;
  MakeFlipChain(d, primary, back);
  ASSERT_EQ(d.DirectDraw->CreateSurface(OffscreenDesc(64, 64), other), DD_OK);
  // One action and whether it must renew the stamp of the back buffer and of the other surface.
  // The actions run in order on the same surfaces, so each has to leave them unlocked and restored
  // for the next.
  struct Case {
    const char* name;
    std::function<void()> act;
    bool backChanges, otherChanges;
  };
  TBltFx fx;
  fx.FillColor = 0x1234;
  const TRect part{0, 0, 16, 16};
  // Some rows are less obvious. Setting a colour key touches no pixel but changes what a copy
  // gives, so it renews the stamp. A flip gives the back buffer a different memory. A copy to x =
  // 640 lies wholly outside a surface 640 wide, writes nothing and must leave both stamps alone.
  const Case cases[] = {
      {"lock", [&] {
         TSurfaceDesc desc;
         ASSERT_EQ(back->Lock(nullptr, desc, LockWait), DD_OK);
         back->Unlock(nullptr);
       }, true, false},
      {"device context", [&] {
         TDeviceContext* dc = nullptr;
         ASSERT_EQ(back->GetDC(dc), DD_OK);
         back->ReleaseDC(dc);
       }, true, false},
      {"fill", [&] { ASSERT_EQ(back->Blt(&part, nullptr, nullptr, BltColorFill, &fx), DD_OK); }, true, false},
      {"copy onto it", [&] { ASSERT_EQ(back->BltFast(0, 0, other.Get(), &part, 0), DD_OK); }, true, false},
      {"scaled copy onto it",
       [&] {
         // The 16 x 16 part is stretched to 32 x 32, so that a scaled blit is covered as well as
         // the plain copy above.
         const TRect wide{0, 0, 32, 32};
         ASSERT_EQ(back->Blt(&wide, other.Get(), &part, BltWait, nullptr), DD_OK);
       }, true, false},
      {"colour key", [&] { ASSERT_EQ(other->SetColorKey(ColorKeySrcBlt, 0, 0), DD_OK); }, false, true},
      {"flip", [&] { ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK); }, true, false},
      {"loss and restore",
       [&] {
         d.DirectDraw->LoseAll();
         ASSERT_EQ(primary->Restore(), DD_OK);
         ASSERT_EQ(other->Restore(), DD_OK);
       }, true, true},
      {"copy from it", [&] { ASSERT_EQ(other->BltFast(0, 0, back.Get(), &part, 0), DD_OK); }, false, true},
      {"a copy clipped away", [&] { ASSERT_EQ(back->BltFast(640, 0, other.Get(), &part, 0), DD_OK); }, false, false},
      {"a read-only lock", [&] {
         TSurfaceDesc desc;
         ASSERT_EQ(back->Lock(nullptr, desc, LockWait | LockReadOnly), DD_OK);
         back->Unlock(nullptr);
       }, false, false},
      {"reading its description", [&] {
         TSurfaceDesc desc;
         ASSERT_EQ(back->GetSurfaceDesc(desc), DD_OK);
       }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stamps are read afresh before each action, so a row is judged by its own effect and not by
    // what earlier rows did.
    const std::uint64_t backBefore = back->ChangeStamp(), otherBefore = other->ChangeStamp();
    const std::uint64_t lossBefore = back->LossStamp();
    c.act();
    EXPECT_EQ(back->ChangeStamp() != backBefore, c.backChanges);
    EXPECT_EQ(other->ChangeStamp() != otherBefore, c.otherChanges);
    EXPECT_EQ(back->LossStamp() != lossBefore, std::string(c.name) == "loss and restore");
  }
  // The pixels' own stamp goes with them through a flip.
  const std::uint64_t front = primary->ContentStamp(), behind = back->ContentStamp();
  ASSERT_EQ(primary->Flip(nullptr, 0), DD_OK);
  EXPECT_EQ(primary->ContentStamp(), behind);
  EXPECT_EQ(back->ContentStamp(), front);
  // Stamps come from one clock: a surface made later never shows an earlier one's stamp.
  TRef<TSurface> later;
  ASSERT_EQ(d.DirectDraw->CreateSurface(OffscreenDesc(64, 64), later), DD_OK);
  // Being greater than both is stricter than being different: a surface that replaces an earlier
  // one can never be mistaken for it by its stamp.
  EXPECT_GT(later->ChangeStamp(), std::max(back->ChangeStamp(), other->ChangeStamp()));
}

}  // namespace
