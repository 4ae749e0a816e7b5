#pragma once
// What the scene's walk paints from, beside the surfaces the kept scene's key holds: the map,
// the view, the persons and the pictures they use. The same inputs paint the same pictures in
// the same places, so a frame whose inputs match the last walk's needs no walk of its own.
#include <array>
#include <cstdint>

#include "world/GameSystem.h"

class TSceneInputs {
 public:
  bool Same(const TSystem& g) const;
  void Take(const TSystem& g);
  void Forget() { Known = false; }

 private:
  struct TPersonLook {
    bool There = false;
    std::int32_t X = 0, Y = 0, StepX = 0, StepY = 0, StepTicks = 0, Frame = 0;
    std::uint8_t Direction = 0;
    friend bool operator==(const TPersonLook&, const TPersonLook&) = default;
  };
  struct TTileLook {
    const TTile* Tile = nullptr;
    std::int32_t SurfaceIndex = 0;
    TRect SourceRect{};
    friend bool operator==(const TTileLook&, const TTileLook&) = default;
  };
  struct TLooks {
    std::int32_t ViewX = 0, ViewY = 0, ScrollX = 0, ScrollY = 0, Selected = 0, WalkFrame = 0;
    bool FreeView = false, HideCoveredTiles = false;
    std::array<TPersonLook, 4> Persons{};
    std::array<TTileLook, 24> Tiles{};
    std::array<TRect, 12> FrameRects{};
    friend bool operator==(const TLooks&, const TLooks&) = default;
  };
  static TLooks LooksOf(const TSystem& g);

  bool Known = false;
  TLooks Looks;
  std::array<std::uint8_t, MapBytes> Cells{};
};
