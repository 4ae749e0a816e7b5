#include "media/MidiCheck.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "media/MidiSequencer.h"

namespace {

constexpr std::size_t HeaderBytes = 14;
constexpr std::size_t ChunkHeaderBytes = 8;
constexpr std::uint8_t EndOfTrack = 0x2F;
constexpr std::uint8_t SetTempo = 0x51;

// Every read is checked against the bytes left; nothing ever looks past the span.
class TReader {
 public:
  explicit TReader(std::span<const std::uint8_t> bytes) : Bytes(bytes) {}
  std::size_t Left() const { return Bytes.size() - Pos; }
  std::size_t Position() const { return Pos; }
  bool AtEnd() const { return Pos == Bytes.size(); }
  bool Peek(std::uint8_t& out) const {
    if (AtEnd()) return false;
    out = Bytes[Pos];
    return true;
  }
  bool Byte(std::uint8_t& out) {
    if (!Peek(out)) return false;
    ++Pos;
    return true;
  }
  bool Skip(std::size_t count) {
    if (count > Left()) return false;
    Pos += count;
    return true;
  }
  std::span<const std::uint8_t> Take(std::size_t count) {
    count = std::min(count, Left());
    const auto out = Bytes.subspan(Pos, count);
    Pos += count;
    return out;
  }
  std::uint32_t Big(std::size_t count) {
    std::uint32_t value = 0;
    for (std::uint8_t b : Take(count)) value = value << 8 | b;
    return value;
  }
  // A variable-length quantity: seven bits a byte, at most four bytes.
  bool VarLength(std::uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t b = 0;
      if (!Byte(b)) return false;
      out = out << 7 | (b & 0x7Fu);
      if ((b & 0x80) == 0) return true;
    }
    return false;
  }

 private:
  std::span<const std::uint8_t> Bytes;
  std::size_t Pos = 0;
};

// What the walk of the tracks finds, counted only.
struct TTimeline {
  std::uint64_t LengthTicks = 0;
  std::uint64_t Notes = 0;
  std::uint64_t EventCount = 0;
  std::vector<std::size_t> TempoData;  // where each tempo's three bytes are in the file
};

struct TTrackWalk {
  TMidiVerdict Verdict;
  std::uint64_t Ticks;
};

struct TPace {
  TMidiVerdict Verdict;
  std::uint64_t Microseconds;
};

