#pragma once
// The desktop synthesizer's rendering, for the tests and benchmarks that drive it without the
// mixer's audio thread.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "media/MusicSynth.h"

// A tune that repeats is the same from play to play once the sound of its start has faded: one
// play is recorded then, and the plays after it but the last come from the recording instead of
// the synthesizer, which costs a hundredth of a percent of a core in place of one percent. The
// recording may take this much memory: the game's own tune takes 11 MB, one of three minutes fits.
constexpr std::size_t MaxTuneRecordingBytes = std::size_t{32} << 20;
// The play recorded is the first, the tune's first aside, to begin this long after the start: by
// then the notes and echoes of the plays before it have faded, as they have at every later play.
constexpr std::uint64_t TuneSettledSeconds = 10;

// LoadTune with another limit on the recording; 0 never records.
TTune* LoadTune(std::span<const std::uint8_t> file, const std::string& soundFont, std::size_t recordingBytes);
// PlayTune without hooking it to the mixer.
void StartTune(TTune& tune, int plays);
// What the mixer's hook does with each buffer: the tune's next interleaved samples, overwritten.
void RenderTune(TTune& tune, std::span<std::int16_t> samples);
// The memory its recording holds; only while no audio thread renders it.
std::size_t TuneRecordingBytes(const TTune& tune);
