// Start-up cost of the background music: FluidSynth reads the soundfont every time a tune loads.
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/DirectMusic.h"
#include "media/SoundDevice.h"

namespace {

constexpr const char* TimGM6mb = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The game's tune, or a one-note stand-in while resources/Title.Mid is still empty.
std::string TunePath() {
  const std::string game = std::string(VELMORA_SOURCE_DIR) + "/resources/Title.Mid";
  std::error_code error;
  if (std::filesystem::file_size(game, error) > 0) return game;
  const std::string standIn = (std::filesystem::temp_directory_path() / "velmora_bench_Title.Mid").string();
  const std::vector<unsigned char> midi = {
      'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 16,
      0, 0xC0, 0, 0, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80, 0x3C, 0x40, 0, 0xFF, 0x2F, 0};
  std::ofstream(standIn, std::ios::binary).write(reinterpret_cast<const char*>(midi.data()),
                                                  static_cast<std::streamsize>(midi.size()));
  return standIn;
}

std::shared_ptr<TSoundDevice> DummyDevice() {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return TSoundDevice::Open();
}

// Mix_LoadMUS alone, with the small General MIDI soundfont.
void BM_LoadTuneTimGM6mb(benchmark::State& state) {
  const auto device = DummyDevice();
  if (!device || !std::filesystem::exists(TimGM6mb)) {
    state.SkipWithError("no audio device or no TimGM6mb soundfont");
    return;
  }
  const std::string tune = TunePath();
  Mix_SetSoundFonts(TimGM6mb);
  for (auto _ : state) {
    Mix_Music* music = Mix_LoadMUSType_RW(SDL_RWFromFile(tune.c_str(), "rb"), MUS_MID, 1);
    benchmark::DoNotOptimize(music);
    Mix_FreeMusic(music);
  }
}
BENCHMARK(BM_LoadTuneTimGM6mb)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// What the main window pays at start: init, load with the first soundfont found, repeats, play.
void BM_MusicStartUp(benchmark::State& state) {
  const auto device = DummyDevice();
  if (!device) {
    state.SkipWithError("no audio device");
    return;
  }
  const std::string tune = TunePath();
  for (auto _ : state) {
    TDirectMusic music;
    music.Init(device);
    music.LoadMidi(tune);
    if (music.Segment) music.Segment->SetRepeats(10000);
    benchmark::DoNotOptimize(music.Play());
    music.Stop();
  }
}
BENCHMARK(BM_MusicStartUp)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
