#pragma once
// Our own reading of a Standard MIDI File before it plays: only tunes that parse cleanly, take
// time and pace their work over it reach the sequencer and FluidSynth. The check walks the bytes
// and keeps nothing for the events, so a tune of millions of them costs no memory here.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

enum class TMidiVerdict : std::uint8_t {
  Playable,
  TooLarge,          // more than MaxMidiBytes
  NotMidi,           // no "MThd" header
  BadHeader,         // header length, format, track count or division out of range
  SmpteTiming,       // the sequencer plays ticks per quarter note only: QuarterNoteTiming first
  TooManyTracks,     // more than MaxMidiTracks
  TruncatedChunk,    // a track the header counts is missing or runs past the file
  ForeignChunk,      // another chunk before the last track: FluidSynth reads tracks back to back
  MalformedTrack,    // an event that does not parse inside its track
  UnsupportedEvent,  // an F7 packet (split sysex, escape): FluidSynth refuses the whole file
  TooLong,           // more ticks than FluidSynth counts
  ZeroLength,        // no time passes: it would repeat without end at one instant
  NoNotes,           // no note-on with a velocity above zero
  TooDense,          // more work in MidiWindowMicroseconds than a mixed buffer can carry
};

struct TMidiCheck {
  TMidiVerdict Why = TMidiVerdict::NotMidi;
  std::uint16_t Format = 0;
  std::uint16_t Tracks = 0;
  std::uint64_t LengthTicks = 0;   // the longest track's total delta time
  std::uint64_t Notes = 0;         // note-ons with a velocity above zero, all tracks
  std::uint64_t Events = 0;        // all tracks' events, end-of-track included
  std::uint64_t Microseconds = 0;  // one play as the sequencer plays it, through the tempo changes
  bool Ok() const { return Why == TMidiVerdict::Playable; }
};

// Far above any tune a player would call a song: the sequencer plays from the bytes themselves,
// so this is what a tune costs in memory.
constexpr std::size_t MaxMidiBytes = 16 << 20;
// The sequencer looks over every track for each event it plays.
constexpr std::uint16_t MaxMidiTracks = 127;
// Tick counts stay in a signed 32-bit number, as FluidSynth's own player keeps them.
constexpr std::uint64_t MaxMidiTicks = 0x7FFFFFFF;
// Work is counted in any span of this much playing time, the tune repeating back to back
// (about four of the mixer's buffers).
constexpr std::uint64_t MidiWindowMicroseconds = 100'000;
// FluidSynth's 256 voices, with room for instruments that layer two per note.
constexpr std::uint64_t MaxMidiNotesPerWindow = 128;
// A controller reaches each sounding voice of its channel: this many with 120 notes sounding cost
// FluidSynth about 17 ms.
constexpr std::uint64_t MaxMidiEventsPerWindow = 1024;

TMidiCheck CheckMidi(std::span<const std::uint8_t> file);
const char* DescribeMidiVerdict(TMidiVerdict verdict);

// The same tune in ticks per quarter note, to the same real time: a file in SMPTE timing gets a
// division of frames times ticks per frame and one tempo, at its start and in place of every tempo
// change (which SMPTE timing ignores). Any other file comes back as it is; nullopt when an SMPTE
// file does not parse.
std::optional<std::vector<std::uint8_t>> QuarterNoteTiming(std::span<const std::uint8_t> file);
