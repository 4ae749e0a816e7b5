// The sequencer on tunes written byte by byte: what it sends, and when.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "MidiFiles.h"
#include "media/MidiCheck.h"
#include "media/MidiSequencer.h"

namespace {

using namespace midi;

struct TSent {
  std::uint64_t Microseconds;
  TBytes Bytes;  // a channel message as it stands, F0 and the body for a sysex, FF and the type for a meta
  bool operator==(const TSent&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TSent& sent) {
  out << sent.Microseconds << ":";
  for (std::uint8_t b : sent.Bytes) out << " " << std::hex << int(b) << std::dec;
  return out;
}

class TRecorder final : public TMidiSink {
 public:
  void Channel(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override {
    const int kind = status & 0xF0;
    Sent.push_back({Now, kind == 0xC0 || kind == 0xD0 ? TBytes{status, data1} : TBytes{status, data1, data2}});
  }
  void Sysex(std::span<const std::uint8_t> body) override {
    Sent.push_back({Now, Cat({{0xF0}, TBytes(body.begin(), body.end())})});
  }
  void Meta(std::uint8_t type, std::span<const std::uint8_t>) override { Sent.push_back({Now, {0xFF, type}}); }
  std::uint64_t Now = 0;
  std::vector<TSent> Sent;
};

// Every event of `plays` plays, each stamped with the time the sequencer gave it.
std::vector<TSent> PlayAll(const TBytes& file, int plays, std::uint64_t* elapsed = nullptr) {
  TMidiSequencer sequencer(file);
  TRecorder recorder;
  sequencer.Start(plays);
  while (!sequencer.Finished()) {
    recorder.Now = sequencer.NextMicroseconds();
    sequencer.PlayUntil(recorder.Now, recorder);
  }
  if (elapsed != nullptr) *elapsed = sequencer.Elapsed();
  return recorder.Sent;
}

std::vector<TSent> ChannelOnly(const std::vector<TSent>& sent) {
  std::vector<TSent> out;
  for (const TSent& s : sent)
    if (s.Bytes[0] < 0xF0) out.push_back(s);
  return out;
}

// At 480 ticks a quarter and 120 bpm a tick is 1041.67 microseconds; 96 ticks are 100 ms.
TEST(MidiSequencer, TracksMergeByTimeThroughEveryTracksTempoChanges) {
  // The first track halves the tempo's speed after 480 ticks; the second runs on running status.
  const TBytes tune = Smf(1, {Cat({Tempo(480, 1'000'000), EndOfTrack()}),
                              Cat({NoteOn(0, 60), Event(480, {62, 100}), Event(480, {64, 100}), NoteOff(0, 60),
                                   EndOfTrack()})});
  EXPECT_THAT(ChannelOnly(PlayAll(tune, 1)),
              ::testing::ElementsAre(TSent{0, {0x90, 60, 100}}, TSent{500'000, {0x90, 62, 100}},
                                     TSent{1'500'000, {0x90, 64, 100}}, TSent{1'500'000, {0x80, 60, 64}}));
  // At one tick, the first track's event goes first.
  const TBytes same = Smf(1, {Cat({NoteOn(96, 40), EndOfTrack()}), Cat({NoteOn(96, 50), EndOfTrack()})});
  EXPECT_THAT(ChannelOnly(PlayAll(same, 1)),
              ::testing::ElementsAre(TSent{100'000, {0x90, 40, 100}}, TSent{100'000, {0x90, 50, 100}}));
}

TEST(MidiSequencer, FormatTwoPlaysItsTracksOneAfterAnother) {
  const TBytes tune = Smf(2, {Cat({Tempo(0, 250'000), OneNote(480, 60), EndOfTrack()}),
                              Cat({OneNote(480, 62), EndOfTrack()})});
  std::uint64_t elapsed = 0;
  // The second pattern starts where the first ends, at the default tempo again.
  EXPECT_THAT(ChannelOnly(PlayAll(tune, 1, &elapsed)),
              ::testing::ElementsAre(TSent{0, {0x90, 60, 100}}, TSent{250'000, {0x80, 60, 64}},
                                     TSent{250'000, {0x90, 62, 100}}, TSent{750'000, {0x80, 62, 64}}));
  EXPECT_EQ(elapsed, 750'000u);
}

TEST(MidiSequencer, RepeatsFollowWithoutAGapAndWithoutDrift) {
  // 7 ticks of a 480 division at 120 bpm: 7291.67 microseconds, not a whole number.
  const TBytes tune = Smf(0, {Cat({NoteOn(0, 60), NoteOff(7, 60), EndOfTrack()})});
  std::uint64_t elapsed = 0;
  const auto sent = ChannelOnly(PlayAll(tune, 1000, &elapsed));
  ASSERT_EQ(sent.size(), 2000u);
  EXPECT_EQ(sent[2].Microseconds, 7291u);
  EXPECT_EQ(sent[1998].Microseconds, 999u * 7 * 500'000 / 480);
  EXPECT_EQ(elapsed, 1000u * 7 * 500'000 / 480);
}

TEST(MidiSequencer, CountsItsPlaysAndCanMakeTheOneGoingOnTheLast) {
  // Format 2: a play is both patterns, 100 ms each.
  const TBytes tune = Smf(2, {Cat({OneNote(96, 60), EndOfTrack()}), Cat({OneNote(96, 62), EndOfTrack()})});
  TMidiSequencer sequencer(tune);
  TRecorder recorder;
  sequencer.Start(-1);
  std::vector<std::pair<int, int>> seen;  // plays begun, plays after, at each 50 ms
  for (std::uint64_t now = 0; now <= 650'000; now += 50'000) {
    sequencer.PlayUntil(now, recorder);
    seen.emplace_back(sequencer.PlaysBegun(), sequencer.PlaysAfterThis());
    if (now == 450'000) sequencer.EndAfterThisPlay();
  }
  EXPECT_THAT(seen, ::testing::ElementsAre(std::pair{1, -1}, std::pair{1, -1}, std::pair{1, -1}, std::pair{1, -1},
                                           std::pair{2, -1}, std::pair{2, -1}, std::pair{2, -1}, std::pair{2, -1},
                                           std::pair{3, -1}, std::pair{3, -1}, std::pair{3, 0}, std::pair{3, 0},
                                           std::pair{3, 0}, std::pair{3, 0}));
  EXPECT_TRUE(sequencer.Finished());
  EXPECT_EQ(sequencer.Elapsed(), 600'000u);
  sequencer.Start(2);
  EXPECT_EQ(sequencer.PlaysBegun(), 1);
  EXPECT_EQ(sequencer.PlaysAfterThis(), 1);
}

TEST(MidiSequencer, SysexAndMetaPassAndNothingAfterTheEndOfTrack) {
  const TBytes tune = Smf(1, {Cat({Sysex(0, 0xF0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}), Meta(0, 0x01, {'a'}), OneNote(96),
                                   EndOfTrack(), OneNote(96, 70)}),
                              // Without an end-of-track: it ends with its chunk.
                              Cat({Program(0, 5), Controller(0, 7, 90), Event(96, {0xE0, 0x00, 0x40})})});
  EXPECT_THAT(PlayAll(tune, 1),
              ::testing::ElementsAre(TSent{0, {0xF0, 0x7E, 0x7F, 0x09, 0x01}}, TSent{0, {0xFF, 0x01}},
                                     TSent{0, {0x90, 60, 100}}, TSent{0, {0xC0, 5}}, TSent{0, {0xB0, 7, 90}},
                                     TSent{100'000, {0x80, 60, 64}}, TSent{100'000, {0xFF, 0x2F}},
                                     TSent{100'000, {0xE0, 0x00, 0x40}}));
}

// Tunes the check refuses cannot make the sequencer wait, loop or read past them.
TEST(MidiSequencer, RefusedTunesEndOrYieldInsteadOfHoldingUpTheSound) {
  // No time at all, played without end: it stops after the first play.
  EXPECT_EQ(ChannelOnly(PlayAll(AllAtOnce(), -1)).size(), 2000u);
  // A track cut inside a delta time: what parses plays, once, as it took no time.
  const TBytes cut = Smf(0, {Cat({Program(0, 0), NoteOn(0, 60), TBytes{0x83}})});
  EXPECT_EQ(ChannelOnly(PlayAll(cut, 3)).size(), 2u);
  // A chunk that claims more than the file holds is not played at all.
  EXPECT_TRUE(PlayAll(Cat({Header(0, 1), Track(Cat({OneNote(480), EndOfTrack()}), 100)}), 3).empty());
  // Far more events at one instant than a mixed buffer should carry: they come in portions.
  const TBytes burst = Smf(0, {Cat({Repeat(Controller(0, 7, 1), 200'000), NoteOn(0, 60), EndOfTrack(1)})});
  TMidiSequencer sequencer(burst);
  TRecorder recorder;
  sequencer.Start(1);
  EXPECT_FALSE(sequencer.PlayUntil(0, recorder));
  EXPECT_EQ(recorder.Sent.size(), TMidiSequencer::MaxEventsAtOnce);
  // Not a MIDI file at all: nothing to play.
  const TBytes wave{'R', 'I', 'F', 'F', 0, 0, 0, 0};
  TMidiSequencer none(wave);
  none.Start(-1);
  EXPECT_TRUE(none.Finished());
}

}  // namespace
