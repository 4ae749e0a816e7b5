/*
 * DisplayTest builds the device, then the surfaces, and gives tests access to raw pixels through
 * WithPixels, which brackets each access with Lock and Unlock. SolidSheetTest paints known colours
 * into the sheet and registers the matching rectangles with GameSystem, so a test can tell what
 * was drawn by reading or counting back-buffer pixels. Pixel sizes follow BytesPerPixel in the
 * general helpers, while the solid-sheet helpers work on 16-bit pixels.
 */
#pragma once
// The world on a headless display: a memory back buffer and sprite sheet in one pixel format,
// and a host that counts its restores and can be made to fail them.
#include "WorldFixture.h"
#include <cstring>

#include "display/DirectDraw.h"

struct TDisplayHost : TRecordingHost {
  int Restores = 0;
  bool RestoreFails = false;
  // A forced failure is counted too, but does not reach the base host.
  HRESULT RestoreSurfaces() override {
    ++Restores;
    return RestoreFails ? DDERR_GENERIC : TRecordingHost::RestoreSurfaces();
  }
};

class DisplayTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Basic = &Display;
    // The device must exist before UseFormat, which creates both surfaces from it.
    ASSERT_EQ(DirectDrawCreate(Device), DD_OK);
    ASSERT_EQ(Device->SetCooperativeLevel(nullptr, CoopNormal), DD_OK);
    UseFormat(Rgb565Format, 2);
  }
  // Undoes SetUp in reverse: the surfaces are released before the device that made them, and the
  // base fixture goes last. BytesPerPixel returns to 2 in case a test chose another format.
  void TearDown() override {
    Display.BackBuffer.Reset();
    Display.SpriteSheets[1].Reset();
    Device.Reset();
    BytesPerPixel = 2;
    WorldTest::TearDown();
  }

  TRef<TSurface> MakeSurface(const TPixelFormat& format, std::uint32_t width, std::uint32_t height) {
    TRef<TSurface> surface;
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
    EXPECT_EQ(Device->CreateSurface(OffscreenDesc(width, height, &format), surface), DD_OK);
    return surface;
  }

  // Fresh 640 x 480 back buffer and sheet; the sheet keyed on 0.
  void UseFormat(const TPixelFormat& format, std::uint16_t bytes, std::uint8_t code = 2) {
    // Pixel and SetPixel take their byte count from this, so it must match the format. Calling
    // this again replaces both surfaces, and anything painted on the old ones is gone.
    BytesPerPixel = bytes;
    Display.PixelFormat = code;
    Display.BackBuffer = MakeSurface(format, 640, 480);
    Display.SpriteSheets[1] = MakeSurface(format, 640, 480);
    ASSERT_EQ(Display.SpriteSheets[1]->SetColorKey(ColorKeySrcBlt, 0, 0), DD_OK);
  }

  // Calls f with the first pixel's address and the pitch in bytes. If the lock fails, the test is
  // marked failed and f does not run. The pointer is valid only inside f.
  template <class F>
  void WithPixels(TSurface& surface, F f) {
    TSurfaceDesc desc;
    ASSERT_EQ(surface.Lock(nullptr, desc, LockWait), DD_OK);
    f(static_cast<std::uint8_t*>(desc.Surface), desc.Pitch);
    surface.Unlock(desc.Surface);
  }

  std::uint32_t Pixel(TSurface& surface, int x, int y) {
    // Starts at zero because the copy fills only BytesPerPixel bytes; the rest must not hold
    // garbage.
    std::uint32_t value = 0;
    WithPixels(surface, [&](std::uint8_t* p, std::int32_t pitch) {
      std::memcpy(&value, p + static_cast<std::ptrdiff_t>(y) * pitch + x * BytesPerPixel, BytesPerPixel);
    });
    return value;
  }
  void SetPixel(TSurface& surface, int x, int y, std::uint32_t value) {
    WithPixels(surface, [&](std::uint8_t* p, std::int32_t pitch) {
      std::memcpy(p + static_cast<std::ptrdiff_t>(y) * pitch + x * BytesPerPixel, &value, BytesPerPixel);
    });
  }
  // Right and Bottom are exclusive. Each pixel takes its own lock, so this suits small areas;
  // Paint does a whole rectangle under one.
  void FillRect(TSurface& surface, const TRect& r, std::uint32_t value) {
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) SetPixel(surface, x, y, value);
  }
  TSurface& Back() { return *Display.BackBuffer; }
  TSurface& Sheet() { return *Display.SpriteSheets[1]; }

  TRef<TDirectDraw> Device;
  TDisplayHost Display;
};

