// Alt+Enter: the display set up anew in the other mode while the world goes on as it stood.
#include "app/MainUtDX.h"
#include "world/GameSystem.h"
#include "world/Globals.h"
#include "world/KeptScene.h"

void TBasic::SwitchDisplay(bool fullScreen) {
  if (!DirectDraw || NeedSetup || fullScreen == FullScreenMode) return;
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
  if (OnFullScreenChosen) OnFullScreenChosen(fullScreen);
}
