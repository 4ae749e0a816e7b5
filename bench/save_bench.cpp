// The cost of Ctrl+S to the frames: the scripted session's 10,000 game frames with the scene
// kept, a save started every 500th frame as the main window starts it (the map as it stands
// handed to the background writer), that frame's time including the hand-over. The writes
// themselves (flushed to the disk) run on the writer's thread meanwhile.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "tests/ScriptedSession.h"
#include "app/HeadlessHost.h"
#include "platform/BackgroundWrite.h"
#include "world/GameFrame.h"
#include "world/MapSave.h"

namespace {
void BM_ScriptedSessionSaving(benchmark::State& state) {
  constexpr int SaveEvery = 500;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("velmora_save_bench_" + std::to_string(::getpid()));
  const std::string path = (folder / "velmora" / "Map.Dat").string();
  std::vector<double> frames, saves, handovers;
  int written = 0;
  for (auto _ : state) {
    THeadlessHost host;
    TScriptedSession::StartWorld(VELMORA_SOURCE_DIR "/resources/Map.Dat");
    TScriptedSession session;
    frames.clear();
    saves.clear();
    handovers.clear();
    {
      TBackgroundWriter writer;
      for (int frame = 0; frame < TScriptedSession::Frames; ++frame) {
        session.BetweenFrames(*GameSystem);
        const bool saving = frame % SaveEvery == SaveEvery / 2;
        const auto start = std::chrono::steady_clock::now();
        if (saving) {
          writer.Write(path, MapAsItStands(*GameSystem));
          handovers.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        GameFrame();
        while (writer.TakeResult()) ++written;
        const auto end = std::chrono::steady_clock::now();
        const double micros = std::chrono::duration<double, std::micro>(end - start).count();
        frames.push_back(micros);
        if (saving) saves.push_back(micros);
      }
    }
    DestroyWorld();
  }
  std::filesystem::remove_all(folder);
  std::sort(frames.begin(), frames.end());
  std::sort(saves.begin(), saves.end());
  state.counters["median_us"] = frames[frames.size() / 2];
  state.counters["max_us"] = frames.back();
  state.counters["save_frame_median_us"] = saves[saves.size() / 2];
  state.counters["save_frame_max_us"] = saves.back();
  std::sort(handovers.begin(), handovers.end());
  state.counters["handover_median_us"] = handovers[handovers.size() / 2];
  state.counters["handover_max_us"] = handovers.back();
  state.counters["saves_written"] = written;
}
BENCHMARK(BM_ScriptedSessionSaving)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace
