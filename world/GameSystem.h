#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Types.h"
#include "world/Map.h"
#include "world/Person.h"
#include "world/Sprites.h"

class TSystem {
 public:
  void SelectNext();

  // With topLeft false (x, y) is the picture's bottom centre; afterwards it is the top-left
  // corner, and the rectangle is cut to the screen.
  void ClipToScreen(std::int32_t& x, std::int32_t& y, TRect& rect, bool topLeft) const;
  void Blit(std::int32_t x, std::int32_t y, std::int32_t surfaceIndex, TRect rect, bool topLeft);
  // One pixel in three, in a pattern fixed to the screen.
  void BlitScreenDoor(std::int32_t x, std::int32_t y, std::int32_t surfaceIndex, TRect rect, bool topLeft);
  void BlitHalf(std::int32_t x, std::int32_t y, std::int32_t surfaceIndex, TRect rect, bool topLeft);
  void BlitThreeQuarter(std::int32_t x, std::int32_t y, std::int32_t surfaceIndex, TRect rect, bool topLeft);
  void DrawScene();

  bool FreeView = false;
  std::int32_t ViewX = 0;
  std::int32_t ViewY = 0;
  std::int32_t ScrollX = 0;
  std::int32_t ScrollY = 0;
  std::int32_t Selected = 1;
  double Fps = 0;
  std::int32_t CursorFrame = 0;
  std::int32_t PaintTerrain = 0;
  std::int32_t ViewCellX = 0;
  std::int32_t ViewCellY = 0;
  std::unique_ptr<TMap> Map;
  std::array<std::unique_ptr<TTile>, 24> Tiles;
  std::array<TRect, 12> FrameRects{};
  // Index 0 is unused: persons are numbered 1..3, as they are marked in the map.
  std::array<std::unique_ptr<TPerson>, 4> Persons;
};

// The one game state; null before CreateWorld and after DestroyWorld.
extern std::unique_ptr<TSystem> GameSystem;

// Builds the whole world. When it throws (a damaged map file) GameSystem is left null,
// so no frame can run on a half-built world.
void CreateWorld();
// The same with the map file at another place.
void CreateWorld(const std::string& mapPath);
void DestroyWorld();
