#pragma once
// The world on a headless display: a memory back buffer and sprite sheet in one pixel format,
// and a host whose CheckResult restores lost surfaces and retries, counting what it did.
#include "WorldFixture.h"
#include <cstring>

#include "display/DirectDraw.h"

struct TDisplayHost : TRecordingHost {
  int Restores = 0;
  bool RestoreFails = false;
  bool CheckResult(HRESULT result) override {
    if (result == DDERR_SURFACELOST) {
      ++Restores;
      if (RestoreFails) return true;
      BackBuffer->Restore();
      SpriteSheets[1]->Restore();
      return false;
    }
    return result != DDERR_WASSTILLDRAWING;
  }
};

class DisplayTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Basic = &Display;
    ASSERT_EQ(DirectDrawCreate(Device), DD_OK);
    ASSERT_EQ(Device->SetCooperativeLevel(nullptr, CoopNormal), DD_OK);
    UseFormat(Rgb565Format, 2);
  }
  void TearDown() override {
    Display.BackBuffer.Reset();
    Display.SpriteSheets[1].Reset();
    Device.Reset();
    BytesPerPixel = 2;
    WorldTest::TearDown();
  }

  TRef<TSurface> MakeSurface(const TPixelFormat& format, std::uint32_t width, std::uint32_t height) {
    TSurfaceDesc desc;
    desc.Flags = SdCaps | SdWidth | SdHeight | SdPixelFormat;
    desc.Caps = CapsOffscreenPlain | CapsSystemMemory;
    desc.Width = width;
    desc.Height = height;
    desc.PixelFormat = format;
    TRef<TSurface> surface;
    EXPECT_EQ(Device->CreateSurface(desc, surface), DD_OK);
    return surface;
  }

  // Fresh 640 x 480 back buffer and sheet; the sheet keyed on 0.
  void UseFormat(const TPixelFormat& format, std::uint16_t bytes, std::uint8_t code = 2) {
    BytesPerPixel = bytes;
    Display.PixelFormat = code;
    Display.BackBuffer = MakeSurface(format, 640, 480);
    Display.SpriteSheets[1] = MakeSurface(format, 640, 480);
    ASSERT_EQ(Display.SpriteSheets[1]->SetColorKey(ColorKeySrcBlt, 0, 0), DD_OK);
  }

  template <class F>
  void WithPixels(TSurface& surface, F f) {
    TSurfaceDesc desc;
    ASSERT_EQ(surface.Lock(nullptr, desc, LockWait), DD_OK);
    f(static_cast<std::uint8_t*>(desc.Surface), desc.Pitch);
    surface.Unlock(desc.Surface);
  }

  std::uint32_t Pixel(TSurface& surface, int x, int y) {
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
  void FillRect(TSurface& surface, const TRect& r, std::uint32_t value) {
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) SetPixel(surface, x, y, value);
  }
  TSurface& Back() { return *Display.BackBuffer; }
  TSurface& Sheet() { return *Display.SpriteSheets[1]; }

  TRef<TDirectDraw> Device;
  TDisplayHost Display;
};
