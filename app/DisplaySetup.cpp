// The display set-up of the main window and the recovery of lost surfaces.
#include <stdexcept>

#include "app/MainUtDX.h"
#include "media/DDUtils.h"
#include "media/SurfaceRecovery.h"
#include "platform/Settings.h"
#include "platform/ShowCursor.h"
#include "platform/Texts.h"
#include "world/GameSystem.h"
#include "world/Globals.h"

namespace {
// Throws for a result other than DD_OK. Its number reaches the text only when the message ends in
// " : ", so the messages below choose by their ending.
void Check(HRESULT result, const std::string& message) {
  if (result != DD_OK) throw std::runtime_error(SetupMessage(message, result));
}

constexpr TRgb HudText{255, 255, 255};
constexpr TRgb HudBrush{90, 40, 180};
}  // namespace

// The mask matters only at 2 and 3 bytes: 2 with 0xF800 gives 2, 2 with 0x7C00 gives 3. Sizes 1
// and 4 have one code each, and 0 stands for a combination not listed.
std::uint8_t PixelFormatCode(std::uint16_t bytesPerPixel, std::uint32_t redMask) {
  switch (bytesPerPixel) {
    case 1: return 1;
    case 2: return redMask == 0xF800 ? 2 : redMask == 0x7C00 ? 3 : redMask == 0x001F ? 4 : 0;
    case 3: return redMask == 0xFF0000 ? 5 : redMask == 0x0000FF ? 6 : 0;
    case 4: return 7;
    default: return 0;
  }
}

std::string SetupMessage(const std::string& message, HRESULT result) {
  constexpr std::string_view tail = " : ";
  if (message.size() < tail.size() || message.compare(message.size() - tail.size(), tail.size(), tail) != 0)
    return message;
  // Unsigned arithmetic takes the base off a DirectDraw error: 0x887601C2 becomes 450.
  return message + std::to_string(static_cast<std::uint32_t>(result) - 0x88760000u);
}

void TBasic::DDFormShow(bool fullScreen) {
  if (!NeedSetup) return;
  // Cleared before the work, so a later show neither sets the display up nor makes the world a
  // second time.
  NeedSetup = false;
  SetUpDisplay(fullScreen);
  if (StartFullScreen) ShowCursor(false);
  StartWorld();
}

// Builds the display in order of dependence: device, surfaces, canvas, sheet, pixel format,
// pointer. SetUpDisplayAgain runs it too, after ReleaseDisplay and with the world still alive, so
// world set-up belongs in DDFormShow instead.
void TBasic::SetUpDisplay(bool fullScreen) {
  FullScreenMode = fullScreen;
  // A window's depth is the desktop's; the full-screen mode's is the game's own.
  if (fullScreen) BytesPerPixel = FullScreenDepth;

  std::unique_ptr<TPresenter> presenter = Presenters ? Presenters(Handle(), fullScreen) : nullptr;
  if (DirectDrawCreate(DirectDraw, std::move(presenter)) != DD_OK || !DirectDraw)
    throw std::runtime_error(Text("DirectDraw 객체 생성 실패"));

  if (fullScreen)
    SetUpFullScreen();
  else
    SetUpWindow();

  // Needs BackBuffer from the branch above, as the canvas refuses an empty surface. The setters
  // below only store their values, because no context is out yet.
  BackCanvas = std::make_unique<TDDCanvas>(BackBuffer);
  BackCanvas->SetFont("Arial", 10);
  BackCanvas->SetFontColor(HudText);
  BackCanvas->SetBrush(HudBrush);
  BackCanvas->Release();

  const std::string sheet = NumberedName("Vuro", 1);
  // The palette comes from the same bitmap as the sprites, so the sheet's colour indexes match the
  // screen's.
  if (BytesPerPixel == 1 && fullScreen) {
    Palette = LoadBitmapPalette(DirectDraw, sheet);
    if (!Palette || PrimarySurface->SetPalette(Palette.Get()) != DD_OK) throw std::runtime_error(Text("팔레트 로드 실패"));
  }
  SpriteSheets[1] = LoadBitmapSurface(DirectDraw, sheet, 0, 0, UseSystemMemory);
  if (!SpriteSheets[1]) throw std::runtime_error(Text("스프라이트 시트 %s 를 찾을 수 없습니다", {sheet}));
  Check(SpriteSheets[1]->SetColorKey(ColorKeySrcBlt, 0, 0), Text("투명색 지정 실패"));

  TPixelFormat format;
  Check(PrimarySurface->GetPixelFormat(format), Text("픽셀 포맷 읽기 실패"));
  // Must follow the mode's set-up, because SetUpWindow replaces BytesPerPixel with the back
  // buffer's real depth.
  PixelFormat = PixelFormatCode(BytesPerPixel, format.RBitMask);

  SetCursorNone(true);
  Pointer = std::make_unique<TPagePointer>(Handle());
  if (!fullScreen) PlaceWindow();
}

