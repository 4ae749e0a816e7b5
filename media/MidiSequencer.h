#pragma once
// Plays a Standard MIDI File straight from its bytes as time goes: a read position per track,
// the tracks merged by the time of their next event, nothing of the tune copied or listed. A
// tune of millions of events costs no more memory than one of ten.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Where the events go, each at its time.
class TMidiSink {
 public:
  virtual ~TMidiSink() = default;
  // A channel message: status 0x80..0xEF and its one or two data bytes (the second 0 for one).
  virtual void Channel(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) = 0;
  // A system exclusive message, without its F0 and its closing F7.
  virtual void Sysex(std::span<const std::uint8_t> body) = 0;
  // A meta event, end-of-track and tempo among them; the sequencer itself keeps the time.
  virtual void Meta(std::uint8_t /*type*/, std::span<const std::uint8_t> /*data*/) {}
};

class TMidiSequencer {
 public:
  // file: a tune CheckMidi takes, in ticks per quarter note; it must outlive the sequencer. Other
  // bytes play as far as they parse and never make it read outside the span.
  explicit TMidiSequencer(std::span<const std::uint8_t> file);

  // From the first event on; plays: the first play and the repeats, -1 for endless. Each play
  // starts on the tick the one before ends, without a gap.
  void Start(int plays);
  bool Finished() const { return Done; }
  // When the next event is due, in microseconds from the start of the first play; only while
  // not finished.
  std::uint64_t NextMicroseconds() const;
  // Sends every event due at or before `microseconds`, in order: by time, and a track's own in
  // its order, the first track first at the same tick. False when it stopped after
  // MaxEventsAtOnce with more due: a tune the check refused as too dense cannot hold up the sound.
  bool PlayUntil(std::uint64_t microseconds, TMidiSink& sink);
  static constexpr std::size_t MaxEventsAtOnce = 1 << 16;
  // Microseconds from the start to where the last section ended: every play's length once finished.
  std::uint64_t Elapsed() const { return SectionStart; }
  // Plays begun since Start, the one going on among them: 1 in the first.
  int PlaysBegun() const { return Begun; }
  // Plays still to come after the one going on; -1 for endless.
  int PlaysAfterThis() const { return PlaysLeft; }
  // The play going on becomes the last.
  void EndAfterThisPlay() { PlaysLeft = 0; }

 private:
  struct TTrack {
    std::size_t Begin = 0;
    std::size_t End = 0;
    std::size_t Pos = 0;
    std::uint64_t NextTick = 0;
    std::uint8_t Running = 0;
    bool Ended = false;
  };

  void StartSection();
  void ReadDelta(TTrack& track);
  void PlayEvent(TTrack& track, TMidiSink& sink);
  // The unfinished track of the section whose event comes first; nullptr when all have ended.
  TTrack* NextTrack();
  const TTrack* NextTrack() const;
  // After the last track of a section ends: the next section, the next play, or the end.
  void EndSection();

  std::span<const std::uint8_t> File;
  std::uint16_t Division = 1;
  // Format 2 holds independent patterns, played one after another; otherwise one section of all.
  bool Sequential = false;
  std::vector<TTrack> Tracks;
  std::size_t Section = 0;
  int PlaysLeft = 0;  // after this one; -1 for endless
  int Begun = 0;
  bool Done = true;
  bool PlayTookTime = false;

  // The time of this section as microseconds times the division, exactly.
  std::uint64_t Tick = 0;
  std::uint64_t Scaled = 0;
  std::uint32_t Tempo = 0;
  std::uint64_t SectionStart = 0;  // microseconds
};
