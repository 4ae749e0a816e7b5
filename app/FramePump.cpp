// Frames run from the application's idle and message hooks while the hooks are on.
#include "app/MainUtDX.h"
#include "platform/Application.h"
#include "platform/Ticks.h"
#include "world/GameFrame.h"

void TBasic::SetFrameHooks(bool on) {
  if (on == FrameHooksOn) return;
  FrameHooksOn = on;
  if (on) {
    Application.OnMessage = [this](bool& handled) { AppMessage(handled); };
    Application.OnIdle = [this](bool& done) { AppIdle(done); };
  } else {
    Application.OnMessage = nullptr;
    Application.OnIdle = nullptr;
  }
}

void TBasic::AppIdle(bool& done) {
  FrameIfActive();
  done = false;
}

void TBasic::AppMessage(bool& /*handled*/) { FrameIfActive(); }

void TBasic::FrameIfActive() {
  if (AppActive || !FullScreenMode) RunFrame();
}

void TBasic::RunFrame() { GameFrame(); }

void TBasic::WMActivateApp(bool active) {
  AppActive = active;
  if (active) {
    FpsFrames = -50;
    TickStart = GetTickCount();
    SetFrameHooks(true);
    // Activated before the restore arrived: the restore must not turn the frames off again.
    if (Minimized) HooksBeforeMinimize = true;
  } else if (FullScreenMode) {
    SetFrameHooks(false);
  }
}

void TBasic::FormMinimize() {
  Minimized = true;
  HooksBeforeMinimize = FrameHooksOn;
  SetFrameHooks(false);
}

void TBasic::FormOnRestore() {
  Minimized = false;
  SetFrameHooks(HooksBeforeMinimize);
  SetWindowState(TWindowState::Normal);
}
