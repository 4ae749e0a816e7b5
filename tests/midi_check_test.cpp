// Our reading of Standard MIDI Files: what may reach FluidSynth, and how long it lasts.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "MidiFiles.h"
#include "media/MidiCheck.h"

namespace {

using namespace midi;
using V = TMidiVerdict;

// An exactly sized heap block, so the sanitizer sees any read past the file.
TMidiCheck CheckExact(const TBytes& file) {
  // An empty file gives a block of no bytes, so reading even its first byte is out of bounds.
  auto heap = std::make_unique<std::uint8_t[]>(file.size());
  std::copy(file.begin(), file.end(), heap.get());
  // The block is freed as this returns, so the tests read only the verdict and plain numbers out
  // of the result.
  return CheckMidi({heap.get(), file.size()});
}

// `count` note-ons at one instant, released together a quarter note later; the track ends a
// quarter note after that.
TBytes Chord(int count) {
  // The note-ons and note-offs are gathered apart and joined at the end, so every note has begun
  // before the first one is released.
  TBytes on, off;
  for (int i = 0; i < count; ++i) {
    // Keys run from 20 to 119, within a data byte's 0 to 127, and each further hundred notes moves
    // to the next channel, so no note repeats another: with `count` 128, 100 notes sound on
    // channel 0 and 28 on channel 1.
    on = Cat({on, NoteOn(0, 20 + i % 100, 100, i / 100)});
    // A delta counts from the event before it, so only the first note-off waits the 480 ticks; the
    // others follow at 0 and land on the same tick.
    off = Cat({off, NoteOff(i == 0 ? 480 : 0, 20 + i % 100, i / 100)});
  }
  // The last 480 ticks keep the releases away from the next repeat's note-ons. What is judged is
  // then the chord alone: 128 notes last 960 ticks and play, 129 are too dense.
  return Smf(0, {Cat({on, off, EndOfTrack(480)})});
}

struct TCase {
  const char* Name;
  TBytes File;
  TMidiVerdict Verdict;
  // Rows that expect a refusal leave this and `Notes` at 0, as the test returns before it compares
  // them. A playable row has to set both.
  std::uint64_t LengthTicks = 0;  // checked for playable files
  std::uint64_t Notes = 0;
};

// GoogleTest finds this by argument lookup and prints the name in place of the whole struct, whose
// file can be larger than MaxMidiBytes.
void PrintTo(const TCase& c, std::ostream* os) { *os << c.Name; }

// Builds every row anew, as the files come from helpers at run time and cannot be constants.
// ValuesIn copies the rows, so nothing here has to outlive the call.
std::vector<TCase> Cases() {
  const TBytes note = OneNote(480);
  const TBytes eot = EndOfTrack();
  const TBytes valid = Smf(0, {Cat({note, eot})});
  std::vector<TBytes> many(127, Cat({note, eot}));
  // Taken while `many` still holds 127 tracks; the push below makes it 128 for the refused file.
  // Even 128 notes at once are let through, as Chord(128) shows, so the number of tracks alone
  // decides between the two.
  const TBytes tracks127 = Smf(1, many);
  many.push_back(Cat({note, eot}));
  const TBytes tracks128 = Smf(1, many);
  // With a note: the controllers and its note-on at the start, its note-off and the end of
  // track half a second later, where they meet the next repeat's start.
  const auto controllersAndANote = [](std::uint64_t count) {
    TBytes controllers;
    // All at delta 0. The value wraps at 128 because a data byte with its high bit set would be
    // read as a status.
    for (std::uint64_t i = 0; i < count; ++i) controllers = Cat({controllers, Controller(0, 7, static_cast<int>(i % 128))});
    // Three events join the controllers where the end meets the next start: note-on, note-off and
    // end of track. A count of MaxMidiEventsPerWindow - 3 therefore reaches the limit exactly, and
    // - 2 goes one over.
    return Smf(0, {Cat({controllers, NoteOn(0, 60), NoteOff(480, 60), EndOfTrack()})});
  };
  TBytes spread;  // 100 notes a tick apart
  // The first note is on tick 0 and the last on tick 99. At a tempo of one microsecond a quarter,
  // these and the 480 ticks after them last about 1.2 microseconds. A hundred notes alone are
  // below the 128 allowed at once; it is the repeats that pile up.
  for (int i = 0; i < 100; ++i) spread = Cat({spread, NoteOn(i == 0 ? 0 : 1, 30 + i % 60)});

  // Most refused rows carry a valid note beside their one fault, so a verdict such as NoNotes or
  // ZeroLength cannot stand in for the one meant. A delta holds at most 0x0FFFFFFF, four bytes of
  // seven bits, so the tick limit is reached in steps: 8 x 268,435,455 + 7 = 2,147,483,647, which
  // the row expects to equal MaxMidiTicks, and a last delta of 8 is one too many. Seventy notes at
  // each end of a tune make 140 where the repeat joins, over the 128.
  return {
      // What plays, and how long it lasts.
      {"Format0", valid, V::Playable, 480, 1},
      {"Format1TakesTheLongerTrack", Smf(1, {Cat({note, eot}), Cat({OneNote(1500), EndOfTrack(420)})}), V::Playable,
       1920, 2},
      {"Format2", Smf(2, {Cat({OneNote(960), eot}), Cat({note, eot})}), V::Playable, 960, 2},
      {"RunningStatusWithVelocityZeroOffs",
       Smf(0, {Cat({NoteOn(0, 60), Event(0, {64, 100}), Event(480, {60, 0}), Event(0, {64, 0}), eot})}),
       V::Playable, 480, 2},
      {"MetaAndSysexLengthsOfTwoBytes",
       Smf(0, {Cat({Meta(0, 0x01, TBytes(200, 'a')), Sysex(0, 0xF0, Cat({TBytes(129, 0x11), {0xF7}})), note, eot})}),
       V::Playable, 480, 1},
      {"EmptySysexAndTextAndAnUnknownMeta", Smf(0, {Cat({Sysex(0, 0xF0, {}), Meta(0, 0x01, {}), Meta(0, 0x7F, {1, 2}), note, eot})}),
       V::Playable, 480, 1},
      {"EndOfTrackMissingAtTheFilesEnd", Smf(0, {note}), V::Playable, 480, 1},
      {"EndOfTrackMissingBeforeTheNextTrack", Smf(1, {OneNote(240), Cat({note, eot})}), V::Playable, 480, 2},
      {"EmptyTrackBesideAPlayingOne", Smf(1, {{}, Cat({note, eot})}), V::Playable, 480, 1},
      {"EventsAfterTheEndOfTrackAreNotPlayed", Smf(0, {Cat({note, eot, OneNote(4800)})}), V::Playable, 480, 1},
      {"ChunksAfterTheLastTrackAreIgnored", Cat({valid, Chunk("XFIH", {1, 2, 3})}), V::Playable, 480, 1},
      {"LongestDeltaOfFourBytes", Smf(0, {Cat({note, EndOfTrack(0x0FFFFFFF)})}), V::Playable, 0x0FFFFFFF + 480, 1},
      {"HundredAndTwentySevenTracks", tracks127, V::Playable, 480, 127},
      {"HundredAndTwentyEightNotesAtOnce", Chord(128), V::Playable, 960, 128},
      // Files that are not a Standard MIDI File.
      {"Empty", {}, V::NotMidi},
      {"HeaderCutShort", TBytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}, V::NotMidi},
      {"RiffInstead", Cat({TBytes{'R', 'I', 'F', 'F'}, TBytes(40, 0)}), V::NotMidi},
      {"HeaderOfEightBytes", Cat({Chunk("MThd", Cat({Big(0, 2), Big(1, 2), Big(480, 2), Big(0, 2)})), Track(Cat({note, eot}))}),
       V::BadHeader},
      {"FormatThree", Cat({Header(3, 1), Track(Cat({note, eot}))}), V::BadHeader},
      {"NoTracks", Cat({Header(1, 0), Track(Cat({note, eot}))}), V::BadHeader},
      {"ZeroTicksAQuarter", Smf(0, {Cat({note, eot})}, 0), V::BadHeader},
      {"SmpteDivision", Smf(0, {Cat({note, eot})}, 0xE728), V::SmpteTiming},
      {"HundredAndTwentyEightTracks", tracks128, V::TooManyTracks},
      {"TrackLengthBeyondTheFile", Cat({Header(0, 1), Track(Cat({note, eot}), 100)}), V::TruncatedChunk},
      {"TrackLengthOfFourGigabytes", Cat({Header(0, 1), Track(Cat({note, eot}), 0xFFFFFFFF)}), V::TruncatedChunk},
      {"FewerTracksThanCounted", Cat({Header(1, 3), Track(Cat({note, eot}))}), V::TruncatedChunk},
      {"ChunkHeaderCutShort", Cat({Header(1, 2), Track(Cat({note, eot})), TBytes{'M', 'T', 'r'}}), V::TruncatedChunk},
      {"UnknownChunkBeforeTheTrack", Cat({Header(0, 1), Chunk("XFIH", {1, 2}), Track(Cat({note, eot}))}),
       V::ForeignChunk},
      // Tracks that do not parse.
      {"DeltaOfFiveBytes", Smf(0, {Cat({TBytes{0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 100}, note, eot})}),
       V::MalformedTrack},
      {"DataByteWithoutStatus", Smf(0, {Cat({Event(0, {60, 100}), note, eot})}), V::MalformedTrack},
      {"RunningStatusAfterAMeta", Smf(0, {Cat({NoteOn(0, 60), Meta(0, 0x01, {'a'}), Event(480, {60, 0}), eot})}),
       V::MalformedTrack},
      {"RunningStatusAfterASysex", Smf(0, {Cat({NoteOn(0, 60), Sysex(0, 0xF0, {0xF7}), Event(480, {60, 0}), eot})}),
       V::MalformedTrack},
      {"StatusByteWhereDataBelongs", Smf(0, {Cat({Event(0, {0x90, 60, 0xE4}), note, eot})}), V::MalformedTrack},
      {"NoteCutByTheChunksEnd", Smf(0, {Cat({note, Event(0, {0x90, 60})})}), V::MalformedTrack},
      {"DeltaCutByTheChunksEnd", Smf(0, {Cat({note, TBytes{0x81}})}), V::MalformedTrack},
      {"MetaLengthBeyondTheTrack", Smf(0, {Cat({Event(0, {0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F, 'a'}), note, eot})}),
       V::MalformedTrack},
      {"SysexLengthBeyondTheTrack", Smf(0, {Cat({Event(0, {0xF0, 0x20, 0x7E}), note, eot})}), V::MalformedTrack},
      // FluidSynth drops a trailing sequence number or empty sysex, and the time before it.
      {"EndOfTrackMissingAfterAMeta", Smf(0, {Cat({note, Meta(47, 0x00, {})})}), V::MalformedTrack},
      // A meta event whose data ends exactly where its track does, in the last track and before another.
      {"MetaRunningToTheEndOfTheFile", Smf(0, {Cat({note, Meta(0, 0x01, TBytes(130, 'a'))})}), V::MalformedTrack},
      {"MetaRunningToTheEndOfATrack",
       Cat({Header(1, 2), Track(Cat({note, Meta(0, 0x01, TBytes(130, 'a'))})), Track(Cat({note, eot}))}),
       V::MalformedTrack},
      {"MetaClaimingOneByteMoreThanItsTrack",
       Cat({Header(1, 2), Track(Cat({note, Vlq(0), {0xFF, 0x01}, Vlq(131), TBytes(130, 'a')})),
            Track(Cat({note, eot}))}),
       V::MalformedTrack},
      {"EndOfTrackMissingAfterASysex", Smf(0, {Cat({note, Sysex(47, 0xF0, {})})}), V::MalformedTrack},
      {"EndOfTrackWithData", Smf(0, {Cat({note, Meta(0, 0x2F, {0})})}), V::MalformedTrack},
      {"TempoOfTwoBytes", Smf(0, {Cat({Meta(0, 0x51, {7, 0xA1}), note, eot})}), V::MalformedTrack},
      {"TempoOfZero", Smf(0, {Cat({Tempo(0, 0), note, eot})}), V::MalformedTrack},
      {"TimeSignatureOfThreeBytes", Smf(0, {Cat({Meta(0, 0x58, {4, 2, 24}), note, eot})}), V::MalformedTrack},
      {"KeySignatureOfOneByte", Smf(0, {Cat({Meta(0, 0x59, {0}), note, eot})}), V::MalformedTrack},
      {"SmpteOffsetOfFourBytes", Smf(0, {Cat({Meta(0, 0x54, {0, 0, 0, 0}), note, eot})}), V::MalformedTrack},
      {"RealTimeClockByte", Smf(0, {Cat({Event(0, {0xF8}), note, eot})}), V::MalformedTrack},
      {"SongSelect", Smf(0, {Cat({Event(0, {0xF3, 1}), note, eot})}), V::MalformedTrack},
      {"SplitSysex", SplitSysex(), V::UnsupportedEvent},
      {"EscapedSongSelect", Smf(0, {Cat({Sysex(0, 0xF7, {0xF3, 0x01}), note, eot})}), V::UnsupportedEvent},
      // Tunes that cannot play as music.
      {"MoreTicksThanFluidSynthCounts", Smf(0, {Cat({note, Repeat(Controller(0x0FFFFFFF, 7, 100), 8), eot})}),
       V::TooLong},
      {"AtTheTickLimit", Smf(0, {Cat({NoteOn(0, 60), Repeat(Controller(0x0FFFFFFF, 7, 100), 8), NoteOff(7, 60), eot})}),
       V::Playable, MaxMidiTicks, 1},
      {"OneTickOverTheLimit",
       Smf(0, {Cat({NoteOn(0, 60), Repeat(Controller(0x0FFFFFFF, 7, 100), 8), NoteOff(8, 60), eot})}), V::TooLong},
      {"ZeroLength", Smf(0, {Cat({NoteOn(0, 60), NoteOff(0, 60), eot})}), V::ZeroLength},
      {"TwoThousandNoteOnsAtDeltaZero", AllAtOnce(), V::ZeroLength},
      {"NoNotes", Smf(0, {Cat({Program(0, 5), Controller(0, 7, 100), EndOfTrack(960)})}), V::NoNotes},
      {"VelocityZeroOnly", Smf(0, {Cat({NoteOn(0, 60, 0), NoteOff(480, 60), eot})}), V::NoNotes},
      {"HundredAndTwentyNineNotesAtOnce", Chord(129), V::TooDense},
      {"TwoThousandNoteOnsThenOneTick", Smf(0, {Cat({NoteOnsAtOnce(2000), EndOfTrack(1)})}), V::TooDense},
      // Seventy at the end and seventy more as the repeat starts.
      {"NotesAtTheEndMeetTheRepeatsStart",
       Smf(0, {Cat({NoteOnsAtOnce(70), Event(960, {0x80, 40, 0}), NoteOnsAtOnce(70), EndOfTrack()})}), V::TooDense},
      {"ATempoThatPlaysEveryTickAtOnce", Smf(0, {Cat({Tempo(0, 1), spread, EndOfTrack(480)})}), V::TooDense},
      {"TwoNotesRepeatedEveryMillisecond", Smf(0, {Cat({NoteOn(0, 60), NoteOn(0, 64), EndOfTrack(1)})}), V::TooDense},
      {"ControllersUpToTheLimit", controllersAndANote(MaxMidiEventsPerWindow - 3), V::Playable, 480, 1},
      {"OneControllerOverTheLimit", controllersAndANote(MaxMidiEventsPerWindow - 2), V::TooDense},
      {"TooLarge", Cat({valid, TBytes(MaxMidiBytes, 0)}), V::TooLarge},
  };
}

