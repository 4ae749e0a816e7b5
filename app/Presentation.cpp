// The end of every frame: frame-rate measurement, the optional heads-up text, and the flip
// (full screen) or the blit into the window.
#include <cmath>
#include <cstdio>

#include "app/MainUtDX.h"
#include "platform/Settings.h"
#include "platform/Texts.h"
#include "platform/Ticks.h"
#include "world/GameSystem.h"
#include "world/Globals.h"

namespace {
// Gives the canvas's context back on every way out: the surface cannot be flipped or blitted
// while it is out.
class TCanvasRelease {
public:
  explicit TCanvasRelease(TDDCanvas* canvas) : Canvas(canvas) {}
  ~TCanvasRelease() {
    if (Canvas) Canvas->Release();
  }
  TCanvasRelease(const TCanvasRelease&) = delete;
  TCanvasRelease& operator=(const TCanvasRelease&) = delete;

private:
  TDDCanvas* Canvas;
};

// The save line sits at the bottom left, clear of the heads-up text at the top.
constexpr int SaveLineHeight = 20;
}  // namespace

std::int32_t RoundHalfEven(double value) {
  const double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
  if (!(rounded > -2147483648.0)) return INT32_MIN;
  if (!(rounded < 2147483647.0)) return INT32_MAX;
  return static_cast<std::int32_t>(rounded);
}

std::string FpsText(double fps) {
  char number[64];
  std::snprintf(number, sizeof number, "%5.2f", fps);
  return Text("FPS : %s", {number});
}

void TBasic::DrawHud() {
  const std::uint32_t elapsed = TicksSince(TickStart, GetTickCount());
  if (elapsed == 0 || !GameSystem || !BackCanvas) return;
  GameSystem->Fps = FpsFrames * 1000.0 / elapsed;
  WalkFrame = RoundHalfEven(GameSystem->Fps / 5);
  FaceCount = RoundHalfEven(GameSystem->Fps / 15);
  BackCanvas->TextOut(0, 0, FpsText(GameSystem->Fps));
  BackCanvas->TextOut(0, 20, Text("Walk Frame : %d", {std::to_string(WalkFrame)}));
  BackCanvas->TextOut(0, 40, Text("Face Count : %d", {std::to_string(FaceCount)}));
}

// Drawn over the finished frame like the heads-up text: the back buffer's change stamp then
// differs from the one the kept scene noted, so the next frame starts from the kept copy and no
// line outlives its time on the screen.
void TBasic::DrawSaveLine() {
  TakeSaveResults();
  const std::string* line = SaveLine.Current(GetTickCount());
  if (!line || !BackCanvas) return;
  const TCanvasRelease release(BackCanvas.get());
  BackCanvas->TextOut(0, ScreenHeight - SaveLineHeight, *line);
}

void TBasic::PresentFrame() {
  if (FpsFrames == 0) TickStart = GetTickCount();
  ++FpsFrames;
  if (Hud && FpsFrames > 0) {
    const TCanvasRelease release(BackCanvas.get());
    DrawHud();
  }
  DrawSaveLine();
  if (!PrimarySurface || !BackBuffer) return;
  HRESULT result;
  if (FullScreenMode) {
    do {
      result = PrimarySurface->Flip(nullptr, FlipWait);
    } while (!CheckResult(result));
    return;
  }
  DirectDraw->WaitForVerticalBlank(WaitVbBlockBegin);
  do {
    // Read afresh at every try: the window may have moved.
    const TRect client = DirectDraw->Presenter().ClientArea();
    const TRect dest{client.Left, client.Top, client.Left + ScreenWidth, client.Top + ScreenHeight};
    result = PrimarySurface->Blt(&dest, BackBuffer.Get(), nullptr, BltWait, nullptr);
  } while (!CheckResult(result));
}

bool TBasic::ShowPointer(std::span<const TRect> frames, std::size_t current, TPoint offset) {
  return Pointer && Pointer->Show(SpriteSheets[1].Get(), frames, current, offset);
}
