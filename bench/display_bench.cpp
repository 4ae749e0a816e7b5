#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/ChangedRows.h"
#include "display/DirectDraw.h"
#include "display/ScaledCopy.h"
#include "display/SurfaceLock.h"

namespace {

constexpr int TileWidth = 60, TileHeight = 45;
constexpr int SheetX = 120, SheetY = 45;  // where the tile sits on the sheet
constexpr int DestX = 301, DestY = 203;

// A terrain-like tile: a 60 x 28 diamond lifted into a 17-pixel column; transparent (0) around it.
bool Opaque(int x, int y) {
  for (int top = 0; top <= 17; ++top) {
    const int dy = y - top;
    if (dy < 0 || dy > 27) continue;
    const double fx = std::abs(x - 29.5) / 30.0, fy = std::abs(dy - 13.5) / 14.0;
    if (fx + fy <= 1.0) return true;
  }
  return false;
}

std::uint32_t TilePixel(int x, int y, int bytes) {
  if (!Opaque(x, y)) return 0;
  return bytes == 1 ? static_cast<std::uint32_t>(1 + (x + y) % 200) : static_cast<std::uint32_t>(0x0841 * (1 + (x ^ y) % 30));
}

// The same sheet and back buffer both as our surfaces and as SDL surfaces.
struct TBenchSurfaces {
  explicit TBenchSurfaces(int bytes) : Bytes(bytes) {
    DirectDrawCreate(Device);
    Device->SetCooperativeLevel(nullptr, CoopNormal);
    const TSurfaceDesc desc = OffscreenDesc(640, 480, bytes == 1 ? &Palette8Format : &Rgb565Format);
    Device->CreateSurface(desc, Sheet);
    Device->CreateSurface(desc, Back);
    Sheet->SetColorKey(ColorKeySrcBlt, 0, 0);

    const std::uint32_t sdlFormat = bytes == 1 ? SDL_PIXELFORMAT_INDEX8 : SDL_PIXELFORMAT_RGB565;
    SdlSheet = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, bytes * 8, sdlFormat);
    SdlRleSheet = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, bytes * 8, sdlFormat);
    SdlBack = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, bytes * 8, sdlFormat);
    if (bytes == 1) {
      // One shared palette, so SDL copies indices as we do.
      SDL_SetSurfacePalette(SdlRleSheet, SdlSheet->format->palette);
      SDL_SetSurfacePalette(SdlBack, SdlSheet->format->palette);
    }

    {
      const TSurfaceLock lock(*Sheet);
      const TSurfaceDesc& locked = lock.Desc();
      for (int y = 0; y < TileHeight; ++y)
        for (int x = 0; x < TileWidth; ++x) {
          const std::uint32_t v = TilePixel(x, y, bytes);
          const std::size_t at = static_cast<std::size_t>(SheetX + x) * static_cast<std::size_t>(bytes);
          std::memcpy(static_cast<std::uint8_t*>(locked.Surface) + std::ptrdiff_t{SheetY + y} * locked.Pitch + at, &v, bytes);
          std::memcpy(static_cast<std::uint8_t*>(SdlSheet->pixels) + std::ptrdiff_t{SheetY + y} * SdlSheet->pitch + at, &v, bytes);
          std::memcpy(static_cast<std::uint8_t*>(SdlRleSheet->pixels) + std::ptrdiff_t{SheetY + y} * SdlRleSheet->pitch + at, &v, bytes);
        }
    }
    SDL_SetColorKey(SdlSheet, SDL_TRUE, 0);
    SDL_SetColorKey(SdlRleSheet, SDL_TRUE, 0);
    SDL_SetSurfaceRLE(SdlRleSheet, 1);
  }
  ~TBenchSurfaces() {
    SDL_FreeSurface(SdlSheet);
    SDL_FreeSurface(SdlRleSheet);
    SDL_FreeSurface(SdlBack);
  }
  TBenchSurfaces(const TBenchSurfaces&) = delete;
  TBenchSurfaces& operator=(const TBenchSurfaces&) = delete;

  int Bytes;
  TRef<TDirectDraw> Device;
  TRef<TSurface> Sheet, Back;
  SDL_Surface* SdlSheet = nullptr;
  SDL_Surface* SdlRleSheet = nullptr;
  SDL_Surface* SdlBack = nullptr;
};

void BM_BltFastKeyedTile(benchmark::State& state) {
  TBenchSurfaces s(static_cast<int>(state.range(0)));
  const TRect tile{SheetX, SheetY, SheetX + TileWidth, SheetY + TileHeight};
  for (auto _ : state) {
    s.Back->BltFast(DestX, DestY, s.Sheet.Get(), &tile, BltFastSrcColorKey | BltFastWait);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * TileWidth * TileHeight);
}
BENCHMARK(BM_BltFastKeyedTile)->Arg(2)->Arg(1);

