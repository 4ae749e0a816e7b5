/*
 * Times move orders, lighting and whole world steps on a synthetic map. Each benchmark builds its
 * own world in the shared GameSystem before its timed loop and empties it on leaving, so two such
 * worlds must not be alive at once.
 */
#include <benchmark/benchmark.h>

#include "platform/KeyState.h"
#include "platform/Random.h"
#include "world/GameFrame.h"
#include "world/GameSystem.h"
#include "world/MoveOrder.h"

namespace {
// A world on an empty flat map with the three persons near the middle.
struct TBenchWorld {
  TBenchWorld() {
    KeyTableReset();
    RandSeed();
    GameSystem = std::make_unique<TSystem>();
    for (int n = 1; n <= 3; ++n) GameSystem->Persons[n] = std::make_unique<TPerson>(n);
    GameSystem->Map = std::make_unique<TMap>(TMap::TEmpty{});
    // Entry 0 is a filler, so a person's number indexes its own cell: person 2 starts at (45, 52).
    const TPoint cells[] = {{}, {50, 50}, {45, 52}, {55, 47}};
    for (int n = 1; n <= 3; ++n) {
      GameSystem->Persons[n]->X = cells[n].X;
      GameSystem->Persons[n]->Y = cells[n].Y;
      GameSystem->Map->SetCell(Occupant, cells[n].X, cells[n].Y, static_cast<std::uint8_t>(n));
    }
  }
  ~TBenchWorld() { GameSystem.reset(); }
  TBenchWorld(const TBenchWorld&) = delete;
  TBenchWorld& operator=(const TBenchWorld&) = delete;
};

void BM_MoveOrderOpenGround(benchmark::State& state) {
  TBenchWorld world;
  for (auto _ : state) benchmark::DoNotOptimize(MoveOrder(1, {70, 68}));
}
BENCHMARK(BM_MoveOrderOpenGround);

void BM_MoveOrderMaze(benchmark::State& state) {
  TBenchWorld world;
  // Walls of too-high cells every other column with alternating gaps make a long serpentine.
  TMap& map = *GameSystem->Map;
  // Columns 27, 29 and so on to 73 become walls with one opening each: 27 / 2 = 13 is odd, so that
  // gap is at y = 26; 29 / 2 = 14 is even, so the next is at y = 73.
  for (int x = 27; x < 75; x += 2)
    for (int y = 25; y < 75; ++y)
      if (y != ((x / 2) % 2 ? 26 : 73)) map.SetCell(Height, x, y, 5);
  for (auto _ : state) benchmark::DoNotOptimize(MoveOrder(1, {74, 60}));
}
BENCHMARK(BM_MoveOrderMaze);

void BM_OneFrameOfLight(benchmark::State& state) {
  TBenchWorld world;
  TMap& map = *GameSystem->Map;
  for (auto _ : state) {
    map.ClearLight();
    for (int n = 1; n <= 3; ++n) map.LightArea(GameSystem->Persons[n]->X, GameSystem->Persons[n]->Y, 7);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OneFrameOfLight);

void BM_ThousandFramesOfWandering(benchmark::State& state) {
  TBenchWorld world;
  GameSystem->Selected = 4;  // nobody selected: all three wander
  // The world is not rebuilt between iterations: each thousand steps carry on from where the last
  // thousand left it.
  for (auto _ : state) {
    for (int frame = 0; frame < 1000; ++frame) WorldStep();
  }
}
BENCHMARK(BM_ThousandFramesOfWandering)->Unit(benchmark::kMillisecond);
}  // namespace