// A sheet of solid pictures: each tile in its own colour, every person frame in FrameColour,
// the ring, pointer and diamonds in theirs. Colours are 5-6-5.
inline std::uint32_t TileColour(int tile) { return static_cast<std::uint32_t>(((tile + 1) << 11) | (0x10 << 5) | 0x08); }
constexpr std::uint32_t FrameColour = 0x001F;
constexpr std::uint32_t RingColour = 0x07E0;
constexpr std::uint32_t PointerColour = 0xFFFF;
constexpr std::uint32_t RedColour = 0xF800;
constexpr std::uint32_t YellowColour = 0xFFE0;

class SolidSheetTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 4; ++j) {
        // Tiles are 60 x 45, four to a row, starting two pixels down. For i = 1, j = 2 this is
        // {120, 47, 180, 92}, tile 6.
        const TRect r{60 * j, 45 * i + 2, 60 * j + 60, 45 * i + 47};
        GameSystem->Tiles[i * 4 + j] = std::make_unique<TTile>(1, r);
        Paint(r, TileColour(i * 4 + j));
      }
    for (int d = 0; d < 4; ++d)
      for (int f = 0; f < 3; ++f) {
        // Frames are 54 x 70 but step by 55 and 71, leaving a one-pixel gap. For d = 1, f = 2 this
        // is {361, 72, 415, 142}, frame 5.
        const TRect r{251 + 55 * f, 1 + 71 * d, 305 + 55 * f, 71 + 71 * d};
        GameSystem->FrameRects[d * 3 + f] = r;
        Paint(r, FrameColour);
      }
    Paint({416, 0, 453, 15}, RingColour);
    Paint({417, 16, 453, 34}, PointerColour);
    Paint({453, 16, 517, 39}, RedColour);
    Paint({517, 16, 581, 39}, YellowColour);
  }

  // Writes two bytes per pixel whatever BytesPerPixel says, so the sheet must be in a 16-bit
  // format.
  void Paint(const TRect& r, std::uint32_t colour) {
    WithPixels(Sheet(), [&](std::uint8_t* p, std::int32_t pitch) {
      for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
          const auto v = static_cast<std::uint16_t>(colour);
          std::memcpy(p + static_cast<std::ptrdiff_t>(y) * pitch + x * 2, &v, 2);
        }
    });
  }

  // How many back-buffer pixels hold the colour.
  int Count(std::uint32_t colour) {
    // The scan covers exactly the 640 x 480 that UseFormat creates.
    int n = 0;
    WithPixels(Back(), [&](std::uint8_t* p, std::int32_t pitch) {
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
          std::uint16_t v;
          std::memcpy(&v, p + static_cast<std::ptrdiff_t>(y) * pitch + x * 2, 2);
          n += v == colour;
        }
    });
    return n;
  }

  // Sets both layers of the cell: its light level and its explored mark.
  void Lit(int x, int y, std::uint8_t light = 2) {
    Map().SetCell(Light, x, y, light);
    Map().SetCell(Explored, x, y, 1);
  }

  // The mask clears the top bit of each 5-6-5 channel, where the shift has moved the neighbouring
  // channel's lowest bit. 0xFFFF gives 0x7BEF.
  static std::uint32_t Half(std::uint32_t c) { return (c >> 1) & 0x7BEF; }
  // A half plus a quarter, each rounded down per channel: 0xFFFF gives 0x7BEF + 0x39E7 = 0xB5D6.
  // Rounding before adding can give less than an exact three quarters.
  static std::uint32_t ThreeQuarter(std::uint32_t c) { return ((c >> 1) & 0x7BEF) + ((c >> 2) & 0x39E7); }
};
