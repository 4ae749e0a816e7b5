#include "media/MidiCheck.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

constexpr std::size_t HeaderBytes = 14;
constexpr std::size_t ChunkHeaderBytes = 8;
constexpr std::uint32_t DefaultTempo = 500'000;  // microseconds per quarter note, 120 bpm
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

struct TTempoChange {
  std::uint64_t Tick;
  std::uint32_t Tempo;
};

struct TEvent {
  std::uint64_t Tick;
  bool Note;
};

// All tracks' events, as the timing check needs them; only counted unless Keep.
struct TTimeline {
  bool Keep = true;
  std::uint16_t Division = 0;
  std::uint64_t LengthTicks = 0;
  std::uint64_t Notes = 0;
  std::uint64_t EventCount = 0;
  std::vector<TEvent> Events;
  std::vector<TTempoChange> Tempos;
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
        timeline.Tempos.push_back({ticks, tempo});
        timeline.TempoData.push_back(dataAt);
      }
      if (status == 0xFF && type == EndOfTrack) {
        ++timeline.EventCount;
        if (timeline.Keep) timeline.Events.push_back({ticks, false});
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
    if (timeline.Keep) timeline.Events.push_back({ticks, note});
  }
  return {endsOnChannelMessage ? TMidiVerdict::Playable : Malformed, ticks};
}

// The most of `times` (sorted, within [0, period]) that fall in any span of `window`, the
// tune playing over and over.
double MostInWindow(const std::vector<double>& times, double period, double window) {
  const std::size_t n = times.size();
  if (n == 0) return 0;
  const double whole = std::floor(window / period);
  const double rest = window - whole * period;
  const auto at = [&](std::size_t k) { return k < n ? times[k] : times[k - n] + period; };
  std::size_t best = 0;
  for (std::size_t i = 0, j = 0; i < n; ++i) {
    j = std::max(j, i);
    while (j < i + n && at(j) < times[i] + rest) ++j;
    best = std::max(best, j - i);
  }
  return whole * static_cast<double>(n) + static_cast<double>(best);
}

// Plays the timeline through its tempo changes, which apply to every track from their tick on.
TPace CheckPace(TTimeline& timeline) {
  const std::uint16_t division = timeline.Division;
  std::stable_sort(timeline.Tempos.begin(), timeline.Tempos.end(),
                   [](const auto& a, const auto& b) { return a.Tick < b.Tick; });
  std::sort(timeline.Events.begin(), timeline.Events.end(), [](const auto& a, const auto& b) { return a.Tick < b.Tick; });
  std::size_t nextTempo = 0;
  std::uint64_t segmentTick = 0;
  double segmentStart = 0;
  std::uint32_t tempo = DefaultTempo;
  const auto timeAt = [&](std::uint64_t tick) {
    while (nextTempo < timeline.Tempos.size() && timeline.Tempos[nextTempo].Tick < tick) {
      const auto& change = timeline.Tempos[nextTempo++];
      segmentStart += static_cast<double>(change.Tick - segmentTick) * tempo / division;
      segmentTick = change.Tick;
      tempo = change.Tempo;
    }
    return segmentStart + static_cast<double>(tick - segmentTick) * tempo / division;
  };
  std::vector<double> notes, events;
  events.reserve(timeline.Events.size());
  for (const TEvent& event : timeline.Events) {
    const double time = timeAt(event.Tick);
    events.push_back(time);
    if (event.Note) notes.push_back(time);
  }
  const double period = timeAt(timeline.LengthTicks);
  const auto microseconds = static_cast<std::uint64_t>(std::llround(period));
  constexpr auto window = static_cast<double>(MidiWindowMicroseconds);
  if (MostInWindow(notes, period, window) > static_cast<double>(MaxMidiNotesPerWindow) ||
      MostInWindow(events, period, window) > static_cast<double>(MaxMidiEventsPerWindow))
    return {TMidiVerdict::TooDense, microseconds};
  return {TMidiVerdict::Playable, microseconds};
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

  // Counted first, so that a tune FluidSynth could not hold costs no memory here either.
  TTimeline count;
  count.Keep = false;
  count.Division = header->Division;
  if (const TMidiVerdict verdict = WalkTracks(file, out.Tracks, count); verdict != TMidiVerdict::Playable)
    return verdict;
  out.Events = count.EventCount;
  if (MidiSynthBytes(file.size(), out.Events) > MaxMidiSynthBytes) return TMidiVerdict::TooManyEvents;

  TTimeline timeline;
  timeline.Division = header->Division;
  timeline.Events.reserve(static_cast<std::size_t>(count.EventCount));
  WalkTracks(file, out.Tracks, timeline);
  out.LengthTicks = timeline.LengthTicks;
  out.Notes = timeline.Notes;
  if (out.LengthTicks == 0) return TMidiVerdict::ZeroLength;
  if (out.Notes == 0) return TMidiVerdict::NoNotes;
  const TPace pace = CheckPace(timeline);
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
    case TMidiVerdict::TooManyEvents: return "more events than the synthesizer may hold";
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
  timeline.Keep = false;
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