void SdlKeyedTile(benchmark::State& state, bool rle) {
  TBenchSurfaces s(static_cast<int>(state.range(0)));
  SDL_Rect from{SheetX, SheetY, TileWidth, TileHeight};
  SDL_Surface* sheet = rle ? s.SdlRleSheet : s.SdlSheet;
  for (auto _ : state) {
    SDL_Rect to{DestX, DestY, TileWidth, TileHeight};
    SDL_BlitSurface(sheet, &from, s.SdlBack, &to);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * TileWidth * TileHeight);
}

void BM_SdlBlitKeyedTile(benchmark::State& state) { SdlKeyedTile(state, false); }
BENCHMARK(BM_SdlBlitKeyedTile)->Arg(2)->Arg(1);

void BM_SdlBlitKeyedRleTile(benchmark::State& state) { SdlKeyedTile(state, true); }
BENCHMARK(BM_SdlBlitKeyedRleTile)->Arg(2)->Arg(1);

// How an engine that uses RLE holds its sprites: each tile its own RLE surface, blitted whole.
void BM_SdlBlitStandaloneRleTile(benchmark::State& state) {
  TBenchSurfaces s(static_cast<int>(state.range(0)));
  SDL_Surface* tile = SDL_CreateRGBSurfaceWithFormat(0, TileWidth, TileHeight, s.Bytes * 8, s.SdlSheet->format->format);
  if (s.Bytes == 1) SDL_SetSurfacePalette(tile, s.SdlSheet->format->palette);
  SDL_Rect from{SheetX, SheetY, TileWidth, TileHeight};
  SDL_BlitSurface(s.SdlSheet, &from, tile, nullptr);  // keyed onto zeros: the same pixels
  SDL_SetColorKey(tile, SDL_TRUE, 0);
  SDL_SetSurfaceRLE(tile, 1);
  for (auto _ : state) {
    SDL_Rect to{DestX, DestY, TileWidth, TileHeight};
    SDL_BlitSurface(tile, nullptr, s.SdlBack, &to);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(tile);
  state.SetItemsProcessed(state.iterations() * TileWidth * TileHeight);
}
BENCHMARK(BM_SdlBlitStandaloneRleTile)->Arg(2)->Arg(1);

// An XRGB8888 window surface of range(0) x range(1).
std::size_t SurfaceBytes(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0)) * static_cast<std::size_t>(state.range(1)) * 4;
}

// A 640 x 480 5-6-5 frame with every row different, its colours changing in small patches as
// a scene's textures do.
std::vector<std::uint16_t> PresentedFrame() {
  std::vector<std::uint16_t> frame(std::size_t{640} * 480);
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const std::size_t x = i % 640, y = i / 640;
    frame[i] = static_cast<std::uint16_t>((x / 4 * 2741 + y / 4 * 40503 + (x ^ y) % 3) & 0xFFFF);
  }
  return frame;
}

// The window-surface path's whole-frame pass: looked up into XRGB8888 and scaled to fit a
// screen of range(0) x range(1), as every frame of a panning view costs; the frames go round
// `surfaces` window surfaces of that size.
void ScaledCopyRound(benchmark::State& state, std::size_t surfaces) {
  const auto width = static_cast<std::int32_t>(state.range(0)), height = static_cast<std::int32_t>(state.range(1));
  const std::vector<std::uint16_t> frame = PresentedFrame();
  TPixelTable table;
  table.BuildFrom16(SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB888);
  const TScreenFit fit = FitScreen(width, height, 640, 480);
  const TScaleMap map(fit);
  std::vector<std::vector<std::uint8_t>> screens(surfaces, std::vector<std::uint8_t>(SurfaceBytes(state), 1));
  const TScaleSource source{reinterpret_cast<const std::uint8_t*>(frame.data()), 640 * 2, &table, 2};
  std::size_t next = 0;
  for (auto _ : state) {
    std::uint8_t* area =
        screens[next++ % screens.size()].data() + (std::ptrdiff_t{fit.Area.Top} * width + fit.Area.Left) * 4;
    ScaledCopy(source, 4, map, area, width * 4, 0, 480, 0, 640);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (fit.Area.Right - fit.Area.Left) * (fit.Area.Bottom - fit.Area.Top));
}

