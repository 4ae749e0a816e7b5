/*
 * Checks the surfaces' copy, scale, fill and colour key operations pixel by pixel against expected
 * values worked out in plain loops. Each test fills small surfaces with patterns that tell where a
 * pixel came from, runs BltFast or Blt, then reads the pixels back through Lock. The device draws
 * to a presenter in memory, so the last test can also inspect the frame that would reach a window.
 * Color keys belong to the source surface and clippers to the destination, so both are set before
 * the copy that depends on them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "display/DirectDraw.h"
#include "display/MemoryPresenter.h"

namespace {

// A surface plus direct access to its pixels, for comparing against a simple reference model.
struct TPixels {
  TRef<TSurface> Surface;
  int Width = 0, Height = 0, Bytes = 0;

  // The pitch is in bytes and may exceed Width * Bytes, so rows are stepped by it alone. With 2
  // bytes a pixel and a pitch of 16, pixel (3, 2) lies at 2 * 16 + 3 * 2 = 38.
  std::ptrdiff_t Offset(int x, int y, std::int32_t pitch) const {
    return std::ptrdiff_t{y} * pitch + std::ptrdiff_t{x} * Bytes;
  }
  // Copies just the pixel's own bytes into a zeroed value, so on a little-endian machine the
  // unused high bytes read as 0 and formats of different sizes compare alike. It locks and unlocks
  // for each pixel, so no other lock may be held around it.
  std::uint32_t Get(int x, int y) const {
    TSurfaceDesc desc;
    EXPECT_EQ(Surface->Lock(nullptr, desc, LockWait), DD_OK);
    std::uint32_t v = 0;
    std::memcpy(&v, static_cast<std::uint8_t*>(desc.Surface) + Offset(x, y, desc.Pitch), static_cast<std::size_t>(Bytes));
    Surface->Unlock(desc.Surface);
    return v;
  }
  // Calls value once per pixel, row by row from the left. Tests that record their random pixels in
  // a vector from inside the callback rely on this order to find pixel (x, y) at y * Width + x.
  void Fill(const std::function<std::uint32_t(int, int)>& value) {
    TSurfaceDesc desc;
    ASSERT_EQ(Surface->Lock(nullptr, desc, LockWait), DD_OK);
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) {
        const std::uint32_t v = value(x, y);
        std::memcpy(static_cast<std::uint8_t*>(desc.Surface) + Offset(x, y, desc.Pitch), &v,
                    static_cast<std::size_t>(Bytes));
      }
    Surface->Unlock(desc.Surface);
  }
  // Uses the same row order as Fill, so the result can be compared with a literal list or indexed
  // by y * Width + x.
  std::vector<std::uint32_t> All() const {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) out.push_back(Get(x, y));
    return out;
  }
};

class Blits : public testing::Test {
protected:
  void SetUp() override {
    auto screen = std::make_unique<TMemoryPresenter>(Xrgb8888Format, 1024, 768);
    // The plain pointer must be taken before the move, which empties the unique_ptr. It owns
    // nothing and only lets tests set the client area and read what was presented.
    Screen = screen.get();
    ASSERT_EQ(DirectDrawCreate(Device, std::move(screen)), DD_OK);
    ASSERT_EQ(Device->SetCooperativeLevel(nullptr, CoopNormal), DD_OK);
  }
  // A failed creation is recorded but does not stop the test, because a function that returns a
  // value cannot use ASSERT_EQ.
  TPixels Make(int width, int height, const TPixelFormat& format = Rgb565Format) {
    TPixels p;
    EXPECT_EQ(Device->CreateSurface(
                  OffscreenDesc(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), &format), p.Surface),
              DD_OK);
    p.Width = width;
    p.Height = height;
    p.Bytes = BytesPerPixelOf(format);
    return p;
  }
  TRef<TDirectDraw> Device;
  TMemoryPresenter* Screen = nullptr;
};

struct TKeyedCase {
  TPixelFormat Format;
  std::uint32_t Key;
  std::uint32_t Opaque;  // any value other than the key
};

TEST_F(Blits, KeyedBltFastSkipsKeyPixelsInEveryFormatAndWidth) {
  const TKeyedCase cases[] = {{Palette8Format, 0, 0x7F},      {Palette8Format, 0x80, 0x81},
                              {Rgb565Format, 0, 0xFFFF},      {Rgb565Format, 0xF81F, 0x0001},
                              {Rgb555Format, 0, 0x7FFF},      {Rgb888Format, 0, 0x010000},
                              {Xrgb8888Format, 0, 0x00FF0000}, {Xrgb8888Format, 0x00123456, 0x00123457}};
  // The fixed seed gives the same pixels on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (const TKeyedCase& c : cases) {
    // Widths around the 8-byte word size catch the word loop and its tail.
    for (int width : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 60}) {
      SCOPED_TRACE(testing::Message() << "bits " << c.Format.RGBBitCount << " key " << c.Key << " width " << width);
      // The destination is 4 wider and 2 taller than the source. Copied to (2, 1), the source
      // leaves a border of two columns and one row on each side, where a write outside the
      // rectangle shows.
      TPixels source = Make(width, 3, c.Format), dest = Make(width + 4, 5, c.Format);
      std::vector<std::uint32_t> pattern;
      source.Fill([&](int, int) {
        // Runs and single pixels of both kinds, plus values that differ from the key in one bit.
        const unsigned r = random() % 4;
        // About half the pixels are the key, a quarter Opaque and a quarter the key with its
        // lowest bit flipped: key 0x80 gives 0x81, which must be drawn.
        const std::uint32_t v = r == 0 ? c.Opaque : r == 1 ? c.Key ^ 1 : c.Key;
        pattern.push_back(v);
        return v;
      });
      // The largest value is 0x20 + 63 + 4 = 99, so the background also fits an 8-bit pixel
      // unchanged.
      dest.Fill([](int x, int y) { return static_cast<std::uint32_t>(0x20 + x + y); });
      const std::vector<std::uint32_t> before = dest.All();
      ASSERT_EQ(source.Surface->SetColorKey(ColorKeySrcBlt, c.Key, c.Key), DD_OK);
      ASSERT_EQ(dest.Surface->BltFast(2, 1, source.Surface.Get(), nullptr, BltFastSrcColorKey), DD_OK);
      for (int y = 0; y < dest.Height; ++y)
        for (int x = 0; x < dest.Width; ++x) {
          std::uint32_t expected = before[static_cast<std::size_t>(y) * static_cast<std::size_t>(dest.Width) + static_cast<std::size_t>(x)];
          if (x >= 2 && x < 2 + width && y >= 1 && y < 4) {
            // Destination (2, 1) is source (0, 0), hence the subtracted offsets. A key pixel
            // leaves the background value in place.
            const std::uint32_t s = pattern[static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x - 2)];
            if (s != c.Key) expected = s;
          }
          ASSERT_EQ(dest.Get(x, y), expected) << "at " << x << "," << y;
        }
    }
  }
}

// A 32-bit sheet's unused byte belongs to no colour: black with anything there is still the key,
// in the vector loops (4 and 8 pixels a step) and in their scalar tails alike.
TEST_F(Blits, TheUnusedByteOfA32BitSheetNeverMakesTheKeyColourDraw) {
  const std::uint32_t unused[] = {0x01000000, 0x80000000, 0xFF000000};
  std::mt19937 random(11);
  for (int width : {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 67}) {
    SCOPED_TRACE(testing::Message() << "width " << width);
    TPixels source = Make(width, 2, Xrgb8888Format), dest = Make(width, 2, Xrgb8888Format);
    std::vector<std::uint32_t> pattern;
    source.Fill([&](int, int) {
      const std::uint32_t high = unused[random() % 3];
      // Both kinds of pixel carry a nonzero top byte, so none equals the key 0 as a whole 32-bit
      // value. A test on all 32 bits would draw 0x80000000, which has to be skipped.
      const std::uint32_t v = random() % 3 == 0 ? high | 0x00204060 : high;
      pattern.push_back(v);
      return v;
    });
    dest.Fill([](int x, int) { return static_cast<std::uint32_t>(0x00101010 + x); });
    ASSERT_EQ(source.Surface->SetColorKey(ColorKeySrcBlt, 0, 0), DD_OK);
    ASSERT_EQ(dest.Surface->BltFast(0, 0, source.Surface.Get(), nullptr, BltFastSrcColorKey), DD_OK);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < width; ++x) {
        const std::uint32_t s = pattern[static_cast<std::size_t>(y * width + x)];
        // Only the low 24 bits decide whether a pixel is skipped, but a drawn pixel is expected
        // with its top byte as it was in the source.
        const std::uint32_t expected = (s & 0x00FFFFFF) == 0 ? 0x00101010 + static_cast<std::uint32_t>(x) : s;
        ASSERT_EQ(dest.Get(x, y), expected) << "at " << x << "," << y;
      }
  }
}

TEST_F(Blits, WithoutTheKeyFlagOrWithoutAKeyEverythingIsCopied) {
  TPixels source = Make(6, 2), dest = Make(6, 2);
  source.Fill([](int x, int) { return x % 2 == 0 ? 0u : 0x1234u; });
  dest.Fill([](int, int) { return 0x5555u; });
  ASSERT_EQ(dest.Surface->BltFast(0, 0, source.Surface.Get(), nullptr, BltFastSrcColorKey), DD_OK);
  EXPECT_EQ(dest.Get(0, 0), 0u) << "the source has no key yet";
  // Filled again so that zeros left by the first copy cannot satisfy the checks of the second.
  dest.Fill([](int, int) { return 0x5555u; });
  source.Surface->SetColorKey(ColorKeySrcBlt, 0, 0);
  ASSERT_EQ(dest.Surface->BltFast(0, 0, source.Surface.Get(), nullptr, BltFastNoColorKey | BltFastWait), DD_OK);
  EXPECT_EQ(dest.Get(0, 1), 0u);
  EXPECT_EQ(dest.Get(1, 1), 0x1234u);
}

TEST_F(Blits, ColourKeyRangeSkipsEveryValueInIt) {
  TPixels source = Make(8, 1), dest = Make(8, 1);
  source.Fill([](int x, int) { return static_cast<std::uint32_t>(x); });
  dest.Fill([](int, int) { return 0xAAAAu; });
  // Both ends of the range belong to the key: of the values 0 to 7, those from 2 to 5 are skipped
  // and 1 and 6 are drawn.
  ASSERT_EQ(source.Surface->SetColorKey(ColorKeySrcBlt | ColorKeyColorSpace, 2, 5), DD_OK);
  ASSERT_EQ(dest.Surface->BltFast(0, 0, source.Surface.Get(), nullptr, BltFastSrcColorKey), DD_OK);
  const std::vector<std::uint32_t> expected = {0, 1, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 6, 7};
  EXPECT_EQ(dest.All(), expected);
  EXPECT_EQ(source.Surface->SetColorKey(0x2, 0, 0), DDERR_UNSUPPORTED);
}

TEST_F(Blits, BltFastClipsToTheDestinationAndRefusesBadSourceRectangles) {
  TPixels source = Make(10, 10), dest = Make(20, 12);
  source.Fill([](int x, int y) { return static_cast<std::uint32_t>(0x100 + y * 10 + x); });
  // From is half open, with Right and Bottom just outside. A position off the destination is still
  // a success that draws what remains, perhaps nothing, while a bad source rectangle is an error
  // and must leave the destination untouched.
  struct TCase {
    const char* Name;
    std::int32_t X, Y;
    TRect From;
    HRESULT Result;
  } cases[] = {
      {"inside", 3, 1, {0, 0, 10, 10}, DD_OK},
      {"left and top cut", -4, -3, {0, 0, 10, 10}, DD_OK},
      {"right and bottom cut", 15, 8, {0, 0, 10, 10}, DD_OK},
      {"part of the source", 0, 0, {2, 3, 5, 9}, DD_OK},
      {"entirely off to the right", 20, 0, {0, 0, 10, 10}, DD_OK},
      {"entirely off above", 0, -10, {0, 0, 10, 10}, DD_OK},
      {"extreme position", INT_MAX, INT_MIN, {0, 0, 10, 10}, DD_OK},
      {"extreme negative", INT_MIN, INT_MIN, {0, 0, 10, 10}, DD_OK},
      {"source beyond its surface", 0, 0, {5, 0, 11, 10}, DDERR_INVALIDRECT},
      {"source left of its surface", 0, 0, {-1, 0, 4, 10}, DDERR_INVALIDRECT},
      {"inverted source", 0, 0, {6, 0, 4, 10}, DDERR_INVALIDRECT},
      {"empty source", 0, 0, {4, 4, 4, 8}, DDERR_INVALIDRECT},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    dest.Fill([](int, int) { return 0x1u; });
    ASSERT_EQ(dest.Surface->BltFast(c.X, c.Y, source.Surface.Get(), &c.From, 0), c.Result);
    for (int y = 0; y < dest.Height; ++y)
      for (int x = 0; x < dest.Width; ++x) {
        // Maps a destination pixel back to its source. With the position at (-4, -3), destination
        // (0, 0) reads source (4, 3), value 0x100 + 34 = 0x122. The sum is done in 64 bits because
        // x - INT_MIN does not fit in an int.
        const std::int64_t sx = std::int64_t{x} - c.X + c.From.Left, sy = std::int64_t{y} - c.Y + c.From.Top;
        const bool covered = c.Result == DD_OK && sx >= c.From.Left && sx < c.From.Right && sy >= c.From.Top &&
                             sy < c.From.Bottom;
        const std::uint32_t expected = covered ? static_cast<std::uint32_t>(0x100 + sy * 10 + sx) : 1u;
        ASSERT_EQ(dest.Get(x, y), expected) << x << "," << y;
      }
  }
  EXPECT_EQ(dest.Surface->BltFast(0, 0, nullptr, nullptr, 0), DDERR_INVALIDPARAMS);
  TPixels other = Make(4, 4, Xrgb8888Format);
  EXPECT_EQ(dest.Surface->BltFast(0, 0, other.Surface.Get(), nullptr, 0), DDERR_INVALIDPIXELFORMAT);
}

TEST_F(Blits, OverlappingCopiesWithinOneSurfaceReadTheOriginalPixels) {
  for (bool keyed : {false, true}) {
    // Source and target squares overlap for every shift, and the two signs need opposite copy
    // orders: moving down and right from the top left would overwrite pixels that are still to be
    // read.
    for (std::int32_t shift : {-3, -1, 1, 3}) {
      SCOPED_TRACE(testing::Message() << "keyed " << keyed << " shift " << shift);
      TPixels s = Make(12, 12);
      // Values start at 1, so no pixel matches the key 0 and the keyed copy must move the whole
      // square too.
      s.Fill([](int x, int y) { return static_cast<std::uint32_t>(1 + y * 12 + x); });
      if (keyed) s.Surface->SetColorKey(ColorKeySrcBlt, 0, 0);
      const std::vector<std::uint32_t> before = s.All();
      const TRect from{4, 4, 8, 8};
      ASSERT_EQ(s.Surface->BltFast(4 + shift, 4 + shift, s.Surface.Get(), &from, keyed ? BltFastSrcColorKey : 0), DD_OK);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
          ASSERT_EQ(s.Get(4 + shift + x, 4 + shift + y), before[static_cast<std::size_t>((4 + y) * 12 + 4 + x)]);
    }
  }
}

TEST_F(Blits, BltCopiesScalesAndFills) {
  TPixels source = Make(4, 2), dest = Make(8, 6);
  // The value names its source: 0x10 to 0x13 in the first row, 0x20 to 0x23 in the second.
  source.Fill([](int x, int y) { return static_cast<std::uint32_t>(0x10 * (y + 1) + x); });
  dest.Fill([](int, int) { return 0x7u; });

  // Same size: a plain copy at the destination rectangle.
  const TRect at{1, 1, 5, 3};
  ASSERT_EQ(dest.Surface->Blt(&at, source.Surface.Get(), nullptr, BltWait, nullptr), DD_OK);
  EXPECT_EQ(dest.Get(1, 1), 0x10u);
  EXPECT_EQ(dest.Get(4, 2), 0x23u);
  EXPECT_EQ(dest.Get(0, 0), 0x7u);
  EXPECT_EQ(dest.Get(5, 1), 0x7u);

  // Twice the size: every source pixel becomes a 2 x 2 block.
  ASSERT_EQ(dest.Surface->Blt(nullptr, source.Surface.Get(), nullptr, BltWait, nullptr), DD_OK);
  // Eight columns over four and six rows over two make each source pixel 2 wide and 3 high.
  // Destination (5, 4) reads source (2, 1), which is 0x22.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(dest.Get(x, y), static_cast<std::uint32_t>(0x10 * (y / 3 + 1) + x / 2));

  // Shrinking picks the pixel under each destination pixel's centre.
  TPixels small = Make(2, 1);
  // Each destination pixel spans 2 x 2 source pixels. The centre of the first is at (1, 1), value
  // 0x21, and that of the second at (3, 1), value 0x23.
  ASSERT_EQ(small.Surface->Blt(nullptr, source.Surface.Get(), nullptr, BltWait, nullptr), DD_OK);
  EXPECT_EQ(small.Get(0, 0), 0x21u);
  EXPECT_EQ(small.Get(1, 0), 0x23u);

  TBltFx fx;
  fx.FillColor = 0xF800;
  const TRect part{6, 4, 8, 6};
  ASSERT_EQ(dest.Surface->Blt(&part, nullptr, nullptr, BltColorFill, &fx), DD_OK);
  EXPECT_EQ(dest.Get(6, 4), 0xF800u);
  EXPECT_EQ(dest.Get(7, 5), 0xF800u);
  // Column 5 lies just left of the filled rectangle and must keep its earlier value.
  EXPECT_NE(dest.Get(5, 5), 0xF800u);
  fx.FillColor = 0;
  ASSERT_EQ(dest.Surface->Blt(nullptr, nullptr, nullptr, BltColorFill | BltWait, &fx), DD_OK);
  EXPECT_EQ(dest.All(), std::vector<std::uint32_t>(48, 0u));
  EXPECT_EQ(dest.Surface->Blt(nullptr, nullptr, nullptr, BltColorFill, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(Blits, FillsInEveryPixelSize) {
  const TPixelFormat formats[] = {Palette8Format, Rgb565Format, Rgb888Format, Xrgb8888Format};
  for (const TPixelFormat& f : formats) {
    TPixels s = Make(5, 3, f);
    TBltFx fx;
    // Get returns only the bytes a pixel has, so the colour is cut to that size before comparing:
    // 8 bits leave 0xEF. The shift is done in 64 bits because shifting a 32-bit 1 by 32 is
    // undefined.
    fx.FillColor = 0x00ABCDEF & static_cast<std::uint32_t>((std::uint64_t{1} << f.RGBBitCount) - 1);
    ASSERT_EQ(s.Surface->Blt(nullptr, nullptr, nullptr, BltColorFill, &fx), DD_OK);
    EXPECT_EQ(s.All(), std::vector<std::uint32_t>(15, fx.FillColor)) << f.RGBBitCount;
  }
}

TEST_F(Blits, BltDestinationOutsideIsRefusedWithoutClipperAndClippedWithOne) {
  TPixels source = Make(4, 4), dest = Make(6, 6);
  source.Fill([](int x, int y) { return static_cast<std::uint32_t>(0x40 + y * 4 + x); });
  dest.Fill([](int, int) { return 0u; });
  const TRect over{4, 4, 8, 8};
  // These refusals are checked before a clipper is attached, since the same rectangle is accepted
  // afterwards.
  EXPECT_EQ(dest.Surface->Blt(&over, source.Surface.Get(), nullptr, BltWait, nullptr), DDERR_INVALIDRECT);
  const TRect inverted{3, 3, 1, 5};
  EXPECT_EQ(dest.Surface->Blt(&inverted, source.Surface.Get(), nullptr, BltWait, nullptr), DDERR_INVALIDRECT);
  const TRect badSource{0, 0, 5, 4};
  EXPECT_EQ(dest.Surface->Blt(nullptr, source.Surface.Get(), &badSource, BltWait, nullptr), DDERR_INVALIDRECT);
  EXPECT_EQ(dest.Surface->Blt(nullptr, nullptr, nullptr, BltWait, nullptr), DDERR_INVALIDPARAMS);

  TRef<TClipper> clipper;
  ASSERT_EQ(Device->CreateClipper(0, clipper), DD_OK);
  ASSERT_EQ(dest.Surface->SetClipper(clipper.Get()), DD_OK);
  ASSERT_EQ(dest.Surface->Blt(&over, source.Surface.Get(), nullptr, BltWait, nullptr), DD_OK);
  // Clipping cuts the picture rather than squeezing it: the 2 x 2 pixels still inside show source
  // (0, 0) to (1, 1), so (5, 5) holds 0x40 + 4 + 1 = 0x45.
  EXPECT_EQ(dest.Get(4, 4), 0x40u);
  EXPECT_EQ(dest.Get(5, 5), 0x45u);
  EXPECT_EQ(dest.Get(3, 3), 0u);
  // Wholly outside and at the lowest coordinates an int can hold, yet still a 4 x 4 rectangle.
  // With a clipper this succeeds.
  const TRect far{INT_MIN, INT_MIN, INT_MIN + 4, INT_MIN + 4};
  EXPECT_EQ(dest.Surface->Blt(&far, source.Surface.Get(), nullptr, BltWait, nullptr), DD_OK);
}

TEST_F(Blits, BltKeySrcHonoursTheKeyWhenCopyingAndScaling) {
  TPixels source = Make(2, 1), dest = Make(4, 1);
  source.Fill([](int x, int) { return x == 0 ? 0u : 0x3333u; });
  source.Surface->SetColorKey(ColorKeySrcBlt, 0, 0);
  dest.Fill([](int, int) { return 0x9u; });
  ASSERT_EQ(dest.Surface->Blt(nullptr, source.Surface.Get(), nullptr, BltKeySrc, nullptr), DD_OK);
  // The source is stretched to twice its width, so its key pixel covers two destination pixels,
  // both of which keep the background.
  EXPECT_EQ(dest.All(), (std::vector<std::uint32_t>{0x9, 0x9, 0x3333, 0x3333}));
}

TEST_F(Blits, WindowPrimaryTakesScreenCoordinatesAndShowsTheClientArea) {
  // The client area is 640 x 480 with its corner at screen position (200, 100), the size of the
  // back buffer made below, so the first Blt does not scale.
  Screen->SetClientArea(TRect{200, 100, 840, 580});
  TRef<TSurface> primary;
  TSurfaceDesc desc;
  desc.Flags = SdCaps;
  desc.Caps = CapsPrimarySurface;
  ASSERT_EQ(Device->CreateSurface(desc, primary), DD_OK);
  TRef<TClipper> clipper;
  Device->CreateClipper(0, clipper);
  // A made-up handle that is not null; this test creates no window.
  ASSERT_EQ(clipper->SetHWnd(0, reinterpret_cast<TWindowHandle>(0x1)), DD_OK);
  ASSERT_EQ(primary->SetClipper(clipper.Get()), DD_OK);
  TPixels back = Make(640, 480, Xrgb8888Format);
  back.Fill([](int x, int y) { return static_cast<std::uint32_t>((x << 8) | y); });

  Device->WaitForVerticalBlank(WaitVbBlockBegin);
  EXPECT_EQ(Screen->VerticalBlanks, 1);
  const TRect client{200, 100, 840, 580};
  // The rectangle is in screen coordinates but the presented frame starts at the client area, so
  // screen (200, 100) becomes frame pixel (0, 0).
  ASSERT_EQ(primary->Blt(&client, back.Surface.Get(), nullptr, BltWait, nullptr), DD_OK);
  ASSERT_EQ(Screen->Presents, 1);
  ASSERT_EQ(Screen->FrameWidth, 640u);
  ASSERT_EQ(Screen->FrameHeight, 480u);
  std::uint32_t shown;
  // Reads the last pixel of the frame, at 4 bytes each, to show that the copy reached the far
  // corner.
  std::memcpy(&shown, Screen->Frame.data() + std::size_t{479 * 640 + 639} * 4, 4);
  EXPECT_EQ(shown, static_cast<std::uint32_t>((639 << 8) | 479));

  // The window moved: the same rectangle now lands partly outside and is clipped.
  Screen->SetClientArea(TRect{300, 100, 940, 580});
  ASSERT_EQ(primary->Blt(&client, back.Surface.Get(), nullptr, BltWait, nullptr), DD_OK);
  std::memcpy(&shown, Screen->Frame.data() + 0, 4);
  // The client area now starts 100 pixels further right than the rectangle, so the first 100
  // columns are cut and frame pixel (0, 0) shows back buffer pixel (100, 0).
  EXPECT_EQ(shown, static_cast<std::uint32_t>((100 << 8) | 0));
}

}  // namespace
