#pragma once
// Standard MIDI Files written byte by byte, for the check's table and the music player's tests.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace midi {

using TBytes = std::vector<std::uint8_t>;

inline TBytes Cat(std::initializer_list<TBytes> parts) {
  TBytes out;
  for (const TBytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

inline TBytes Repeat(const TBytes& part, int times) {
  TBytes out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Seven bits a byte, most significant first.
inline TBytes Vlq(std::uint32_t value) {
  TBytes out{static_cast<std::uint8_t>(value & 0x7F)};
  while ((value >>= 7) != 0) out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
  return out;
}

inline TBytes Big(std::uint32_t value, int bytes) {
  TBytes out;
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
  return out;
}

// A chunk; claimed replaces the length written in its header.
inline TBytes Chunk(const std::string& id, const TBytes& body, std::optional<std::uint32_t> claimed = {}) {
  return Cat({TBytes(id.begin(), id.end()), Big(claimed.value_or(static_cast<std::uint32_t>(body.size())), 4), body});
}

inline TBytes Header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division = 480) {
  return Chunk("MThd", Cat({Big(format, 2), Big(tracks, 2), Big(division, 2)}));
}

inline TBytes Track(const TBytes& events, std::optional<std::uint32_t> claimed = {}) {
  return Chunk("MTrk", events, claimed);
}

// A header counting the given track bodies, then the tracks.
inline TBytes Smf(std::uint16_t format, const std::vector<TBytes>& tracks, std::uint16_t division = 480) {
  TBytes out = Header(format, static_cast<std::uint16_t>(tracks.size()), division);
  for (const TBytes& events : tracks) out = Cat({out, Track(events)});
  return out;
}

// Events, each with its delta time.
inline TBytes Event(std::uint32_t delta, const TBytes& bytes) { return Cat({Vlq(delta), bytes}); }
inline TBytes NoteOn(std::uint32_t delta, int key, int velocity = 100, int channel = 0) {
  return Event(delta, {static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(key),
                       static_cast<std::uint8_t>(velocity)});
}
inline TBytes NoteOff(std::uint32_t delta, int key, int channel = 0) {
  return Event(delta, {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(key), 64});
}
inline TBytes Program(std::uint32_t delta, int program, int channel = 0) {
  return Event(delta, {static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(program)});
}
inline TBytes Controller(std::uint32_t delta, int controller, int value, int channel = 0) {
  return Event(delta, {static_cast<std::uint8_t>(0xB0 | channel), static_cast<std::uint8_t>(controller),
                       static_cast<std::uint8_t>(value)});
}
inline TBytes Meta(std::uint32_t delta, std::uint8_t type, const TBytes& data) {
  return Cat({Vlq(delta), {0xFF, type}, Vlq(static_cast<std::uint32_t>(data.size())), data});
}
inline TBytes Tempo(std::uint32_t delta, std::uint32_t microsecondsPerQuarter) {
  return Meta(delta, 0x51, Big(microsecondsPerQuarter, 3));
}
inline TBytes EndOfTrack(std::uint32_t delta = 0) { return Meta(delta, 0x2F, {}); }
// status 0xF0 (a sysex message or its first packet) or 0xF7 (a continuation packet or an escape).
inline TBytes Sysex(std::uint32_t delta, std::uint8_t status, const TBytes& data) {
  return Cat({Vlq(delta), {status}, Vlq(static_cast<std::uint32_t>(data.size())), data});
}

// Middle C held for `ticks`, at 480 ticks a quarter note and 120 bpm unless told otherwise.
inline TBytes OneNote(std::uint32_t ticks, int key = 60) { return Cat({NoteOn(0, key), NoteOff(ticks, key)}); }

inline TBytes Piano(std::uint32_t ticks) { return Smf(0, {Cat({Program(0, 0), OneNote(ticks), EndOfTrack()})}); }

inline TBytes NoteOnsAtOnce(int count) {
  TBytes events;
  for (int i = 0; i < count; ++i) events = Cat({events, NoteOn(0, 40 + i % 40)});
  return events;
}

// The tune that froze the game: 2,000 note-ons at delta 0 and nothing that takes time.
inline TBytes AllAtOnce() { return Smf(0, {Cat({NoteOnsAtOnce(2000), EndOfTrack()})}); }

// A GM reset sent as two packets: F0 without its closing F7, then the rest in an F7 packet.
inline TBytes SplitSysex() {
  return Smf(0, {Cat({Sysex(0, 0xF0, {0x7E, 0x7F}), Sysex(10, 0xF7, {0x09, 0x01, 0xF7}), Program(0, 0),
                      OneNote(960), EndOfTrack()})});
}

}  // namespace midi
