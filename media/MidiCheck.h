#pragma once
// Our own reading of a Standard MIDI File before FluidSynth sees it. FluidSynth replays a tune
// inside one audio callback when it lasts no time, and logs its parse errors at every repeat, so
// only tunes it reads cleanly and that pace their work over time may reach the mixer.
#include <cstddef>
#include <cstdint>
#include <span>

enum class TMidiVerdict : std::uint8_t {
  Playable,
  TooLarge,          // more than MaxMidiBytes
  NotMidi,           // no "MThd" header
  BadHeader,         // header length, format, track count or division out of range
  SmpteTiming,       // FluidSynth plays ticks per quarter note only
  TooManyTracks,     // more than MaxMidiTracks
  TruncatedChunk,    // a track the header counts is missing or runs past the file
  ForeignChunk,      // another chunk before the last track: FluidSynth reads tracks back to back
  MalformedTrack,    // an event that does not parse inside its track
  UnsupportedEvent,  // an F7 packet (split sysex, escape): FluidSynth refuses the whole file
  TooLong,           // more ticks than FluidSynth counts
  ZeroLength,        // no time passes: FluidSynth would replay it without end inside one callback
  NoNotes,           // no note-on with a velocity above zero
  TooDense,          // more work in MidiWindowMicroseconds than a mixed buffer can carry
};

struct TMidiCheck {
  TMidiVerdict Why = TMidiVerdict::NotMidi;
  std::uint16_t Format = 0;
  std::uint16_t Tracks = 0;
  std::uint64_t LengthTicks = 0;   // the longest track's total delta time
  std::uint64_t Notes = 0;         // note-ons with a velocity above zero, all tracks
  std::uint64_t Microseconds = 0;  // one play, through the tempo changes
  bool Ok() const { return Why == TMidiVerdict::Playable; }
};

// A tune FluidSynth parses in well under one mixed buffer, at each start and each repeat.
constexpr std::size_t MaxMidiBytes = 512 * 1024;
// FluidSynth silently plays nothing from 128 tracks on.
constexpr std::uint16_t MaxMidiTracks = 127;
// FluidSynth counts ticks in a signed 32-bit number.
constexpr std::uint64_t MaxMidiTicks = 0x7FFFFFFF;
// Work is counted in any span of this much playing time, the tune repeating back to back
// (FluidSynth renders about this much in one go).
constexpr std::uint64_t MidiWindowMicroseconds = 100'000;
// FluidSynth's 256 voices, with room for instruments that layer two per note.
constexpr std::uint64_t MaxMidiNotesPerWindow = 128;
// Every event is parsed again at each repeat and sent in its turn, and a controller reaches each
// sounding voice of its channel: this many with 120 notes sounding cost FluidSynth about 17 ms.
constexpr std::uint64_t MaxMidiEventsPerWindow = 1024;

TMidiCheck CheckMidi(std::span<const std::uint8_t> file);
const char* DescribeMidiVerdict(TMidiVerdict verdict);
