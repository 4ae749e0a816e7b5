#pragma once
#include <cstdint>
#include <string>

#include "world/Sprites.h"

// Walking character. While Moving it still stands on (X, Y) and has reserved
// (X + StepX, Y + StepY) with Number + 100 in the map's Occupant layer.
class TPerson : public TMirage {
 public:
  explicit TPerson(std::int32_t number);

  void Draw(const TPoint& p) override;
  void DrawSeeThrough(const TPoint& p) override;
  bool Update() override;

  std::int32_t FrameIndex() const { return Direction * 3 + Frame; }
  void TryStep(std::int32_t dx, std::int32_t dy);
  void Advance();
  void TurnTo(const TPoint& d);
  void AnimateWalk();

  // 0 towards x - 1, 1 towards y + 1, 2 towards y - 1, 3 towards x + 1.
  std::uint8_t Direction = 0;
  std::int32_t Frame = 0;
  std::int32_t FrameStep = 1;
  bool AtWill = true;
  std::string Path;
  std::int32_t FaceTicks = 0;
  bool Moving = false;
  std::int32_t StepTicks = 0;
  std::int32_t StepX = 0;
  std::int32_t StepY = 0;

 private:
  void FollowPath();
  void ObeyKeys();
  void Wander();
  bool SideStepOpen(std::int32_t qx, std::int32_t qy, std::int32_t dx, std::int32_t dy) const;
};
