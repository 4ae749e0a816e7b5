/*
 * Plays a tune from its bytes by merging its tracks in time order and handing each event to a sink
 * once it is due. The constructor only finds where each track lies; nothing plays until Start sets
 * the read positions. PlayUntil then takes the track whose event comes first, moves the clock to
 * it, plays it and reads the wait before that track's next one. Once the section's tracks have all
 * ended, EndSection goes on to the next section or play, or finishes.
 */
#include "media/MidiSequencer.h"

#include <algorithm>
#include <climits>

#include "media/MidiCheck.h"

namespace {

constexpr std::size_t HeaderBytes = 14;
constexpr std::uint32_t DefaultTempo = 500'000;  // microseconds per quarter note, 120 bpm
constexpr std::uint8_t EndOfTrack = 0x2F;
constexpr std::uint8_t SetTempo = 0x51;

// Most significant byte first: 07 A1 20 gives 500,000. Four bytes at most fit the result.
std::uint32_t Big(std::span<const std::uint8_t> bytes) {
  std::uint32_t value = 0;
  for (std::uint8_t b : bytes) value = value << 8 | b;
  return value;
}

}  // namespace

TMidiSequencer::TMidiSequencer(std::span<const std::uint8_t> file) : File(file) {
  if (File.size() < HeaderBytes || Big(File.subspan(0, 4)) != 0x4D546864) return;  // "MThd"
  const std::uint32_t headerLength = Big(File.subspan(4, 4));
  const std::uint32_t format = Big(File.subspan(8, 2));
  const std::uint32_t tracks = std::min<std::uint32_t>(Big(File.subspan(10, 2)), MaxMidiTracks);
  const std::uint32_t division = Big(File.subspan(12, 2));
  // A refused header leaves Tracks empty, so Start finishes at once, and Division keeps its 1, so
  // no division by zero can follow.
  if (headerLength != 6 || division == 0 || (division & 0x8000) != 0) return;
  Division = static_cast<std::uint16_t>(division);
  Sequential = format == 2;
  std::size_t at = HeaderBytes;
  for (std::uint32_t i = 0; i < tracks && File.size() - at >= 8; ++i) {
    const std::uint32_t id = Big(File.subspan(at, 4));
    const std::uint32_t length = Big(File.subspan(at + 4, 4));
    at += 8;
    // Compared with the bytes left, since at + length could pass the end. This also keeps `at`
    // within the file, so the subtraction in the loop condition cannot wrap.
    if (id != 0x4D54726B || length > File.size() - at) break;  // "MTrk"
    TTrack track;
    track.Begin = at;
    track.End = at + length;
    Tracks.push_back(track);
    at += length;
  }
}

void TMidiSequencer::Start(int plays) {
  Done = Tracks.empty() || plays == 0;
  // Three plays leave 2 after the first.
  PlaysLeft = plays < 0 ? -1 : plays - 1;
  SectionStart = 0;
  Scaled = 0;
  Section = 0;
  PlayTookTime = false;
  Begun = Done ? 0 : 1;
  if (!Done) StartSection();
}

void TMidiSequencer::StartSection() {
  // Each section begins as the tune does, at the default tempo.
  Tick = 0;
  Tempo = DefaultTempo;
  const std::size_t first = Sequential ? Section : 0;
  const std::size_t last = Sequential ? Section + 1 : Tracks.size();
  for (std::size_t i = first; i < last; ++i) {
    TTrack& track = Tracks[i];
    track.Pos = track.Begin;
    track.NextTick = 0;
    track.Running = 0;
    track.Ended = false;
    ReadDelta(track);
  }
}

// Sets NextTick to an absolute tick, so Tick must already stand at the event just played. Seven
// bits come from each byte, and a set high bit means another follows: 81 48 is 1 * 128 + 72 = 200
// ticks. A fourth byte that still asks for more ends the track.
void TMidiSequencer::ReadDelta(TTrack& track) {
  // A track ends at its end-of-track event, at its chunk's end, or where it stops parsing.
  if (track.Pos >= track.End) {
    track.Ended = true;
    return;
  }
  std::uint64_t delta = 0;
  for (int i = 0; i < 4; ++i) {
    if (track.Pos >= track.End) break;
    const std::uint8_t b = File[track.Pos++];
    delta = delta << 7 | (b & 0x7Fu);
    if ((b & 0x80) == 0) {
      track.NextTick = Tick + delta;
      // Past what the check lets through: a tune of damaged bytes ends rather than waits.
      if (track.NextTick > MaxMidiTicks) break;
      return;
    }
  }
  track.Ended = true;
}

const TMidiSequencer::TTrack* TMidiSequencer::NextTrack() const {
  const std::size_t first = Sequential ? Section : 0;
  const std::size_t last = Sequential ? Section + 1 : Tracks.size();
  const TTrack* next = nullptr;
  for (std::size_t i = first; i < last; ++i) {
    const TTrack& track = Tracks[i];
    // Strictly less, so that the earlier track wins a tie.
    if (!track.Ended && (next == nullptr || track.NextTick < next->NextTick)) next = &track;
  }
  return next;
}

