#pragma once
// Our own reading of a Standard MIDI File before FluidSynth sees it. FluidSynth replays a tune
// inside one audio callback when it lasts no time, logs its parse errors at every repeat, and
// reads the whole tune again at each, so only tunes it reads cleanly, that pace their work over
// time and whose events it can hold may reach the mixer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

enum class TMidiVerdict : std::uint8_t {
  Playable,
  TooLarge,          // more than MaxMidiBytes
  TooManyEvents,     // FluidSynth would hold more than MaxMidiSynthBytes for them
  NotMidi,           // no "MThd" header
  BadHeader,         // header length, format, track count or division out of range
  SmpteTiming,       // FluidSynth plays ticks per quarter note only: QuarterNoteTiming first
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
  std::uint64_t Events = 0;        // all tracks' events, end-of-track included
  std::uint64_t Microseconds = 0;  // one play, through the tempo changes
  bool Ok() const { return Why == TMidiVerdict::Playable; }
};

// Far above any tune a player would call a song; the events are what count.
constexpr std::size_t MaxMidiBytes = 16 << 20;
// FluidSynth keeps every event of the tune in a list of its own, about 46 bytes each (measured
// with FluidSynth 2.3), beside its copy of the file, and the mixer reads the file into one more
// while it loads. This keeps the tune's share of the game's memory to two fifths of 200 MB, and
// FluidSynth's reading of it again at each repeat (inside one audio callback) near 50 ms.
constexpr std::uint64_t MidiSynthBytesPerEvent = 48;
constexpr std::uint64_t MaxMidiSynthBytes = 80 << 20;
// What the game, the mixer and FluidSynth hold for a tune of this size and these events: the
// file four times over (ours, the mixer's while it loads, FluidSynth's, and its copies of text
// events), and the events.
constexpr std::uint64_t MidiSynthBytes(std::uint64_t fileBytes, std::uint64_t events) {
  return 4 * fileBytes + events * MidiSynthBytesPerEvent;
}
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

// The same tune in ticks per quarter note, to the same real time: a file in SMPTE timing gets a
// division of frames times ticks per frame and one tempo, at its start and in place of every tempo
// change (which SMPTE timing ignores). Any other file comes back as it is; nullopt when an SMPTE
// file does not parse.
std::optional<std::vector<std::uint8_t>> QuarterNoteTiming(std::span<const std::uint8_t> file);
