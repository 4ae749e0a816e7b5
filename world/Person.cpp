#include "world/Person.h"

#include <algorithm>

#include "platform/KeyState.h"
#include "platform/Random.h"
#include "world/GameSystem.h"
#include "world/Globals.h"
#include "world/Host.h"
#include "world/SheetLayout.h"

namespace {
constexpr std::int32_t LightRadius = 7;
constexpr std::int32_t FootstepSlot = 1;

TMap& WorldMap() { return *GameSystem->Map; }
}  // namespace

TPerson::TPerson(std::int32_t number) : TMirage(number) {}

bool TPerson::Update() {
  WorldMap().LightArea(X, Y, LightRadius);
  if (Moving)
    Advance();
  else if (!AtWill)
    FollowPath();
  else if (GameSystem->Selected == Number)
    ObeyKeys();
  else
    Wander();
  return true;
}

void TPerson::FollowPath() {
  if (WasPressed(KeyState(VK_ESCAPE)) || WasPressed(KeyState(VK_RBUTTON))) {
    Path.clear();
    AtWill = true;
    return;
  }
  if (Path.empty()) {
    AtWill = true;
    return;
  }
  switch (Path.front()) {
    case '2': TryStep(-1, 0); break;
    case '4': TryStep(0, -1); break;
    case '6': TryStep(0, 1); break;
    case '8': TryStep(1, 0); break;
    default: break;
  }
  // Used up whether or not the step could be taken.
  Path.erase(0, 1);
}

void TPerson::ObeyKeys() {
  // Every key is queried each frame so stale presses do not pile up; TryStep refuses a
  // second step once one has begun.
  if (WasPressed(KeyState(VK_UP))) TryStep(1, 0);
  if (WasPressed(KeyState(VK_DOWN))) TryStep(-1, 0);
  if (WasPressed(KeyState(VK_LEFT))) TryStep(0, -1);
  if (WasPressed(KeyState(VK_RIGHT))) TryStep(0, 1);
  if (WasPressed(KeyState(VK_ESCAPE)) && Basic) Basic->Close();
  if (WasPressed(KeyState(VK_HOME))) GameSystem->SelectNext();
}

void TPerson::Wander() {
  if (Random(100) != 0) return;
  std::int32_t dx = 2 * Random(2) - 1;
  std::int32_t dy = 2 * Random(2) - 1;
  if (Random(2) == 0)
    dx = 0;
  else
    dy = 0;
  TryStep(dx, dy);
}

bool TPerson::SideStepOpen(std::int32_t qx, std::int32_t qy, std::int32_t dx, std::int32_t dy) const {
  const TMap& map = WorldMap();
  return map.CanStep(X, Y, X + qx, Y + qy) && map.CanStep(X, Y, X + qx + dx, Y + qy + dy);
}

void TPerson::TryStep(std::int32_t dx, std::int32_t dy) {
  if (Moving) return;
  if (!TMap::OnMap(X + dx, Y + dy)) return;

  if (Basic) {
    const TPoint s = WorldMap().MapToScreen({X, Y});
    const std::int32_t pan = std::clamp(320 - (s.X + 15), -256, 256);
    Basic->SoundPort().SetPan(FootstepSlot, pan);
    Basic->SoundPort().Play(FootstepSlot);
  }

  StepX = 0;
  StepY = 0;
  if (WorldMap().CanStep(X, Y, X + dx, Y + dy)) {
    StepX = dx;
    StepY = dy;
  } else if (GameSystem->Selected != Number) {
    return;
  } else if (SideStepOpen(-dy, dx, dx, dy)) {
    StepX = -dy;
    StepY = dx;
  } else if (SideStepOpen(dy, -dx, dx, dy)) {
    StepX = dy;
    StepY = -dx;
  }

  if (StepX == 0 && StepY == 0) {
    TurnTo({dx, dy});
    return;
  }
  TurnTo({StepX, StepY});
  WorldMap().SetCell(Occupant, X + StepX, Y + StepY, static_cast<std::uint8_t>(Number + 100));
  StepTicks = 0;
  Moving = true;
  Advance();
}

void TPerson::Advance() {
  if (!Moving) return;
  ++StepTicks;
  AnimateWalk();
  // A WalkFrame of 0 or less ends the step at its first tick.
  if (StepTicks < WalkFrame) return;
  TMap& map = WorldMap();
  // Only our own mark: a generated map starts all three persons unmarked on one cell, and
  // whoever has stepped onto it since keeps its mark or reservation.
  if (map.GetCell(Occupant, X, Y) == Number) map.SetCell(Occupant, X, Y, 0);
  X += StepX;
  Y += StepY;
  map.SetCell(Occupant, X, Y, static_cast<std::uint8_t>(Number));
  Moving = false;
  StepX = 0;
  StepY = 0;
}

void TPerson::TurnTo(const TPoint& d) {
  if (d.Y < 0) Direction = 2;
  if (d.Y > 0) Direction = 1;
  if (d.X < 0) Direction = 0;
  if (d.X > 0) Direction = 3;
}

void TPerson::AnimateWalk() {
  ++FaceTicks;
  if (FaceTicks < FaceCount) return;
  Frame += FrameStep;
  if (Frame >= 3) Frame = 0;
  FaceTicks = 0;
}

namespace {
// The green ring around the selected person's feet.
constexpr TRect SelectionMark = sheet::Rect(sheet::SelectionEllipse);
}  // namespace

void TPerson::Draw(const TPoint& p) {
  if (GameSystem->Selected == Number) GameSystem->Blit(p.X + 1, p.Y - 2, 1, SelectionMark, false);
  GameSystem->Blit(p.X, p.Y, 1, GameSystem->FrameRects[static_cast<std::size_t>(FrameIndex())], false);
}

void TPerson::DrawSeeThrough(const TPoint& p) {
  GameSystem->BlitScreenDoor(p.X, p.Y, 1, GameSystem->FrameRects[static_cast<std::size_t>(FrameIndex())], false);
}
