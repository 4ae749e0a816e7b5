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
// The session plays the same frames every time, so each frame's time is its best of these plays:
// a frame the system interrupted once is not taken for a slow one.
constexpr int Plays = 5;

void BM_ScriptedSession(benchmark::State& state) {
  const bool kept = state.range(0) != 0;
  std::vector<double> micros;
  std::vector<bool> fresh;
  TKeptScene::TCounts counts;
  for (auto _ : state) {
    micros.assign(TScriptedSession::Frames, 1e300);
    fresh.assign(TScriptedSession::Frames, false);
    for (int play = 0; play < Plays; ++play) {
      THeadlessHost host;
      TScriptedSession::StartWorld(VELMORA_SOURCE_DIR "/resources/Map.Dat");
      GameSystem->KeepScene = kept;
      TScriptedSession session;
      for (int frame = 0; frame < TScriptedSession::Frames; ++frame) {
        session.BetweenFrames(*GameSystem);
        const std::uint64_t freshBefore = GameSystem->Kept->Counts.Fresh;
        const auto start = std::chrono::steady_clock::now();
        GameFrame();
        const auto end = std::chrono::steady_clock::now();
        const auto at = static_cast<std::size_t>(frame);
        micros[at] = std::min(micros[at], std::chrono::duration<double, std::micro>(end - start).count());
        if (GameSystem->Kept->Counts.Fresh != freshBefore) fresh[at] = true;
      }
      counts = GameSystem->Kept->Counts;
      DestroyWorld();
    }
  }
  // The slowest of the frames not drawn afresh: with the scene kept, all but the first.
  double slowestKept = 0;
  for (std::size_t frame = 0; frame < micros.size(); ++frame)
    if (!fresh[frame]) slowestKept = std::max(slowestKept, micros[frame]);
  const auto slowest = std::max_element(micros.begin(), micros.end());
  state.counters["max_frame"] = static_cast<double>(slowest - micros.begin());
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double share) {
    return micros[std::min(micros.size() - 1, static_cast<std::size_t>(share * static_cast<double>(micros.size())))];
  };
  state.counters["median_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = micros.back();
  state.counters["max_kept_us"] = slowestKept;
  state.counters["fresh"] = static_cast<double>(counts.Fresh);
  state.counters["moved"] = static_cast<double>(counts.Moved);
  state.counters["patched"] = static_cast<double>(counts.Patched);
}
BENCHMARK(BM_ScriptedSession)->ArgName("kept")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace
