// The software blitters and a whole scene against plain memory copies of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/HeadlessHost.h"
#include "platform/KeyState.h"
#include "platform/Random.h"
#include "world/GameSystem.h"
#include "world/Globals.h"
#include "world/Host.h"

namespace {
// The shipped world, every cell explored, persons placed by the map file.
struct TBenchWorld {
  TBenchWorld() {
    KeyTableReset();
    RandSeed();
    CreateWorld(VELMORA_SOURCE_DIR "/resources/Map.Dat");
    TMap& map = *GameSystem->Map;
    for (int y = 0; y < MapSize; ++y)
      for (int x = 0; x < MapSize; ++x) map.SetCell(Explored, x, y, 1);
    map.ClearLight();
    for (int n = 1; n <= 3; ++n) map.LightArea(GameSystem->Persons[n]->X, GameSystem->Persons[n]->Y, 7);
  }
  ~TBenchWorld() { DestroyWorld(); }
  TBenchWorld(const TBenchWorld&) = delete;
  TBenchWorld& operator=(const TBenchWorld&) = delete;
};

constexpr TRect Tile{180, 137, 240, 182};  // kind 3, both edge bits
constexpr std::int64_t TileBytes = std::int64_t{60} * 45 * 2;
constexpr std::size_t FrameBytes = std::size_t{640} * 480 * 2;

template <void (TSystem::*Blitter)(std::int32_t, std::int32_t, std::int32_t, TRect, bool)>
void BM_SoftwareBlit(benchmark::State& state) {
  THeadlessHost host;
  TBenchWorld world;
  for (auto _ : state) {
    (GameSystem.get()->*Blitter)(300, 200, 1, Tile, false);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * TileBytes);
}
BENCHMARK_TEMPLATE(BM_SoftwareBlit, &TSystem::Blit)->Name("BM_Blit");
BENCHMARK_TEMPLATE(BM_SoftwareBlit, &TSystem::BlitHalf)->Name("BM_BlitHalf");
BENCHMARK_TEMPLATE(BM_SoftwareBlit, &TSystem::BlitThreeQuarter)->Name("BM_BlitThreeQuarter");
BENCHMARK_TEMPLATE(BM_SoftwareBlit, &TSystem::BlitScreenDoor)->Name("BM_BlitScreenDoor");

void BM_MemcpyTileRows(benchmark::State& state) {
  std::vector<std::uint8_t> source(FrameBytes, 1), dest(FrameBytes);
  for (auto _ : state) {
    for (int row = 0; row < 45; ++row)
      std::memcpy(dest.data() + static_cast<std::ptrdiff_t>(200 + row) * 1280 + 540,
                  source.data() + static_cast<std::ptrdiff_t>(137 + row) * 1280 + 360, 120);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * TileBytes);
}
BENCHMARK(BM_MemcpyTileRows);

void BM_DrawScene(benchmark::State& state) {
  THeadlessHost host;
  TBenchWorld world;
  for (auto _ : state) {
    GameSystem->DrawScene();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawScene)->Unit(benchmark::kMicrosecond);

// What the frame writes: the clear of the back buffer and every pixel the tiles and persons
// cover, counted once per drawn picture.
void BM_MemsetOfTheSceneBytes(benchmark::State& state) {
  THeadlessHost host;
  TBenchWorld world;
  // Count the pictures DrawScene draws, by replaying its visibility rule.
  std::int64_t pictures = 0;
  const TMap& map = *GameSystem->Map;
  GameSystem->DrawScene();
  const TPoint centre{GameSystem->ViewCellX, GameSystem->ViewCellY + 20};
  for (int r = -20; r <= 20; ++r)
    for (int c = -8; c <= 8; ++c) {
      const int x = centre.X + c - (r + 21) / 2, y = centre.Y + c + (r + 20) / 2;
      if (map.GetCell(Light, x, y) || map.GetCell(Explored, x, y)) pictures += map.GetCell(Height, x, y) + 1;
    }
  const std::size_t bytes = FrameBytes + static_cast<std::size_t>(pictures * TileBytes);
  std::vector<std::uint8_t> buffer(bytes);
  for (auto _ : state) {
    std::memset(buffer.data(), static_cast<int>(state.iterations() & 0xFF), buffer.size());
    benchmark::ClobberMemory();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MemsetOfTheSceneBytes)->Unit(benchmark::kMicrosecond);
}  // namespace
