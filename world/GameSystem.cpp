/*
 * Owns the single game state and builds it in dependent order: system, persons, map, then the
 * sheet rectangles for tiles and walk pictures. A failure while building persons or map leaves no
 * state behind.
 */
#include "world/GameSystem.h"

#include "platform/ExeFolder.h"
#include "platform/KeyState.h"
#include "world/SheetLayout.h"

std::unique_ptr<TSystem> GameSystem;

void TSystem::SelectNext() {
  ++Selected;
  if (Selected > 3) Selected = 1;
}

void CreateWorld() { CreateWorld(ExeFolder() + "Map.Dat"); }

void CreateWorld(const std::string& mapPath, TMapFileRule rule) {
  GameSystem = std::make_unique<TSystem>();
  try {
    for (int n = 1; n <= 3; ++n) GameSystem->Persons[n] = std::make_unique<TPerson>(n);
    // After the persons: loading the map places them.
    GameSystem->Map = std::make_unique<TMap>(mapPath, rule);
  } catch (...) {
    GameSystem.reset();
    throw;
  }
  // Kind i with edge variant j lands at i * EdgeVariants + j.
  std::size_t tile = 0;
  for (int i = 0; i < sheet::Kinds; ++i)
    for (int j = 0; j < sheet::EdgeVariants; ++j)
      GameSystem->Tiles[tile++] = std::make_unique<TTile>(1, sheet::Rect(sheet::Tile(i, j)));
  std::size_t frame = 0;
  for (int d = 0; d < sheet::Directions; ++d)
    for (int f = 0; f < sheet::WalkFrames; ++f) GameSystem->FrameRects[frame++] = sheet::Rect(sheet::Person(d, f));
  // Presses made before the game started must not act in the first frame.
  for (int code = 1; code <= 145; ++code) KeyState(code);
}

void DestroyWorld() {
  if (!GameSystem) return;
  // Emptied while GameSystem is still set: unique_ptr's reset nulls the pointer before deleting,
  // so parts destroyed along with the system would find it null.
  GameSystem->Map.reset();
  for (auto& person : GameSystem->Persons) person.reset();
  for (auto& tile : GameSystem->Tiles) tile.reset();
  GameSystem.reset();
}
