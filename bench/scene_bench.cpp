// The software blitters and a whole scene against plain memory copies of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/HeadlessHost.h"
#include "display/SurfaceLock.h"
#include "platform/KeyState.h"
#include "platform/Random.h"
#include "world/GameSystem.h"
#include "world/Globals.h"
#include "world/Host.h"
#include "world/ScenePainter.h"
#include "world/SheetLayout.h"
#include "WrittenRuns.h"

namespace {
// The heights of the benchmarks' worlds: as the map file has them, every cell at the top, or
// the top and the ground in a checkerboard.
enum class THeights { Shipped, AllNine, Checkerboard };

// The shipped world, every cell explored, persons placed by the map file.
struct TBenchWorld {
  explicit TBenchWorld(THeights heights = THeights::Shipped) {
    KeyTableReset();
    RandSeed();
    CreateWorld(VELMORA_SOURCE_DIR "/resources/Map.Dat");
    TMap& map = *GameSystem->Map;
    for (int y = 0; y < MapSize; ++y)
      for (int x = 0; x < MapSize; ++x) {
        map.SetCell(Explored, x, y, 1);
        if (heights != THeights::Shipped)
          map.SetCell(Height, x, y, heights == THeights::AllNine || (x + y) % 2 == 0 ? iso::MaxHeight : 0);
      }
    map.ClearLight();
    for (int n = 1; n <= 3; ++n) map.LightArea(GameSystem->Persons[n]->X, GameSystem->Persons[n]->Y, 7);
  }
  ~TBenchWorld() { DestroyWorld(); }
  TBenchWorld(const TBenchWorld&) = delete;
  TBenchWorld& operator=(const TBenchWorld&) = delete;
};

constexpr TRect Tile = sheet::Rect(sheet::Tile(3, 3));  // grass, both edge bits
constexpr std::int64_t TileBytes = std::int64_t{sheet::TileW} * sheet::TileH * 2;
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
    GameSystem->DrawFreshScene();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawScene)->Unit(benchmark::kMicrosecond);

// The same on worlds as tall as the map goes (map:1 every cell at the top, map:2 a checkerboard
// of the top and the ground, where every column stands beside open ground), and on the shipped
// one (map:0); with the tiles the columns in front cover left out (hide:1) or all painted.
void BM_DrawSceneOfHeights(benchmark::State& state) {
  THeadlessHost host;
  const THeights heights[] = {THeights::Shipped, THeights::AllNine, THeights::Checkerboard};
  TBenchWorld world(heights[state.range(0)]);
  GameSystem->HideCoveredTiles = state.range(1) != 0;
  for (auto _ : state) {
    GameSystem->DrawFreshScene();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawSceneOfHeights)->ArgNames({"map", "hide"})->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);

// Every rectangle the scene's own walk writes, cut to the screen as the blitters cut it, with
// where on the sheet its pixels come from.
class TCoverPainter final : public TScenePainter {
 public:
  struct TArea {
    std::int32_t X, Y, W, H;
  };
  std::vector<TArea> Areas;
  std::vector<TCoveredPicture> Pictures;  // the same, with where on the sheet each comes from

  void Terrain(TTile& tile, const TPoint& anchor, TLook look) override {
    Add(anchor, tile.SourceRect,
        look == TLook::Full ? TCoveredLook::Keyed : look == TLook::Half ? TCoveredLook::Half : TCoveredLook::ThreeQuarter);
  }
  void Person(TPerson& person, const TPoint& anchor) override {
    // TPerson::Draw: the selection ring first, then the frame.
    if (GameSystem->Selected == person.Number)
      Add({anchor.X + 1, anchor.Y - 2}, sheet::Rect(sheet::SelectionEllipse), TCoveredLook::Keyed);
    Add(anchor, FrameOf(person), TCoveredLook::Keyed);
  }
  void SeeThrough(TPerson& person, const TPoint& anchor) override { Add(anchor, FrameOf(person), TCoveredLook::ScreenDoor); }

 private:
  static TRect FrameOf(const TPerson& person) { return GameSystem->FrameRects[static_cast<std::size_t>(person.FrameIndex())]; }
  void Add(TPoint anchor, TRect rect, TCoveredLook look) {
    GameSystem->ClipToScreen(anchor.X, anchor.Y, rect, false);
    const std::int32_t w = rect.Right - rect.Left, h = rect.Bottom - rect.Top;
    if (w <= 0 || h <= 0) return;
    Areas.push_back({anchor.X, anchor.Y, w, h});
    Pictures.push_back({anchor.X, anchor.Y, rect, look});
  }
};

