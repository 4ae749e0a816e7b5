// Start-up cost of the background music: FluidSynth reads the soundfont every time a tune loads,
// and the check walks the whole tune.
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "media/DirectMusic.h"
#include "media/MidiCheck.h"
#include "media/MusicEngine.h"
#include "media/MusicSynth.h"
#include "media/SoundDevice.h"
#include "media/TuneRendering.h"
#include "platform/Settings.h"
#include "tests/MidiFiles.h"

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

// The synthesizer's load alone, with the small General MIDI soundfont.
void BM_LoadTuneTimGM6mb(benchmark::State& state) {
  const auto device = DummyDevice();
  if (!device || !std::filesystem::exists(TimGM6mb)) {
    state.SkipWithError("no audio device or no TimGM6mb soundfont");
    return;
  }
  std::ifstream in(TunePath(), std::ios::binary);
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto _ : state) {
    TTune* tune = LoadTune(file, TimGM6mb);
    benchmark::DoNotOptimize(tune);
    FreeTune(tune);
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

// A second of the game's tune as the mixer takes it, a buffer at a time: synthesized, and once a
// whole play has been recorded, from the recording. Its share of a core is the figure.
void TuneSecond(benchmark::State& state, std::size_t recordingBytes) {
  const auto device = DummyDevice();
  const auto loader = TMusicLoader::Create(SoundFontPaths);
  if (!device || !loader) {
    state.SkipWithError("no audio device or no soundfont");
    return;
  }
  std::ifstream in(TunePath(), std::ios::binary);
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TTune* tune = LoadTune(file, loader->SoundFont(), recordingBytes);
  if (tune == nullptr) {
    state.SkipWithError("the tune is refused");
    return;
  }
  StartTune(*tune, -1);
  std::vector<std::int16_t> buffer(std::size_t{TSoundDevice::ChunkFrames} * TSoundDevice::Channels);
  const auto second = [&] {
    for (int frames = 0; frames < TSoundDevice::Frequency; frames += TSoundDevice::ChunkFrames) RenderTune(*tune, buffer);
  };
  // Past the play it records and into the replays: the tune's third play begins after 128 s.
  for (int s = 0; s < 130; ++s) second();
  std::chrono::duration<double> spent{};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    second();
    benchmark::DoNotOptimize(buffer.data());
    spent += std::chrono::steady_clock::now() - start;
  }
  state.counters["core_percent"] = 100.0 * spent.count() / static_cast<double>(state.iterations());
  state.counters["recording_MB"] = static_cast<double>(TuneRecordingBytes(*tune)) / (1 << 20);
  FreeTune(tune);
}

void BM_TuneSecondSynthesized(benchmark::State& state) { TuneSecond(state, 0); }
BENCHMARK(BM_TuneSecondSynthesized)->Unit(benchmark::kMillisecond);

void BM_TuneSecondReplayed(benchmark::State& state) { TuneSecond(state, MaxTuneRecordingBytes); }
BENCHMARK(BM_TuneSecondReplayed)->Unit(benchmark::kMillisecond);

// Our check of the game's tune before it plays.
void BM_CheckTitleMid(benchmark::State& state) {
  std::ifstream in(TunePath(), std::ios::binary);
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto _ : state) benchmark::DoNotOptimize(CheckMidi(file));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_CheckTitleMid);

// The largest tune the check lets through: eight-note chords twenty times a second, up to the size limit.
std::vector<std::uint8_t> LargestTune() {
  midi::TBytes chord;
  for (int i = 0; i < 8; ++i) chord = midi::Cat({chord, midi::NoteOn(0, 48 + i)});
  for (int i = 0; i < 8; ++i) chord = midi::Cat({chord, midi::NoteOff(i == 0 ? 48 : 0, 48 + i)});
  const auto chords = static_cast<int>((MaxMidiBytes - 64) / chord.size());
  return midi::Smf(0, {midi::Cat({midi::Repeat(chord, chords), midi::EndOfTrack()})});
}

// What the main window waits for with the largest tune beside the game: read, check and load.
void BM_LoadTheLargestTune(benchmark::State& state) {
  const auto device = DummyDevice();
  const auto tune = LargestTune();
  const std::string path = (std::filesystem::temp_directory_path() / "velmora_bench_largest.mid").string();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(tune.data()), static_cast<std::streamsize>(tune.size()));
  TDirectMusic music;
  if (!device || !music.Init(device)) {
    state.SkipWithError("no audio device or no soundfont");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(music.LoadMidi(path));
}
BENCHMARK(BM_LoadTheLargestTune)->Unit(benchmark::kMillisecond);

void BM_CheckLargestTune(benchmark::State& state) {
  const auto file = LargestTune();
  if (!CheckMidi(file).Ok()) {
    state.SkipWithError("the largest tune is refused");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(CheckMidi(file));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_CheckLargestTune)->Unit(benchmark::kMillisecond);

// How long the main thread waits for the mixer lock (a footstep takes it) while a tune repeats:
// the sequencer and FluidSynth work inside the audio callback, under that lock. The longest wait is the figure.
void MixerLockWhilePlaying(benchmark::State& state, const std::vector<std::uint8_t>& tune) {
  const auto device = DummyDevice();
  if (!device) {
    state.SkipWithError("no audio device");
    return;
  }
  const std::string path = (std::filesystem::temp_directory_path() / "velmora_bench_lock.mid").string();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(tune.data()), static_cast<std::streamsize>(tune.size()));
  TDirectMusic music;
  music.Init(device);
  if (!music.LoadMidi(path)) {
    state.SkipWithError("the tune is refused");
    return;
  }
  music.Segment->SetRepeats(10000);
  music.Play();
  double longest = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Mix_HaltChannel(0);
    const std::chrono::duration<double, std::milli> waited = std::chrono::steady_clock::now() - start;
    longest = std::max(longest, waited.count());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  state.counters["longest_ms"] = longest;
  music.Stop();
}

void BM_MixerLockWhileTitleMidPlays(benchmark::State& state) {
  std::ifstream in(TunePath(), std::ios::binary);
  MixerLockWhilePlaying(state, {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}
BENCHMARK(BM_MixerLockWhileTitleMidPlays)->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_MixerLockWhileTheLargestTunePlays(benchmark::State& state) { MixerLockWhilePlaying(state, LargestTune()); }
BENCHMARK(BM_MixerLockWhileTheLargestTunePlays)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
