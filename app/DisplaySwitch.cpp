// Alt+Enter and a change of the screen: the display set up anew, or fitted afresh, while the
// world goes on as it stood.
#include "app/MainUtDX.h"
#include "world/GameSystem.h"
#include "world/Globals.h"
#include "world/KeptScene.h"

void TBasic::SwitchDisplay(bool fullScreen) {
  if (!DirectDraw || NeedSetup || fullScreen == FullScreenMode) return;
  SetUpDisplayAgain(fullScreen);
  if (OnFullScreenChosen) OnFullScreenChosen(fullScreen);
}

void TBasic::SetUpDisplayAgain(bool fullScreen) {
  const bool hooks = FrameHooksOn;
  SetFrameHooks(false);
  // The old device, its presenter among it, must be gone before the new one takes the window:
  // leaving full screen happens as the presenter goes.
  Palette.Reset();
  Clipper.Reset();
  ReleaseDisplay();
  SetBorderStyle(fullScreen ? TBorderStyle::None : TBorderStyle::Single);
  SetResizable(!fullScreen);
  if (!fullScreen) SetBounds(0, 0, ScreenWidth, ScreenHeight);
  SetUpDisplay(fullScreen);
  // Going full screen, the window manager may hand the focus elsewhere for a moment: a full-screen
  // game runs no frames without it.
  BringToFront();
  // The kept scene was made on the old back buffer, maybe in another format: drawn afresh.
  if (GameSystem && GameSystem->Kept) GameSystem->Kept->Forget();
  SetFrameHooks(hooks);
}

void TBasic::FormScreenChanged() {
  if (!DirectDraw || NeedSetup || !PrimarySurface) return;
  // A window's surfaces are in the desktop's format, which a change of depth leaves behind; the
  // full-screen mode is the game's own and only its presentation changes.
  TPixelFormat format;
  if (!FullScreenMode && PrimarySurface->GetPixelFormat(format) == DD_OK &&
      !(format == DirectDraw->Presenter().DesktopFormat())) {
    SetUpDisplayAgain(false);
    return;
  }
  if (!FullScreenMode && HandleAllocated()) KeepOnWorkArea(ScreenWidth, ScreenHeight);
  DirectDraw->Presenter().ScreenChanged();
  if (GameSystem && GameSystem->Kept) GameSystem->Kept->Forget();
}
