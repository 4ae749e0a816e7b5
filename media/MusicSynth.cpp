#include "media/MusicSynth.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "media/MidiSequencer.h"
#include "media/SoundFontTrial.h"
#include "media/TuneRendering.h"
#include "platform/Texts.h"

namespace {

struct TSettingsDelete {
  void operator()(fluid_settings_t* settings) const { delete_fluid_settings(settings); }
};
struct TSynthDelete {
  void operator()(fluid_synth_t* synth) const { delete_fluid_synth(synth); }
};

// The sequencer's events as FluidSynth calls, exactly as the file has them.
class TSynthSink final : public TMidiSink {
 public:
  explicit TSynthSink(fluid_synth_t* synth) : Synth(synth) {}
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the message's own byte order
  void Channel(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override {
    const int channel = status & 0x0F;
    switch (status & 0xF0) {
      case 0x80: fluid_synth_noteoff(Synth, channel, data1); break;
      case 0x90: fluid_synth_noteon(Synth, channel, data1, data2); break;  // velocity 0 is a note-off
      case 0xA0: fluid_synth_key_pressure(Synth, channel, data1, data2); break;
      case 0xB0: fluid_synth_cc(Synth, channel, data1, data2); break;
      case 0xC0: fluid_synth_program_change(Synth, channel, data1); break;
      case 0xD0: fluid_synth_channel_pressure(Synth, channel, data1); break;
      case 0xE0: fluid_synth_pitch_bend(Synth, channel, data1 | data2 << 7); break;
      default: break;
    }
  }
  void Sysex(std::span<const std::uint8_t> body) override {
    if (body.empty()) return;
    fluid_synth_sysex(Synth, reinterpret_cast<const char*>(body.data()), static_cast<int>(body.size()), nullptr,
                      nullptr, nullptr, 0);
  }

 private:
  fluid_synth_t* Synth;
};

}  // namespace

// What the mixer plays: frames a second and channels a frame.
struct TMixerOutput {
  int Rate = 0;
  int Channels = 0;
};

struct TTune {
  TTune(std::span<const std::uint8_t> file, TMixerOutput output, std::size_t recordingBytes)
      : Sequencer(file), Rate(output.Rate), Channels(output.Channels), RecordingBytes(recordingBytes) {}

  // Called by the mixer on its audio thread, with the stream already silent.
  static void Render(void* self, Uint8* stream, int length) {
    static_cast<TTune*>(self)->Render(reinterpret_cast<std::int16_t*>(stream),
                                      static_cast<std::size_t>(length) / sizeof(std::int16_t));
  }

  void Render(std::int16_t* samples, std::size_t count) {
    const auto channels = static_cast<std::size_t>(Channels);
    const std::size_t frames = count / channels;
    std::size_t done = 0;
    while (done < frames) {
      if (Replays != 0) {
        done += Replay(samples + done * channels, frames - done);
        continue;
      }
      done += Synthesize(samples + done * channels, frames - done);
    }
  }

  // From the first play, with the synthesizer reset; a whole recording stays for this start too.
  void Start(int plays) {
    fluid_synth_system_reset(Synth.get());
    Sequencer.Start(plays);
    Frame = 0;
    SeenPlay = Sequencer.PlaysBegun();
    PlayBegan = 0;
    Recording = false;
    if (!RecordedWhole) Recorded = {};
    Replays = 0;
    Playing = !Sequencer.Finished();
  }

  std::unique_ptr<fluid_settings_t, TSettingsDelete> Settings;
  std::unique_ptr<fluid_synth_t, TSynthDelete> Synth;
  TMidiSequencer Sequencer;
  int Rate;
  int Channels;
  std::size_t RecordingBytes;
  std::atomic<bool> Playing = false;
  // One whole play that followed another, as the mixer took it.
  std::vector<std::int16_t> Recorded;
  bool RecordedWhole = false;

