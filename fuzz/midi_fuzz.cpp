// Our MIDI check on arbitrary files, with FluidSynth itself as the judge of what it lets through:
// every tune the check takes must parse in FluidSynth without an error and last as long there.
// SMPTE-timed files go through the conversion to quarter notes first, as in the game. The
// sequencer plays whatever comes, checked or not, within the bytes; a checked tune it plays
// event for event as the check counted, repeat after repeat without a gap.
#include <dlfcn.h>
#include <fluidsynth.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "media/MidiCheck.h"
#include "media/MidiSequencer.h"

namespace {

// The mixer's own FluidSynth, reached at run time: only its declarations are compiled in.
class TFluidParser {
 public:
  static TFluidParser& Get() {
    static TFluidParser parser;
    return parser;
  }

  // -1 when FluidSynth logged an error; else its length of the tune in ticks.
  long long Ticks(std::span<const std::uint8_t> file) {
    if (Synth == nullptr) return -2;
    Errors = 0;
    fluid_player_t* player = NewPlayer(Synth);
    AddMem(player, file.data(), file.size());
    Play(player);
    // One block: the player loads the whole file at its first tick.
    constexpr std::size_t Frames = 64;
    std::array<std::int16_t, 2 * Frames> out{};
    WriteS16(Synth, static_cast<int>(Frames), out.data(), 0, 2, out.data(), 1, 2);
    const long long ticks = TotalTicks(player);
    Stop(player);
    DeletePlayer(player);
    SystemReset(Synth);
    return Errors > 0 ? -1 : ticks;
  }

 private:
  TFluidParser() {
    Library = dlopen("libfluidsynth.so.3", RTLD_NOW);
    if (Library == nullptr) return;
    Bind(SetLog, "fluid_set_log_function");
    Bind(NewSettings, "new_fluid_settings");
    Bind(NewSynth, "new_fluid_synth");
    Bind(NewPlayer, "new_fluid_player");
    Bind(AddMem, "fluid_player_add_mem");
    Bind(Play, "fluid_player_play");
    Bind(Stop, "fluid_player_stop");
    Bind(TotalTicks, "fluid_player_get_total_ticks");
    Bind(DeletePlayer, "delete_fluid_player");
    Bind(WriteS16, "fluid_synth_write_s16");
    Bind(SystemReset, "fluid_synth_system_reset");
    if (!Bound) return;
    for (int level : {FLUID_PANIC, FLUID_ERR})
      SetLog(level, [](int, const char*, void* self) { ++static_cast<TFluidParser*>(self)->Errors; }, this);
    for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG}) SetLog(level, nullptr, nullptr);
    Synth = NewSynth(NewSettings());
  }

  template <typename F>
  void Bind(F*& function, const char* name) {
    function = reinterpret_cast<F*>(dlsym(Library, name));
    Bound = Bound && function != nullptr;
  }

  void* Library = nullptr;
  bool Bound = true;
  fluid_synth_t* Synth = nullptr;
  int Errors = 0;
  decltype(fluid_set_log_function)* SetLog = nullptr;
  decltype(new_fluid_settings)* NewSettings = nullptr;
  decltype(new_fluid_synth)* NewSynth = nullptr;
  decltype(new_fluid_player)* NewPlayer = nullptr;
  decltype(fluid_player_add_mem)* AddMem = nullptr;
  decltype(fluid_player_play)* Play = nullptr;
  decltype(fluid_player_stop)* Stop = nullptr;
  decltype(fluid_player_get_total_ticks)* TotalTicks = nullptr;
  decltype(delete_fluid_player)* DeletePlayer = nullptr;
  decltype(fluid_synth_write_s16)* WriteS16 = nullptr;
  decltype(fluid_synth_system_reset)* SystemReset = nullptr;
};

// Counts what the sequencer sends; the sysex bodies and meta data are read through.
class TCountingSink final : public TMidiSink {
 public:
  void Channel(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override {
    if (status < 0x80 || status >= 0xF0 || data1 > 0x7F || data2 > 0x7F) __builtin_trap();
    ++Events;
  }
  void Sysex(std::span<const std::uint8_t> body) override { Touch(body); }
  void Meta(std::uint8_t, std::span<const std::uint8_t> data) override { Touch(data); }
  std::uint64_t Events = 0;
  std::uint32_t Sum = 0;

 private:
  void Touch(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) Sum += b;
    ++Events;
  }
};