// The anchors' shared start: the shipped scene's pictures, counted by the scene's own walk, and
// a frame of the screen's size to memset them into.
struct TAnchorScene {
  THeadlessHost Host;
  TBenchWorld World;
  TCoverPainter Cover;
  std::size_t Pitch = static_cast<std::size_t>(ScreenWidth) * 2;
  std::vector<std::uint8_t> Frame = std::vector<std::uint8_t>(Pitch * static_cast<std::size_t>(ScreenHeight));
  TAnchorScene() { PaintScene(*GameSystem, Cover); }
};

// What the frame writes at memset speed: the clear of the back buffer, then every rectangle
// the scene draws, at its place on the screen.
void BM_MemsetOfTheSceneBytes(benchmark::State& state) {
  TAnchorScene scene;
  const TCoverPainter& cover = scene.Cover;
  const std::size_t pitch = scene.Pitch;
  std::vector<std::uint8_t>& frame = scene.Frame;
  std::size_t bytes = frame.size();
  for (const auto& a : cover.Areas) bytes += static_cast<std::size_t>(a.W) * static_cast<std::size_t>(a.H) * 2;
  for (auto _ : state) {
    const int value = static_cast<int>(state.iterations() & 0xFF);
    std::memset(frame.data(), value, frame.size());
    for (const auto& a : cover.Areas)
      for (std::int32_t row = 0; row < a.H; ++row)
        std::memset(frame.data() + static_cast<std::size_t>(a.Y + row) * pitch + static_cast<std::size_t>(a.X) * 2, value,
                    static_cast<std::size_t>(a.W) * 2);
    benchmark::ClobberMemory();
  }
  state.counters["pictures"] = static_cast<double>(cover.Areas.size());
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MemsetOfTheSceneBytes)->Unit(benchmark::kMicrosecond);

// The floor under DrawScene: the clear, then a memset of exactly the bytes the blitters store,
// run by run in painting order.
void BM_MemsetOfTheWrittenBytes(benchmark::State& state) {
  TAnchorScene scene;
  const TCoverPainter& cover = scene.Cover;
  const std::vector<TWrittenRun> runs = WrittenRuns(cover.Pictures, *Basic->BackBuffer, *Basic->SpriteSheets[1]);
  std::vector<std::uint8_t>& frame = scene.Frame;
  std::size_t bytes = frame.size();
  for (const auto& r : runs) bytes += r.Bytes;
  for (auto _ : state) {
    const int value = static_cast<int>(state.iterations() & 0xFF);
    std::memset(frame.data(), value, frame.size());
    for (const auto& r : runs) std::memset(frame.data() + r.Offset, value, r.Bytes);
    benchmark::ClobberMemory();
  }
  state.counters["pictures"] = static_cast<double>(cover.Pictures.size());
  state.counters["runs"] = static_cast<double>(runs.size());
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MemsetOfTheWrittenBytes)->Unit(benchmark::kMicrosecond);

std::vector<std::uint8_t> BackBufferBytes(TSurface& back) {
  const TSurfaceLock lock(back, [](HRESULT) { return true; }, nullptr, LockWait | LockReadOnly);
  const auto* first = static_cast<const std::uint8_t*>(lock.Desc().Surface);
  return {first, first + static_cast<std::size_t>(lock.Desc().Pitch) * lock.Desc().Height};
}

// DrawScene's row loops alone: the clear, then the same pictures in the same looks, order and
// places straight through the surface layer's copies. BM_DrawScene less this is what the walk
// and each picture's placement, clipping and locks cost.
void BM_RowLoopsOfTheScene(benchmark::State& state) {
  TAnchorScene scene;
  TSurface& back = *Basic->BackBuffer;
  GameSystem->DrawFreshScene();
  const std::vector<std::uint8_t> drawn = BackBufferBytes(back);
  CopyCoveredPictures(scene.Cover.Pictures, back, *Basic->SpriteSheets[1]);
  if (BackBufferBytes(back) != drawn) state.SkipWithError("the row loops alone paint another picture than DrawScene");
  for (auto _ : state) {
    CopyCoveredPictures(scene.Cover.Pictures, back, *Basic->SpriteSheets[1]);
    benchmark::ClobberMemory();
  }
  state.counters["pictures"] = static_cast<double>(scene.Cover.Pictures.size());
}
BENCHMARK(BM_RowLoopsOfTheScene)->Unit(benchmark::kMicrosecond);
}  // namespace

// The kept scene when nothing changed: the recording walk and the comparison, nothing painted.
void BM_DrawSceneKeptStill(benchmark::State& state) {
  THeadlessHost host;
  TBenchWorld world;
  GameSystem->DrawScene();
  for (auto _ : state) {
    GameSystem->DrawScene();
    GameSystem->SceneOverlaid();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawSceneKeptStill)->Unit(benchmark::kMicrosecond);