 private:
  // The synthesizer renders up to the next event's frame at most, then the events due there go to
  // it. Returns the frames written.
  std::size_t Synthesize(std::int16_t* at, std::size_t frames) {
    TSynthSink sink(Synth.get());
    std::size_t piece = frames;
    if (!Sequencer.Finished()) {
      const bool caughtUp = Sequencer.PlayUntil(Frame * 1'000'000 / static_cast<std::uint64_t>(Rate), sink);
      const auto rate = static_cast<std::uint64_t>(Rate);
      const std::uint64_t next = Sequencer.Finished() ? UINT64_MAX : Sequencer.NextMicroseconds();
      // Up to the frame of the next event when it falls in this block (compared in time first,
      // so that a tune of days cannot overflow the frame count).
      if (caughtUp && next <= (Frame + piece) * 1'000'000 / rate) {
        const std::uint64_t due = (next * rate + 999'999) / 1'000'000;
        piece = static_cast<std::size_t>(std::min<std::uint64_t>(piece, due > Frame ? due - Frame : 1));
      }
      if (Sequencer.Finished()) Playing = false;
      if (NewPlay() && Replays != 0) return 0;
    }
    // Stereo into the first two channels; a mono device gets the right one.
    const int right = Channels > 1 ? 1 : 0;
    fluid_synth_write_s16(Synth.get(), static_cast<int>(piece), at, 0, Channels, at, right, Channels);
    if (Recording) {
      const std::size_t samples = piece * static_cast<std::size_t>(Channels);
      if (Recorded.capacity() - Recorded.size() >= samples) {
        Recorded.insert(Recorded.end(), at, at + samples);
      } else {
        // Longer than the play before it: not a repeat to stand in for the others.
        Recording = false;
        Recorded = {};
      }
    }
    Frame += piece;
    return piece;
  }

  // At the start of each play: once the sound of the plays before has died away, one play is
  // recorded when more follow it, and from then on the recording stands in for each play but the
  // last. True when a play began.
  bool NewPlay() {
    const int play = Sequencer.PlaysBegun();
    if (play == SeenPlay) return false;
    SeenPlay = play;
    const std::uint64_t previous = Frame - PlayBegan;
    PlayBegan = Frame;
    if (Recording) {
      Recording = false;
      RecordedWhole = !Recorded.empty();
    }
    const int after = Sequencer.PlaysAfterThis();
    if (play < 2 || Frame < TuneSettledSeconds * static_cast<std::uint64_t>(Rate)) return true;
    if (RecordedWhole) {
      Replays = after;
      ReplayAt = 0;
    } else if (after != 0 && previous < RecordingBytes / sizeof(std::int16_t) / static_cast<std::size_t>(Channels)) {
      // The play before is as long as this one, give or take a frame.
      try {
        Recorded.reserve((static_cast<std::size_t>(previous) + 1) * static_cast<std::size_t>(Channels));
        Recording = true;
      } catch (const std::exception&) {
        Recorded = {};  // short of memory: the synthesizer goes on
      }
    }
    return true;
  }

  // From the recording, wrapping at its end until the replays are over; then the play going on
  // runs live as the last, so that its notes ring out after it. Returns the frames written.
  std::size_t Replay(std::int16_t* at, std::size_t frames) {
    const auto channels = static_cast<std::size_t>(Channels);
    const std::size_t length = Recorded.size() / channels;
    const std::size_t piece = std::min(frames, length - ReplayAt);
    std::copy_n(Recorded.data() + ReplayAt * channels, piece * channels, at);
    ReplayAt += piece;
    if (ReplayAt == length) {
      ReplayAt = 0;
      if (Replays > 0 && --Replays == 0) Sequencer.EndAfterThisPlay();
    }
    return piece;
  }

  std::uint64_t Frame = 0;  // the synthesizer's clock: it stands while the recording plays
  int SeenPlay = 0;
  std::uint64_t PlayBegan = 0;  // the frame the play going on began at
  bool Recording = false;
  int Replays = 0;  // recorded plays still to come before the live one; -1 for endless
  std::size_t ReplayAt = 0;
};

bool SoundFontExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

std::uint64_t SoundFontBytes(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<std::uint64_t>(size);
}

bool SoundFontLoads(const std::string& path) { return FluidSynthReadsSoundFont(path); }

TTune* LoadTune(std::span<const std::uint8_t> file, const std::string& soundFont) {
  return LoadTune(file, soundFont, MaxTuneRecordingBytes);
}

TTune* LoadTune(std::span<const std::uint8_t> file, const std::string& soundFont, std::size_t recordingBytes) {
  int rate = 0;
  int channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&rate, &format, &channels) == 0 || format != AUDIO_S16SYS || rate <= 0 || channels <= 0)
    return nullptr;
  // Its warnings come at every voice it cannot start, thousands a second in a dense passage, and
  // writing them would hold up the sound; its errors stay.
  for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
  auto tune = std::make_unique<TTune>(file, TMixerOutput{rate, channels}, recordingBytes);
  tune->Settings.reset(new_fluid_settings());
  if (!tune->Settings) return nullptr;
  fluid_settings_setnum(tune->Settings.get(), "synth.sample-rate", rate);
  tune->Synth.reset(new_fluid_synth(tune->Settings.get()));
  if (!tune->Synth) return nullptr;
  // The trial read the soundfont's instruments; its samples can still fail to load (short of
  // memory), and FluidSynth would then say so in several lines and try it as DLS too. One line.
  const fluid_log_function_t panic = fluid_set_log_function(FLUID_PANIC, nullptr, nullptr);
  const fluid_log_function_t error = fluid_set_log_function(FLUID_ERR, nullptr, nullptr);
  const bool loaded = fluid_synth_sfload(tune->Synth.get(), soundFont.c_str(), 1) != FLUID_FAILED;
  fluid_set_log_function(FLUID_PANIC, panic, nullptr);
  fluid_set_log_function(FLUID_ERR, error, nullptr);
  if (!loaded) {
    std::fprintf(stderr, Text("velmora: the soundfont %s does not load; the tune stays silent.\n"), soundFont.c_str());
    return nullptr;
  }
  return tune.release();
}

void FreeTune(TTune* tune) {
  if (tune == nullptr) return;
  if (Mix_GetMusicHookData() == tune) HaltTune();
  const std::unique_ptr<TTune> owned(tune);
}

bool PlayTune(TTune* tune, int plays) {
  if (tune == nullptr) return false;
  // Unhooked first: from then on the audio thread leaves the tune alone until it is hooked again.
  HaltTune();
  tune->Start(plays);
  Mix_HookMusic(&TTune::Render, tune);
  return true;
}

void HaltTune() {
  auto* playing = static_cast<TTune*>(Mix_GetMusicHookData());
  Mix_HookMusic(nullptr, nullptr);
  if (playing != nullptr) playing->Playing = false;
}

bool TunePlaying() {
  const auto* playing = static_cast<const TTune*>(Mix_GetMusicHookData());
  return playing != nullptr && playing->Playing;
}

void StartTune(TTune& tune, int plays) { tune.Start(plays); }

void RenderTune(TTune& tune, std::span<std::int16_t> samples) { tune.Render(samples.data(), samples.size()); }

std::size_t TuneRecordingBytes(const TTune& tune) { return tune.Recorded.capacity() * sizeof(std::int16_t); }