void TBasic::SetUpFullScreen() {
  // Exclusive access comes first: DirectDraw expects it before a mode change and a flip chain.
  Check(DirectDraw->SetCooperativeLevel(Handle(), CoopExclusiveFullScreen), Text("배타적 풀스크린 얻기 실패 : "));
  Check(DirectDraw->SetDisplayMode(ScreenWidth, ScreenHeight, BytesPerPixel * 8u, 0, 0), Text("640 x 480 모드 실패 : "));
  TSurfaceDesc desc;
  desc.Flags = SdCaps | SdBackBufferCount;
  desc.Caps = CapsPrimarySurface | CapsFlip | CapsComplex | (UseSystemMemory ? CapsSystemMemory : 0);
  desc.BackBufferCount = 1;
  Check(DirectDraw->CreateSurface(desc, PrimarySurface), Text("복합 화상 공간 생성 실패 : "));
  // The back buffer is part of the primary's chain, so it is fetched, not created.
  Check(PrimarySurface->GetAttachedSurface(CapsBackBuffer, BackBuffer), Text("후면 버퍼 생성 실패 : "));
}

// A window has no flip chain: frames are drawn on a separate off-screen surface and blitted to the
// primary, where the clipper tied to the window keeps them inside it.
void TBasic::SetUpWindow() {
  auto need = [](HRESULT result, const char* message) {
    if (result != DD_OK) throw std::runtime_error(message);
  };
  need(DirectDraw->SetCooperativeLevel(Handle(), CoopNormal), Text("일반 윈도우 모드 설정 실패"));
  TSurfaceDesc primary;
  primary.Flags = SdCaps;
  primary.Caps = CapsPrimarySurface;
  need(DirectDraw->CreateSurface(primary, PrimarySurface), Text("단일 화상 공간 생성 실패"));
  need(DirectDraw->CreateSurface(OffscreenDesc(ScreenWidth, ScreenHeight, nullptr, UseSystemMemory), BackBuffer),
       Text("가상 버퍼 생성 실패"));
  need(DirectDraw->CreateClipper(0, Clipper), Text("클리퍼 객체 생성 실패"));
  need(Clipper->SetHWnd(0, Handle()), Text("클리퍼 객체 결합 실패"));
  need(PrimarySurface->SetClipper(Clipper.Get()), Text("클리퍼 표면 추가 실패"));
  TDeviceContext* dc = nullptr;
  if (BackBuffer->GetDC(dc) == DD_OK && dc) {
    // A depth of 32 bits gives 4 bytes. When no context can be had, BytesPerPixel keeps its former
    // value.
    BytesPerPixel = static_cast<std::uint16_t>(dc->BitsPerPixel() / 8);
    BackBuffer->ReleaseDC(dc);
  }
}

bool TBasic::CheckResult(HRESULT result) {
  return CheckDisplayResult(result, [this] { return RestoreSurfaces(); });
}

// Restoring a DirectDraw surface brings back its memory but not its picture, hence the callback
// that loads the sheet again.
HRESULT TBasic::RestoreSurfaces() {
  return RestoreLostSurfaces({PrimarySurface.Get(), BackBuffer.Get(), SpriteSheets[1].Get(), FullScreenMode},
                             [this] { ReloadSprites(); });
}

void TBasic::ReloadSprites() {
  if (SpriteSheets[1]) ReloadBitmapSurface(SpriteSheets[1], NumberedName("Vuro", 1));
}

void TBasic::PlaceWindow() {
  SetResizable(true);
  FitToWorkArea(ScreenWidth, ScreenHeight);
}
