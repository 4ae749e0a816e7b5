#include "world/GameSystem.h"

#include "platform/ExeFolder.h"
#include "platform/KeyState.h"

std::unique_ptr<TSystem> GameSystem;

void TSystem::SelectNext() {
  ++Selected;
  if (Selected > 3) Selected = 1;
}

void CreateWorld() { CreateWorld(ExeFolder() + "Map.Dat"); }

void CreateWorld(const std::string& mapPath) {
  GameSystem = std::make_unique<TSystem>();
  try {
    for (int n = 1; n <= 3; ++n) GameSystem->Persons[n] = std::make_unique<TPerson>(n);
    // After the persons: loading the map places them.
    GameSystem->Map = std::make_unique<TMap>(mapPath);
  } catch (...) {
    GameSystem.reset();
    throw;
  }
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 4; ++j) {
      const TRect rect{60 * j, 45 * i + 2, 60 * j + 60, 45 * i + 2 + 45};
      GameSystem->Tiles[i * 4 + j] = std::make_unique<TTile>(1, rect);
    }
  for (int d = 0; d < 4; ++d)
    for (int f = 0; f < 3; ++f) {
      const std::int32_t left = 251 + 55 * f;
      const std::int32_t top = 1 + 71 * d;
      GameSystem->FrameRects[d * 3 + f] = {left, top, left + 54, top + 70};
    }
  // Presses made before the game started must not act in the first frame.
  for (int code = 1; code <= 145; ++code) KeyState(code);
}

void DestroyWorld() {
  if (!GameSystem) return;
  GameSystem->Map.reset();
  for (auto& person : GameSystem->Persons) person.reset();
  for (auto& tile : GameSystem->Tiles) tile.reset();
  GameSystem.reset();
}