int DataBytes(std::uint8_t status) {
  const int kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// The meta events FluidSynth refuses the file over when their length is not the standard one.
std::optional<std::uint32_t> FixedMetaLength(std::uint8_t type) {
  switch (type) {
    case EndOfTrack: return 0;
    case SetTempo: return 3;
    case 0x54: return 5;  // SMPTE offset
    case 0x58: return 4;  // time signature
    case 0x59: return 2;  // key signature
    default: return std::nullopt;
  }
}

// One track chunk's events; bytes after the end-of-track event are never looked at, by either of
// us. A track that ends without an end-of-track event is taken, as FluidSynth takes it, when its
// events parse cleanly up to the chunk's end and the last is a channel message: FluidSynth keeps
// only some meta and sysex events, and the time before a trailing one it drops would be lost.
// base: where the body starts in the file.
TTrackWalk WalkTrack(std::span<const std::uint8_t> body, std::size_t base, TTimeline& timeline) {
  constexpr auto Malformed = TMidiVerdict::MalformedTrack;
  TReader in(body);
  std::uint8_t running = 0;
  std::uint64_t ticks = 0;
  bool endsOnChannelMessage = true;
  while (!in.AtEnd()) {
    std::uint32_t delta = 0;
    if (!in.VarLength(delta)) return {Malformed, ticks};
    ticks += delta;
    if (ticks > MaxMidiTicks) return {TMidiVerdict::TooLong, ticks};
    std::uint8_t status = 0;
    if (!in.Peek(status)) return {Malformed, ticks};
    if (status & 0x80)
      in.Skip(1);
    else if (running != 0)
      status = running;
    else
      return {Malformed, ticks};

    bool note = false;
    endsOnChannelMessage = status < 0xF0;
    if (status < 0xF0) {
      running = status;
      std::array<std::uint8_t, 2> data{};
      for (int i = 0; i < DataBytes(status); ++i)
        if (!in.Byte(data[i]) || (data[i] & 0x80)) return {Malformed, ticks};
      note = (status & 0xF0) == 0x90 && data[1] > 0;
    } else if (status == 0xFF || status == 0xF0) {
      // Meta and sysex events cancel running status.
      running = 0;
      std::uint8_t type = 0;
      if (status == 0xFF && !in.Byte(type)) return {Malformed, ticks};
      std::uint32_t length = 0;
      if (!in.VarLength(length) || length > in.Left()) return {Malformed, ticks};
      const auto fixed = status == 0xFF ? FixedMetaLength(type) : std::nullopt;
      if (fixed && length != *fixed) return {Malformed, ticks};
      const std::size_t dataAt = base + in.Position();
      const auto data = in.Take(length);
      if (status == 0xFF && type == SetTempo) {
        const std::uint32_t tempo = static_cast<std::uint32_t>(data[0]) << 16 | data[1] << 8 | data[2];
        // A zero tempo would stop the clock: every later tick at the same instant.
        if (tempo == 0) return {Malformed, ticks};
        timeline.TempoData.push_back(dataAt);
      }
      if (status == 0xFF && type == EndOfTrack) {
        ++timeline.EventCount;
        return {TMidiVerdict::Playable, ticks};
      }
    } else if (status == 0xF7) {
      return {TMidiVerdict::UnsupportedEvent, ticks};
    } else {
      // System common and real-time messages have no place in a file.
      return {Malformed, ticks};
    }
    timeline.Notes += note ? 1 : 0;
    ++timeline.EventCount;
  }
  return {endsOnChannelMessage ? TMidiVerdict::Playable : Malformed, ticks};
}

// Counts every event the sequencer plays, notes apart, each at the time it is due.
class TPaceSink final : public TMidiSink {
 public:
  void Channel(std::uint8_t status, std::uint8_t, std::uint8_t data2) override {
    ++Events;
    if ((status & 0xF0) == 0x90 && data2 > 0) ++Notes;
  }
  void Sysex(std::span<const std::uint8_t>) override { ++Events; }
  void Meta(std::uint8_t, std::span<const std::uint8_t>) override { ++Events; }
  std::uint64_t Events = 0;
  std::uint64_t Notes = 0;
};

// The times of the last few events, to count those within a window of the newest; it never
// holds more than the limit and one.
class TWindow {
 public:
  explicit TWindow(std::uint64_t limit) : Limit(limit) {}
  // count events at `time`, the times never going back; false once more than the limit fall in
  // a span of MidiWindowMicroseconds.
  bool Add(std::uint64_t time, std::uint64_t count) {
    while (!Times.empty() && Times.front().Time + MidiWindowMicroseconds <= time) {
      Held -= Times.front().Count;
      Times.pop_front();
    }
    if (count == 0) return true;
    Times.push_back({time, count});
    Held += count;
    return Held <= Limit;
  }

 private:
  struct TAt {
    std::uint64_t Time;
    std::uint64_t Count;
  };
  std::uint64_t Limit;
  std::uint64_t Held = 0;
  std::deque<TAt> Times;
};

// Plays the tune through the sequencer as the game will, the repeats back to back, counting the
// work in every window of time; nothing is kept for the events but the last window's.
TPace CheckPace(std::span<const std::uint8_t> file) {
  TMidiSequencer sequencer(file);
  TPaceSink once;
  sequencer.Start(1);
  while (!sequencer.Finished()) sequencer.PlayUntil(UINT64_MAX, once);
  const std::uint64_t period = sequencer.Elapsed();
  constexpr auto Dense = TMidiVerdict::TooDense;
  if (period == 0) return {Dense, period};
  // Whole plays inside one window: each brings all its work.
  const std::uint64_t whole = MidiWindowMicroseconds / period;
  if (whole * once.Notes > MaxMidiNotesPerWindow || whole * once.Events > MaxMidiEventsPerWindow)
    return {Dense, period};
  // Every window that ends within the first play and one window more: later ones repeat these.
  TWindow notes(MaxMidiNotesPerWindow), events(MaxMidiEventsPerWindow);
  sequencer.Start(static_cast<int>(whole + 2));
  while (!sequencer.Finished()) {
    const std::uint64_t time = sequencer.NextMicroseconds();
    if (time > period + MidiWindowMicroseconds) break;
    TPaceSink at;
    sequencer.PlayUntil(time, at);
    if (!notes.Add(time, at.Notes) || !events.Add(time, at.Events)) return {Dense, period};
  }
  return {TMidiVerdict::Playable, period};
}

struct THeader {
  std::uint32_t Length = 0;
  std::uint16_t Format = 0;
  std::uint16_t Tracks = 0;
  std::uint16_t Division = 0;
};

std::optional<THeader> ReadHeader(std::span<const std::uint8_t> file) {
  TReader in(file);
  if (in.Left() < HeaderBytes || in.Big(4) != 0x4D546864) return std::nullopt;  // "MThd"
  THeader header;
  header.Length = in.Big(4);
  header.Format = static_cast<std::uint16_t>(in.Big(2));
  header.Tracks = static_cast<std::uint16_t>(in.Big(2));
  header.Division = static_cast<std::uint16_t>(in.Big(2));
  return header;
}

// The tracks the header counts, from just after it.
TMidiVerdict WalkTracks(std::span<const std::uint8_t> file, std::uint16_t tracks, TTimeline& timeline) {
  TReader in(file);
  in.Skip(HeaderBytes);
  for (std::uint16_t track = 0; track < tracks; ++track) {
    if (in.Left() < ChunkHeaderBytes) return TMidiVerdict::TruncatedChunk;
    const std::uint32_t id = in.Big(4);
    const std::uint32_t length = in.Big(4);
    if (length > in.Left()) return TMidiVerdict::TruncatedChunk;
    if (id != 0x4D54726B) return TMidiVerdict::ForeignChunk;  // "MTrk"
    const std::size_t base = in.Position();
    const TTrackWalk walk = WalkTrack(in.Take(length), base, timeline);
    if (walk.Verdict != TMidiVerdict::Playable) return walk.Verdict;
    timeline.LengthTicks = std::max(timeline.LengthTicks, walk.Ticks);
  }
  return TMidiVerdict::Playable;
}

TMidiVerdict Check(std::span<const std::uint8_t> file, TMidiCheck& out) {
  if (file.size() > MaxMidiBytes) return TMidiVerdict::TooLarge;
  const auto header = ReadHeader(file);
  if (!header) return TMidiVerdict::NotMidi;
  // FluidSynth takes exactly the six header bytes of formats 0 to 2.
  out.Format = header->Format;
  out.Tracks = header->Tracks;
  if (header->Length != 6 || out.Format > 2 || out.Tracks == 0 || header->Division == 0) return TMidiVerdict::BadHeader;
  if (header->Division & 0x8000) return TMidiVerdict::SmpteTiming;
  if (out.Tracks > MaxMidiTracks) return TMidiVerdict::TooManyTracks;

  TTimeline timeline;
  if (const TMidiVerdict verdict = WalkTracks(file, out.Tracks, timeline); verdict != TMidiVerdict::Playable)
    return verdict;
  out.Events = timeline.EventCount;
  out.LengthTicks = timeline.LengthTicks;
  out.Notes = timeline.Notes;
  if (out.LengthTicks == 0) return TMidiVerdict::ZeroLength;
  if (out.Notes == 0) return TMidiVerdict::NoNotes;
  const TPace pace = CheckPace(file);
  out.Microseconds = pace.Microseconds;
  return pace.Verdict;
}

}  // namespace

