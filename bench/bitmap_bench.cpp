/*
 * Times ClearSurface against a plain memset of an equally large surface. Both benchmarks build
 * their TBackBuffer before the timed loop and report throughput from its Bytes, so the two rates
 * compare directly.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "display/DirectDraw.h"
#include "display/SurfaceLock.h"
#include "media/DDUtils.h"

namespace {

constexpr std::uint32_t BackWidth = 640;
constexpr std::uint32_t BackHeight = 480;

struct TBackBuffer {
  TBackBuffer() {
    DirectDrawCreate(Device);
    Device->SetCooperativeLevel(nullptr, CoopNormal);
    Device->CreateSurface(OffscreenDesc(BackWidth, BackHeight, &Rgb565Format), Surface);
    const TSurfaceLock lock(*Surface);
    // Pitch times height counts any padding at the row ends, which the memset writes as well.
    Bytes = static_cast<std::size_t>(lock.Desc().Pitch) * lock.Desc().Height;
  }
  TRef<TDirectDraw> Device;
  TRef<TSurface> Surface;
  std::size_t Bytes = 0;
};

void BM_ClearSurface(benchmark::State& state) {
  TBackBuffer back;
  const auto color = static_cast<std::uint16_t>(state.range(0));
  for (auto _ : state) {
    ClearSurface(back.Surface, color);
    // Makes the compiler assume the memory is read, so the stores cannot be dropped as useless.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * back.Bytes));
}
// Both bytes of 0 are equal, while 0xF81F has two different ones and cannot be written as a single
// repeated byte.
BENCHMARK(BM_ClearSurface)->Arg(0)->Arg(0xF81F);

// The floor: the same bytes of the same surface zeroed directly.
void BM_ClearSurfaceMemset(benchmark::State& state) {
  TBackBuffer back;
  {
    // One lock spans the whole loop, which keeps its cost out of the timing.
    const TSurfaceLock lock(*back.Surface);
    for (auto _ : state) {
      std::memset(lock.Desc().Surface, 0, back.Bytes);
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * back.Bytes));
}
BENCHMARK(BM_ClearSurfaceMemset);

}  // namespace