class MidiCheckTable : public ::testing::TestWithParam<TCase> {};

TEST_P(MidiCheckTable, VerdictAndLength) {
  const TCase& c = GetParam();
  const TMidiCheck check = CheckExact(c.File);
  // Stops here on a wrong verdict, since the length and the count are only compared for a file
  // that was accepted as expected.
  ASSERT_EQ(check.Why, c.Verdict) << DescribeMidiVerdict(check.Why);
  if (!check.Ok()) return;
  EXPECT_EQ(check.LengthTicks, c.LengthTicks);
  // Only note-ons with a velocity count: the running-status row has four note events, two of them
  // with velocity 0, and expects 2.
  EXPECT_EQ(check.Notes, c.Notes);
}

// The name becomes part of the test's name, so each row needs its own, of letters, digits and
// underscores only; GoogleTest stops at a duplicate or a space.
INSTANTIATE_TEST_SUITE_P(Files, MidiCheckTable, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(MidiCheck, EveryCutOfAPlayableFileIsRefused) {
  // The chunk lengths are written for the whole file and stay so in each cut. That sets a cut
  // apart from the playable rows without an end of track, whose chunk length fits what is there.
  const TBytes file = Smf(1, {Cat({Tempo(0, 400000), Meta(0, 0x03, {'t'}), EndOfTrack()}),
                              Cat({Sysex(0, 0xF0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}), Program(0, 0), OneNote(480),
                                   Event(0, {0x90, 62, 90}), Event(240, {62, 0}), EndOfTrack()})});
  // Without this, a file refused for some other reason would let the whole loop below pass.
  ASSERT_TRUE(CheckExact(file).Ok());
  // Runs from no bytes at all to one short of the whole, so cuts fall inside the header, between
  // chunks and inside events.
  for (std::size_t size = 0; size < file.size(); ++size)
    EXPECT_FALSE(CheckExact(TBytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size))).Ok()) << size;
}