TMidiCheck CheckMidi(std::span<const std::uint8_t> file) {
  TMidiCheck out;
  out.Why = Check(file, out);
  return out;
}

const char* DescribeMidiVerdict(TMidiVerdict verdict) {
  switch (verdict) {
    case TMidiVerdict::Playable: return "playable";
    case TMidiVerdict::TooLarge: return "too large";
    case TMidiVerdict::NotMidi: return "not a MIDI file";
    case TMidiVerdict::BadHeader: return "bad header";
    case TMidiVerdict::SmpteTiming: return "SMPTE timing";
    case TMidiVerdict::TooManyTracks: return "too many tracks";
    case TMidiVerdict::TruncatedChunk: return "truncated chunk";
    case TMidiVerdict::ForeignChunk: return "chunk other than a track";
    case TMidiVerdict::MalformedTrack: return "malformed track";
    case TMidiVerdict::UnsupportedEvent: return "F7 packet";
    case TMidiVerdict::TooLong: return "too long";
    case TMidiVerdict::ZeroLength: return "zero length";
    case TMidiVerdict::NoNotes: return "no notes";
    case TMidiVerdict::TooDense: return "too dense";
  }
  return "unknown";
}

std::optional<std::vector<std::uint8_t>> QuarterNoteTiming(std::span<const std::uint8_t> file) {
  std::vector<std::uint8_t> out(file.begin(), file.end());
  const auto header = ReadHeader(file);
  if (!header || (header->Division & 0x8000) == 0) return out;
  // The high byte is minus the frames a second (-29 for 29.97 drop-frame), the low one the ticks a frame.
  const int frames = 256 - (header->Division >> 8);
  const int ticksPerFrame = header->Division & 0xFF;
  if (header->Length != 6 || header->Tracks == 0 || ticksPerFrame == 0 || (frames != 24 && frames != 25 &&
                                                                          frames != 29 && frames != 30))
    return std::nullopt;
  TTimeline timeline;
  if (WalkTracks(file, header->Tracks, timeline) != TMidiVerdict::Playable) return std::nullopt;

  // One second is frames x ticks-per-frame ticks: that many a quarter note, a quarter note a second.
  // Drop-frame runs at 30000/1001 frames a second: counted as 30, with a quarter note 1.001 s.
  const auto division = static_cast<std::uint16_t>((frames == 29 ? 30 : frames) * ticksPerFrame);
  const std::uint32_t tempo = frames == 29 ? 1'001'000 : 1'000'000;
  const std::array<std::uint8_t, 3> tempoBytes{static_cast<std::uint8_t>(tempo >> 16),
                                               static_cast<std::uint8_t>(tempo >> 8), static_cast<std::uint8_t>(tempo)};
  out[12] = static_cast<std::uint8_t>(division >> 8);
  out[13] = static_cast<std::uint8_t>(division);
  for (const std::size_t at : timeline.TempoData) std::copy(tempoBytes.begin(), tempoBytes.end(), out.begin() + at);

  // The tempo from the first tick on, at the head of the first track (right after the header).
  constexpr std::size_t TrackLengthAt = HeaderBytes + 4;
  constexpr std::size_t FirstEventAt = HeaderBytes + ChunkHeaderBytes;
  std::uint32_t length = 0;
  for (std::size_t i = 0; i < 4; ++i) length = length << 8 | out[TrackLengthAt + i];
  const std::array<std::uint8_t, 7> event{0x00, 0xFF, SetTempo, 0x03, tempoBytes[0], tempoBytes[1], tempoBytes[2]};
  if (length > UINT32_MAX - event.size()) return std::nullopt;
  length += static_cast<std::uint32_t>(event.size());
  for (std::size_t i = 0; i < 4; ++i) out[TrackLengthAt + i] = static_cast<std::uint8_t>(length >> (8 * (3 - i)));
  out.insert(out.begin() + FirstEventAt, event.begin(), event.end());
  return out;
}
