// The scene in the browser: time per DrawScene of the shipped world, every cell explored, as
// bench/scene_bench.cpp's BM_DrawScene measures it natively. Prints one line per figure.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#include "app/HeadlessHost.h"
#include "platform/KeyState.h"
#include "platform/Random.h"
#include "world/GameSystem.h"
#include "world/Globals.h"

namespace {
void Run() {
  THeadlessHost host;
  KeyTableReset();
  RandSeed();
  CreateWorld("/Map.Dat");
  TMap& map = *GameSystem->Map;
  for (int y = 0; y < MapSize; ++y)
    for (int x = 0; x < MapSize; ++x) map.SetCell(Explored, x, y, 1);
  map.ClearLight();
  for (int n = 1; n <= 3; ++n) map.LightArea(GameSystem->Persons[n]->X, GameSystem->Persons[n]->Y, 7);
  for (int i = 0; i < 200; ++i) GameSystem->DrawScene();  // past the engine's tiering up
  // The median of batches: a page shares its thread with the browser.
  std::vector<double> batches;
  constexpr int PerBatch = 200;
  for (int b = 0; b < 15; ++b) {
    const double start = emscripten_get_now();
    for (int i = 0; i < PerBatch; ++i) GameSystem->DrawScene();
    batches.push_back((emscripten_get_now() - start) * 1000.0 / PerBatch);
  }
  std::sort(batches.begin(), batches.end());
  std::printf("DrawScene_us %.1f\n", batches[batches.size() / 2]);
  DestroyWorld();
}
}  // namespace

int main() {
  try {
    Run();
  } catch (const std::exception& error) {
    std::printf("failed: %s\n", error.what());
    return 1;
  }
  return 0;
}