// Each stretch of ticks is timed at the tempo in force, 500,000 microseconds a quarter until a
// change. Halfway to double speed: 480 ticks take 500,000 and the next 480 take 250,000, together
// 750,000.
TEST(MidiCheck, LengthInTimeFollowsEveryTracksTempoChanges) {
  struct {
    const char* Name;
    TBytes File;
    std::uint64_t Microseconds;
  } cases[] = {
      {"DefaultTempo", Smf(0, {Cat({OneNote(960), EndOfTrack()})}), 1'000'000},
      {"TwiceAsFastHalfway", Smf(0, {Cat({NoteOn(0, 60), Tempo(480, 250'000), NoteOff(480, 60), EndOfTrack()})}),
       750'000},
      // The tempo track holds no notes; its change still paces the other track.
      {"FromTheTempoTrack", Smf(1, {Cat({Tempo(480, 1'000'000), EndOfTrack()}), Cat({OneNote(960), EndOfTrack()})}),
       1'500'000},
      {"NinetySixTicksAQuarter", Smf(0, {Cat({OneNote(96), EndOfTrack()})}, 96), 500'000},
  };
  for (const auto& c : cases) {
    const TMidiCheck check = CheckExact(c.File);
    ASSERT_TRUE(check.Ok()) << c.Name << ": " << DescribeMidiVerdict(check.Why);
    // Compared exactly, as the lengths and tempos are chosen to give whole microseconds.
    EXPECT_EQ(check.Microseconds, c.Microseconds) << c.Name;
  }
}

// SMPTE timing counts ticks of frames; the same tune in quarter notes lasts as long, tempo changes
// (which SMPTE timing ignores) made harmless, and FluidSynth plays it.
TEST(MidiCheck, SmpteTimingBecomesQuarterNotesOfTheSameRealTime) {
  const auto smpte = [](int frames, int ticksPerFrame) {
    // The high byte is the frame rate as a negative number in two's complement, the low byte the
    // ticks in a frame. 25 frames of 40 ticks: 256 - 25 = 231, or 0xE7, and 40 is 0x28, giving
    // 0xE728, the division of the SmpteDivision row above.
    return static_cast<std::uint16_t>((256 - frames) << 8 | ticksPerFrame);
  };
  // Ticks a second are frames times ticks: 30 x 80 = 2400, so 1200 ticks last half a second. The
  // code 29 means 30,000/1001 frames a second, so 3000 ticks of 100 a frame are 30 frames, or
  // 1.001 seconds.
  const struct {
    const char* Name;
    TBytes File;
    std::uint64_t Microseconds;  // 0: not convertible
  } cases[] = {
      {"25 frames of 40 ticks", Smf(0, {Cat({Program(0, 0), OneNote(1000), EndOfTrack()})}, smpte(25, 40)), 1'000'000},
      {"30 frames of 80 ticks", Smf(0, {Cat({OneNote(1200), EndOfTrack()})}, smpte(30, 80)), 500'000},
      {"24 frames of 4 ticks", Smf(0, {Cat({OneNote(96), EndOfTrack()})}, smpte(24, 4)), 1'000'000},
      {"29.97 drop-frame of 100 ticks", Smf(0, {Cat({OneNote(3000), EndOfTrack()})}, smpte(29, 100)), 1'001'000},
      {"255 ticks a frame", Smf(0, {Cat({OneNote(30 * 255), EndOfTrack()})}, smpte(30, 255)), 1'000'000},
      {"tempo changes ignored", Smf(1, {Cat({Tempo(0, 250'000), Tempo(500, 4'000'000), EndOfTrack()}),
                                        Cat({OneNote(1000), EndOfTrack()})},
                                    smpte(25, 40)),
       1'000'000},
      {"no ticks a frame", Smf(0, {Cat({OneNote(100), EndOfTrack()})}, smpte(25, 0)), 0},
      {"23 frames", Smf(0, {Cat({OneNote(100), EndOfTrack()})}, smpte(23, 40)), 0},
      {"a track cut short", Cat({Header(0, 1, smpte(25, 40)), Track(OneNote(1000), 100)}), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Holds for the rows that cannot be converted too, the cut track among them: the timing is
    // reported ahead of a chunk that runs past the file.
    ASSERT_EQ(CheckExact(c.File).Why, V::SmpteTiming);
    // The same exact block as in CheckExact, here for the converter, which reads the file on its
    // own.
    auto heap = std::make_unique<std::uint8_t[]>(c.File.size());
    std::copy(c.File.begin(), c.File.end(), heap.get());
    const auto converted = QuarterNoteTiming({heap.get(), c.File.size()});
    // An assertion, because the lines below look inside the result.
    ASSERT_EQ(converted.has_value(), c.Microseconds != 0);
    if (!converted) continue;
    const TMidiCheck check = CheckExact(*converted);
    ASSERT_TRUE(check.Ok()) << DescribeMidiVerdict(check.Why);
    EXPECT_EQ(check.Microseconds, c.Microseconds);
    // Seven bytes are one tempo event at delta 0: the delta, FF 51 03 and three bytes of tempo.
    // The row with tempo changes of its own grows by no more than the others.
    EXPECT_EQ(converted->size(), c.File.size() + 7);
  }
  // Quarter-note files come back as they are.
  const TBytes plain = Piano(480);
  // An empty result would differ from `plain`, so this also shows that the call succeeds.
  EXPECT_EQ(QuarterNoteTiming(plain), plain);
}

// Nothing is kept for the events: a valid tune plays however many it has, up to the size limit.
TEST(MidiCheck, ATuneOfMillionsOfEventsOrOfSixteenMegabytesOfTextPlays) {
  // Eight bytes and 48 ticks, 50 milliseconds at the default tempo, so the notes stay far enough
  // apart not to count as dense.
  const TBytes pair = Cat({NoteOn(0, 60), NoteOff(48, 60)});
  // As many pairs as fit: four million events.
  const std::uint64_t pairs = (MaxMidiBytes - 64) / pair.size();
  const TBytes notes = Smf(0, {Cat({Repeat(pair, static_cast<int>(pairs)), EndOfTrack()})});
  ASSERT_LE(notes.size(), MaxMidiBytes);
  const TMidiCheck dense = CheckMidi(notes);
  EXPECT_TRUE(dense.Ok()) << DescribeMidiVerdict(dense.Why);
  // Two for each pair and one for the end of track, which counts as an event.
  EXPECT_EQ(dense.Events, 2 * pairs + 1);
  // Multiplied before dividing, so that nothing is rounded off early; each pair comes to 50,000.
  EXPECT_EQ(dense.Microseconds, pairs * 48 * 500'000 / 480);
  // Sixteen megabytes of text and a note.
  const TBytes text = Smf(0, {Cat({Repeat(Meta(1, 0x01, TBytes(4000, 't')), 4000), OneNote(480), EndOfTrack()})});
  // Each text event takes 4005 bytes: one of delta, two of type, two of length as 4000 is over
  // 127, and the text. Four thousand of them make 16,020,000.
  ASSERT_GT(text.size(), 16'000'000u);
  ASSERT_LE(text.size(), MaxMidiBytes);
  EXPECT_TRUE(CheckMidi(text).Ok()) << DescribeMidiVerdict(CheckMidi(text).Why);
}

TEST(MidiCheck, TheShippedTunePlaysWithItsWholeLength) {
  std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/resources/Title.Mid", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration. A file that cannot be opened gives no bytes, which the next line turns into a
  // skip.
  const TBytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.empty()) GTEST_SKIP() << "resources/Title.Mid not generated yet";
  const TMidiCheck check = CheckExact(file);
  ASSERT_TRUE(check.Ok()) << DescribeMidiVerdict(check.Why);
  EXPECT_EQ(check.Format, 1);
  EXPECT_EQ(check.Tracks, 7);
  // 32 bars of three quarter notes, 480 ticks each, at 90 bpm.
  EXPECT_EQ(check.LengthTicks, 32u * 3 * 480);
  // At 90 bpm a quarter lasts 666,666.67 microseconds, but a tempo event holds a whole number.
  // Over the 96 quarters that rounding adds up to less than 100 microseconds, well within the 1000
  // allowed.
  EXPECT_NEAR(static_cast<double>(check.Microseconds), 64e6, 1e3);
  EXPECT_GT(check.Notes, 0u);
}

}  // namespace
