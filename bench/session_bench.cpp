// The world's frame during play: the scripted session's 10,000 game frames on the headless
// display (presenting does nothing there), each timed on its own, with the scene kept between
// frames and with it drawn afresh every frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "tests/ScriptedSession.h"
#include "app/HeadlessHost.h"
#include "world/GameFrame.h"
#include "world/KeptScene.h"

namespace {
void BM_ScriptedSession(benchmark::State& state) {
  const bool kept = state.range(0) != 0;
  std::vector<double> micros;
  micros.reserve(TScriptedSession::Frames);
  TKeptScene::TCounts counts;
  for (auto _ : state) {
    THeadlessHost host;
    TScriptedSession::StartWorld(VELMORA_SOURCE_DIR "/resources/Map.Dat");
    GameSystem->KeepScene = kept;
    TScriptedSession session;
    micros.clear();
    for (int frame = 0; frame < TScriptedSession::Frames; ++frame) {
      session.BetweenFrames(*GameSystem);
      const auto start = std::chrono::steady_clock::now();
      GameFrame();
      const auto end = std::chrono::steady_clock::now();
      micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    counts = GameSystem->Kept->Counts;
    DestroyWorld();
  }
  const auto slowest = std::max_element(micros.begin(), micros.end());
  state.counters["max_frame"] = static_cast<double>(slowest - micros.begin());
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double share) {
    return micros[std::min(micros.size() - 1, static_cast<std::size_t>(share * static_cast<double>(micros.size())))];
  };
  state.counters["median_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = micros.back();
  state.counters["fresh"] = static_cast<double>(counts.Fresh);
  state.counters["moved"] = static_cast<double>(counts.Moved);
  state.counters["patched"] = static_cast<double>(counts.Patched);
}
BENCHMARK(BM_ScriptedSession)->ArgName("kept")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace
