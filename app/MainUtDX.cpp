/*
 * Carries the main window from creation to destruction. FormCreate prepares sound, music and the
 * application callbacks, the first FormShow sets up the display and the world, and FormDestroy
 * takes them down, with frames stopped first and sound last. The window registers itself in the
 * global Basic, and footsteps pass through SoundPort to the wave player.
 */
#include "app/MainUtDX.h"

#include "display/SdlPresenter.h"
#include "platform/Application.h"
#include "platform/DataFile.h"
#include "platform/ExeFolder.h"
#include "platform/KeyState.h"
#include "platform/MessageBox.h"
#include "platform/ScreenSaver.h"
#include "platform/Settings.h"
#include "platform/ShowCursor.h"
#include "platform/Texts.h"
#include "world/GameSystem.h"
#include "world/Globals.h"

namespace {
// The persons' footsteps go to the wave player.
class TFootsteps : public TSoundPort {
 public:
  explicit TFootsteps(TBasic& owner) : Owner(owner) {}
  void SetPan(std::int32_t slot, std::int32_t pan) override {
    // Sound is made in FormCreate and reset in FormDestroy; outside that span the call is dropped.
    if (Owner.Sound) Owner.Sound->SetPan(slot, pan);
  }
  void Play(std::int32_t slot) override {
    if (Owner.Sound) Owner.Sound->Play(slot);
  }

 private:
  TBasic& Owner;
};

std::unique_ptr<TPresenter> SdlPresenter(SDL_Window* window, bool fullScreen) {
  // The size is read when the presenter is made, so FormCreate must have set ScreenWidth and
  // ScreenHeight by then.
  return std::make_unique<TSdlPresenter>(window, fullScreen, TPresentPath::Choose, TPoint{ScreenWidth, ScreenHeight});
}
}  // namespace

TBasic::TBasic() : TBasic(SdlPresenter) {}

TBasic::TBasic(TPresenterFactory presenters)
    : Presenters(std::move(presenters)), Footsteps(std::make_unique<TFootsteps>(*this)) {
  Caption = Text("롤플레잉 예제");
  Basic = this;
}

TBasic::~TBasic() {
  if (Basic == this) Basic = nullptr;
}

TSoundPort& TBasic::SoundPort() { return *Footsteps; }

void TBasic::FormCreate() {
  ScreenWidth = BuiltScreenWidth;
  ScreenHeight = BuiltScreenHeight;
  // Kept now because SetUpWindow overwrites BytesPerPixel with the desktop's depth; SetUpDisplay
  // puts this value back for full screen.
  FullScreenDepth = BytesPerPixel;
  AppActive = true;
  Sound = std::make_unique<TDXSound>(Handle());
  Sound->LoadWave(HereOrBesideGame("Walk.Wav"));
  Music = std::make_unique<TDirectMusic>();
  // Music is given the wave player's DirectSound object, so Sound is made first and destroyed
  // last.
  Music->Init(Sound->DirectSound);
  Music->LoadMidi(ExeFolder() + "Title.Mid");
  if (Music->Segment) Music->Segment->SetRepeats(10000);
  Music->Play();
  DDFormCreate();
}

void TBasic::DDFormCreate() {
  NeedSetup = true;
  HooksBeforeMinimize = false;
  FrameHooksOn = false;
  Application.OnException = [this](const std::exception& error) { AppException(error); };
  Application.OnMinimize = [this] { FormMinimize(); };
  Application.OnRestore = [this] { FormOnRestore(); };
  // The window shows exactly the game's screen, on black (the presenter clears to black); in
  // full screen the presenter then scales it onto the whole desktop.
  SetBounds(0, 0, ScreenWidth, ScreenHeight);
  SetBorderStyle(StartFullScreen ? TBorderStyle::None : TBorderStyle::Single);
}

void TBasic::FormShow() { DDFormShow(StartFullScreen); }

void TBasic::FormKeyDown(std::int32_t key) {
  if (key == VK_F12) Close();
  if (key == 'S' && IsDown(KeyState(VK_CONTROL))) SaveMap();
}

void TBasic::FormToggleFullScreen() { SwitchDisplay(!FullScreenMode); }

void TBasic::FormPaint() {
  if (DirectDraw) ReloadSprites();
}

void TBasic::FormDestroy() {
  DDFormDestroy();
  if (Music) Music->Stop();
  Music.reset();
  if (Sound) Sound->Destroy();
  Sound.reset();
}

void TBasic::StartWorld() {
  SetScreenSaverRunning(true);
  CreateWorld(Places.Play, Places.PlayKept ? TMapFileRule::Kept : TMapFileRule::Shipped);
}

void TBasic::StopWorld() {
  DestroyWorld();
  ClipCursorToWindow(HandleAllocated() ? Handle() : nullptr, false);
  SetScreenSaverRunning(false);
}

void TBasic::DDFormDestroy() {
  // Hooks go off first, so no idle frame runs on a world or display that is going away.
  SetFrameHooks(false);
  StopWorld();
  ReleaseDisplay();
  Application.OnException = nullptr;
  Application.OnMinimize = nullptr;
  Application.OnRestore = nullptr;
  SetCursorNone(false);
  ShowCursor(true);
}

// Users go before what they use: the canvas's destructor hands a held context back to the back
// buffer, so it runs while the surface and device are still there. An empty DirectDraw also makes
// FormPaint, SwitchDisplay and FormScreenChanged do nothing.
void TBasic::ReleaseDisplay() {
  Pointer.reset();
  BackCanvas.reset();
  PrimarySurface.Reset();
  // In full screen this drops our hold on the flip chain's back buffer; the chain itself went
  // with the primary.
  BackBuffer.Reset();
  SpriteSheets[1].Reset();
  DirectDraw.Reset();
}

void TBasic::AppException(const std::exception& error) {
  MessageBeep();
  const bool hooks = FrameHooksOn;
  // Keeps hooked frames from running, and perhaps throwing again, while the message box is open.
  SetFrameHooks(false);
  // In exclusive full screen, system dialogs are drawn on the GDI surface, which has to be the
  // visible one.
  if (DirectDraw) DirectDraw->FlipToGDISurface();
  ShowMessageBox(ErrorMessage(error), Application.Title);
  SetFrameHooks(hooks);
  Close();
}