TMidiSequencer::TTrack* TMidiSequencer::NextTrack() {
  return const_cast<TTrack*>(static_cast<const TMidiSequencer*>(this)->NextTrack());
}

std::uint64_t TMidiSequencer::NextMicroseconds() const {
  const TTrack* next = NextTrack();
  if (next == nullptr) return SectionStart + Scaled / Division;
  // Tempo is per quarter note and Division is ticks per quarter note: 96 ticks at 500,000 and 480
  // make 100,000 microseconds.
  return SectionStart + (Scaled + (next->NextTick - Tick) * Tempo) / Division;
}

bool TMidiSequencer::PlayUntil(std::uint64_t microseconds, TMidiSink& sink) {
  // Section ends count as steps too, so sections without events cannot keep the loop going.
  for (std::size_t steps = 0; !Done; ++steps) {
    if (steps == MaxEventsAtOnce) return false;
    TTrack* next = NextTrack();
    if (next == nullptr) {
      EndSection();
      continue;
    }
    if (NextMicroseconds() > microseconds) return true;
    // The wait is charged at the old tempo and from the old Tick, so both are used before the
    // event can change the one and the next line the other.
    Scaled += (next->NextTick - Tick) * Tempo;
    Tick = next->NextTick;
    PlayEvent(*next, sink);
    if (!next->Ended) ReadDelta(*next);
  }
  return true;
}

// Bytes that do not parse end this track alone; the others play on.
void TMidiSequencer::PlayEvent(TTrack& track, TMidiSink& sink) {
  const auto left = [&] { return track.End - track.Pos; };
  if (left() == 0) {
    track.Ended = true;
    return;
  }
  std::uint8_t status = File[track.Pos];
  if (status & 0x80)
    ++track.Pos;
  else if (track.Running != 0)
    status = track.Running;
  else {
    track.Ended = true;
    return;
  }

  if (status < 0xF0) {
    track.Running = status;
    const int kind = status & 0xF0;
    const std::size_t count = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
    // Checked before anything is sent, so the sink gets data bytes of 0 to 127 only.
    if (left() < count || (File[track.Pos] & 0x80) || (count == 2 && (File[track.Pos + 1] & 0x80))) {
      track.Ended = true;
      return;
    }
    const std::uint8_t data1 = File[track.Pos];
    const std::uint8_t data2 = count == 2 ? File[track.Pos + 1] : 0;
    track.Pos += count;
    sink.Channel(status, data1, data2);
    return;
  }
  if (status != 0xFF && status != 0xF0 && status != 0xF7) {
    track.Ended = true;
    return;
  }
  // Meta and sysex events cancel running status; each carries its length.
  track.Running = 0;
  std::uint8_t type = 0;
  if (status == 0xFF) {
    if (left() == 0) {
      track.Ended = true;
      return;
    }
    type = File[track.Pos++];
  }
  std::uint64_t length = 0;
  bool parsed = false;
  for (int i = 0; i < 4 && left() > 0; ++i) {
    const std::uint8_t b = File[track.Pos++];
    length = length << 7 | (b & 0x7Fu);
    if ((b & 0x80) == 0) {
      parsed = true;
      break;
    }
  }
  if (!parsed || length > left()) {
    track.Ended = true;
    return;
  }
  const auto data = File.subspan(track.Pos, static_cast<std::size_t>(length));
  track.Pos += static_cast<std::size_t>(length);
  // An F7 packet is stepped over without reaching the sink.
  if (status == 0xF0) sink.Sysex(!data.empty() && data.back() == 0xF7 ? data.first(data.size() - 1) : data);
  if (status != 0xFF) return;
  sink.Meta(type, data);
  if (type == SetTempo && data.size() == 3) {
    // A zero tempo would stop the clock for good.
    if (const std::uint32_t tempo = Big(data); tempo != 0) Tempo = tempo;
  } else if (type == EndOfTrack) {
    track.Ended = true;
  }
}

void TMidiSequencer::EndSection() {
  PlayTookTime = PlayTookTime || Scaled != 0;
  // With Scaled at 1,000 and Division 480, 2 microseconds are added and 40 stay in Scaled.
  SectionStart += Scaled / Division;
  // The part of a microsecond left over goes on into the next section, so no drift builds up.
  Scaled %= Division;
  if (Sequential && Section + 1 < Tracks.size()) {
    ++Section;
    StartSection();
    return;
  }
  // A play that takes no time at all would repeat without end at one instant.
  if (PlaysLeft == 0 || !PlayTookTime) {
    Done = true;
    return;
  }
  if (PlaysLeft > 0) --PlaysLeft;
  // Endless repeats stop counting here rather than overflow.
  if (Begun < INT_MAX) ++Begun;
  Section = 0;
  PlayTookTime = false;
  StartSection();
}
