/*
 * Runs the world without a window: the host makes a memory display, fills in the display globals
 * and registers itself in Basic. RenderScene puts this together, from making the world to reading
 * the back buffer as RGBA. The globals are shared by the whole program, so a later host takes over
 * from an earlier one.
 */
#include "app/HeadlessHost.h"

#include <cstring>
#include <stdexcept>

#include "display/SurfaceLock.h"
#include "media/DDUtils.h"
#include "media/SurfaceRecovery.h"
#include "platform/KeyState.h"
#include "platform/Random.h"
#include "platform/Settings.h"
#include "world/GameFrame.h"
#include "world/GameSystem.h"
#include "world/Globals.h"

THeadlessHost::THeadlessHost(bool flipChain) {
  DirectDrawCreate(Device);
  Device->SetCooperativeLevel(nullptr, CoopExclusiveFullScreen);
  Device->SetDisplayMode(BuiltScreenWidth, BuiltScreenHeight, 16, 0, 0);
  if (flipChain) {
    TSurfaceDesc desc;
    desc.Flags = SdCaps | SdBackBufferCount;
    desc.Caps = CapsPrimarySurface | CapsFlip | CapsComplex;
    desc.BackBufferCount = 1;
    // The || stops at the first failure, so the attached surface is asked for only when the
    // primary exists.
    if (Device->CreateSurface(desc, Primary) != DD_OK || Primary->GetAttachedSurface(CapsBackBuffer, BackBuffer) != DD_OK)
      throw std::runtime_error("no flip chain");
  } else if (Device->CreateSurface(OffscreenDesc(BuiltScreenWidth, BuiltScreenHeight), BackBuffer) != DD_OK) {
    throw std::runtime_error("no back buffer");
  }
  SpriteSheets[1] = LoadBitmapSurface(Device, NumberedName("Vuro", 1), 0, 0, true);
  if (!SpriteSheets[1]) throw std::runtime_error("no sprite sheet");
  SpriteSheets[1]->SetColorKey(ColorKeySrcBlt, 0, 0);
  // The code PixelFormatCode gives for 2 bytes and red mask 0xF800, matching the 16-bit mode set
  // above.
  PixelFormat = 2;
  ScreenWidth = BuiltScreenWidth;
  ScreenHeight = BuiltScreenHeight;
  BytesPerPixel = 2;
  // Set after the steps that throw, so a failed construction leaves no pointer to a dead host.
  Basic = this;
}

THeadlessHost::~THeadlessHost() {
  // Another host may have registered since; its pointer is left alone.
  if (Basic == this) Basic = nullptr;
}

bool THeadlessHost::CheckResult(HRESULT result) {
  // Without a flip chain there is no primary: the back buffer is a plain off-screen surface.
  return CheckDisplayResult(result, [this] {
    return RestoreLostSurfaces({Primary.Get(), BackBuffer.Get(), SpriteSheets[1].Get(), Primary.Get() != nullptr},
                               [this] { ReloadBitmapSurface(SpriteSheets[1], NumberedName("Vuro", 1)); });
  });
}

void THeadlessHost::PresentFrame() {
  if (!Primary) return;
  HRESULT result;
  do {
    result = Primary->Flip(nullptr, 0);
  } while (!CheckResult(result));
}

std::vector<std::uint32_t> THeadlessHost::Pixels() {
  std::vector<std::uint32_t> rgba;
  const TSurfaceLock lock(*BackBuffer);
  // An empty result tells the caller that the lock failed.
  if (!lock.Locked()) return rgba;
  const TSurfaceDesc& desc = lock.Desc();
  rgba.reserve(static_cast<std::size_t>(desc.Width) * desc.Height);
  for (std::uint32_t y = 0; y < desc.Height; ++y)
    for (std::uint32_t x = 0; x < desc.Width; ++x) {
      std::uint16_t p;
      // Pitch is the byte length of a row and may exceed Width * 2; with a pitch of 1280, pixel
      // (3, 2) is at 2 * 1280 + 6 = 2566. Copying the bytes makes no demand on alignment.
      std::memcpy(&p, static_cast<const std::uint8_t*>(desc.Surface) + static_cast<std::ptrdiff_t>(y) * desc.Pitch + static_cast<std::ptrdiff_t>(x) * 2, 2);
      std::uint8_t r, g, b;
      UnpackColor(desc.PixelFormat, p, r, g, b);
      // Pure red becomes 0xFF0000FF; the low byte is full alpha.
      rgba.push_back((std::uint32_t{r} << 24) | (std::uint32_t{g} << 16) | (std::uint32_t{b} << 8) | 0xFF);
    }
  return rgba;
}

std::vector<std::uint32_t> RenderScene(const std::string& mapPath, int frames, bool explored) {
  // Declared first so that it registers before CreateWorld and outlives DestroyWorld.
  THeadlessHost host;
  KeyTableReset();
  RandSeed();
  CreateWorld(mapPath);
  if (explored)
    for (int y = 0; y < MapSize; ++y)
      for (int x = 0; x < MapSize; ++x) GameSystem->Map->SetCell(Explored, x, y, 1);
  // Persons light the map at the end of a frame; the scene drawn next shows it.
  for (int i = 0; i < frames; ++i) WorldStep();
  GameSystem->DrawScene();
  std::vector<std::uint32_t> pixels = host.Pixels();
  DestroyWorld();
  return pixels;
}