// Every play of the tune, to its end; false when it has not ended in that many steps.
bool PlayThrough(TMidiSequencer& sequencer, TCountingSink& sink, int plays) {
  sequencer.Start(plays);
  std::uint64_t last = 0;
  for (int steps = 0; steps < 1'000'000 && !sequencer.Finished(); ++steps) {
    const std::uint64_t next = sequencer.NextMicroseconds();
    if (next < last) __builtin_trap();  // time never goes back
    last = next;
    sequencer.PlayUntil(next, sink);
  }
  return sequencer.Finished();
}

bool Same(const TMidiCheck& a, const TMidiCheck& b) {
  return a.Why == b.Why && a.Format == b.Format && a.Tracks == b.Tracks && a.LengthTicks == b.LengthTicks &&
         a.Notes == b.Notes && a.Microseconds == b.Microseconds;
}

// An SMPTE file in quarter-note timing: the same tune, its ticks lasting the same real time.
void CheckSmpteConversion(std::span<const std::uint8_t> file) {
  const auto converted = QuarterNoteTiming(file);
  if (!converted) return;
  const TMidiCheck check = CheckMidi(*converted);
  if (check.Why == TMidiVerdict::SmpteTiming || converted->size() != file.size() + 7) __builtin_trap();
  // Format 2 plays its tracks one after another, longer than its longest track.
  if (!check.Ok() || check.Format == 2) return;
  const int frames = 256 - (file[12]);
  const int ticksPerFrame = file[13];
  const double perSecond = frames == 29 ? 30000.0 / 1001 * ticksPerFrame : double(frames) * ticksPerFrame;
  const double microseconds = static_cast<double>(check.LengthTicks) * 1e6 / perSecond;
  if (std::abs(microseconds - static_cast<double>(check.Microseconds)) > 1 + microseconds * 1e-9) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  {
    // Unchecked bytes: every read stays inside them, and two plays come to an end.
    TMidiSequencer raw(input);
    TCountingSink sink;
    PlayThrough(raw, sink, 2);
  }
  const auto timed = QuarterNoteTiming(input);
  if (!timed) return 0;
  if (timed->size() != size) CheckSmpteConversion(input);
  // The converted tune goes on through every check below, as the game hands it on.
  const std::span<const std::uint8_t> file(*timed);
  size = file.size();
  const TMidiCheck check = CheckMidi(file);
  if (!check.Ok()) return 0;
  // A playable tune has time, notes and tracks, each note-on taking at least three bytes, and
  // no more than the permitted notes in any window of its repeats.
  if (check.LengthTicks == 0 || check.LengthTicks > MaxMidiTicks || check.Notes == 0 || check.Notes * 3 > size ||
      check.Tracks == 0 || check.Tracks > MaxMidiTracks || check.Format > 2 || size > MaxMidiBytes ||
      check.Microseconds < MidiWindowMicroseconds / (MaxMidiNotesPerWindow + 1))
    __builtin_trap();
  // Bytes after the last track are never read.
  if (size + 16 <= MaxMidiBytes) {
    std::vector<std::uint8_t> longer(file.begin(), file.end());
    longer.resize(size + 16, 0xFF);
    if (!Same(CheckMidi(longer), check)) __builtin_trap();
  }
  // The sequencer sends every event the check counted, and three plays last three times one.
  TMidiSequencer sequencer(file);
  TCountingSink once;
  if (!PlayThrough(sequencer, once, 1) || once.Events != check.Events || sequencer.Elapsed() != check.Microseconds)
    __builtin_trap();
  TCountingSink thrice;
  if (!PlayThrough(sequencer, thrice, 3) || thrice.Events != 3 * check.Events ||
      sequencer.Elapsed() < 3 * check.Microseconds || sequencer.Elapsed() > 3 * check.Microseconds + 2)
    __builtin_trap();
  const long long fluidTicks = TFluidParser::Get().Ticks(file);
  if (fluidTicks != -2 && fluidTicks != static_cast<long long>(check.LengthTicks)) __builtin_trap();
  return 0;
}