// One surface, which stays in the caches from frame to frame.
void BM_PresentScaledCopy(benchmark::State& state) { ScaledCopyRound(state, 1); }
BENCHMARK(BM_PresentScaledCopy)->Args({1280, 960})->Args({1920, 1080})->Args({3840, 2160});

// The window surface as the game finds it: written a frame ago and read since by the display
// server, so in none of this core's caches. The surfaces together outgrow the last-level cache.
void BM_PresentScaledCopyToColdSurface(benchmark::State& state) {
  constexpr std::size_t Outgrown = std::size_t{128} << 20;
  ScaledCopyRound(state, std::max<std::size_t>(2, Outgrown / SurfaceBytes(state) + 1));
}
BENCHMARK(BM_PresentScaledCopyToColdSurface)->Args({1280, 960})->Args({1920, 1080})->Args({3840, 2160});

// What a still frame costs before anything is drawn: finding that no row changed.
void BM_PresentChangedRowsOfAStillFrame(benchmark::State& state) {
  const std::vector<std::uint16_t> frame = PresentedFrame();
  const auto* pixels = reinterpret_cast<const std::uint8_t*>(frame.data());
  TChangedRows changes;
  changes.Compare(pixels, 640 * 2, 640, 480, Rgb565Format, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(changes.Compare(pixels, 640 * 2, 640, 480, Rgb565Format, nullptr));
}
BENCHMARK(BM_PresentChangedRowsOfAStillFrame);

// What a panning frame costs before anything is drawn: every row changed against the last, the
// land moved by a few pixels between wide black margins (the unexplored map), so each row's
// changed columns are found past long unchanged stretches at both ends.
void BM_PresentChangedRowsOfAMovedFrame(benchmark::State& state) {
  std::array<std::vector<std::uint16_t>, 2> frames;
  const std::vector<std::uint16_t> land = PresentedFrame();
  for (std::size_t f = 0; f < frames.size(); ++f) {
    frames[f].assign(land.size(), 0);
    for (std::size_t y = 0; y < 480; ++y)
      for (std::size_t x = 200; x < 440; ++x) frames[f][y * 640 + x] = land[y * 640 + x + 4 * f];
  }
  TChangedRows changes;
  std::size_t next = 0;
  for (auto _ : state) {
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(frames[next++ % 2].data());
    benchmark::DoNotOptimize(changes.Compare(pixels, 640 * 2, 640, 480, Rgb565Format, nullptr));
  }
}
BENCHMARK(BM_PresentChangedRowsOfAMovedFrame);

// The same for a view gliding after a walking person, told how far it moved: the last frame
// moved as far, then compared. Two frames in turn, the land of one 5 pixels left of and 2 down
// from the other's, every pixel of it moved.
void BM_PresentChangedRowsOfAHintedMove(benchmark::State& state) {
  std::array<std::vector<std::uint16_t>, 2> frames;
  const std::vector<std::uint16_t> land = PresentedFrame();
  for (std::size_t f = 0; f < frames.size(); ++f) {
    frames[f].assign(land.size(), 0);
    for (std::size_t y = 2 * f; y < 480; ++y)
      for (std::size_t x = 0; x + 5 * f < 640; ++x) frames[f][y * 640 + x] = land[(y - 2 * f) * 640 + x + 5 * f];
  }
  TChangedRows changes;
  changes.Compare(reinterpret_cast<const std::uint8_t*>(frames[0].data()), 640 * 2, 640, 480, Rgb565Format, nullptr);
  std::size_t next = 1;
  for (auto _ : state) {
    const std::size_t f = next++ % 2;
    const TPoint moved = f == 1 ? TPoint{-5, 2} : TPoint{5, -2};
    benchmark::DoNotOptimize(changes.Compare(reinterpret_cast<const std::uint8_t*>(frames[f].data()), 640 * 2, 640,
                                             480, Rgb565Format, nullptr, nullptr, 8, moved));
  }
}
BENCHMARK(BM_PresentChangedRowsOfAHintedMove);

// SDL's own 5-6-5 to ARGB8888 conversion of a whole frame: what SDL_UpdateTexture did on the
// OpenGL renderer (which has no 5-6-5 textures) before uploading, every frame.
void BM_PresentSdlConversionOfAFrame(benchmark::State& state) {
  const std::vector<std::uint16_t> frame = PresentedFrame();
  std::vector<std::uint32_t> converted(frame.size());
  for (auto _ : state) {
    SDL_ConvertPixels(640, 480, SDL_PIXELFORMAT_RGB565, frame.data(), 640 * 2, SDL_PIXELFORMAT_ARGB8888,
                      converted.data(), 640 * 4);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_PresentSdlConversionOfAFrame);

}  // namespace

