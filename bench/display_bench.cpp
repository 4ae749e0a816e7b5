#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/DirectDraw.h"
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

}  // namespace
