// A tune's later plays come from a recording of its second: they must sound as the synthesizer
// would have made them, come as many times, and ring out after the last as live ones do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "MidiFiles.h"
#include "media/MusicEngine.h"
#include "media/SoundDevice.h"
#include "media/TuneRendering.h"
#include "platform/Settings.h"

namespace {

constexpr int Channels = TSoundDevice::Channels;
constexpr std::size_t Rate = TSoundDevice::Frequency;
// 2 s at the default 120 beats a minute and 480 ticks a beat.
constexpr std::uint32_t PlayTicks = 1920;
constexpr std::size_t PlayFrames = 2 * Rate;
// The play recorded: the first to begin once the plays before have faded.
constexpr std::size_t RecordedPlay = TuneSettledSeconds * Rate / PlayFrames + 1;
constexpr std::size_t TailFrames = 3 * Rate;

// Strings and a harp drenched in reverb, both still sounding when the play ends, so
// that every play begins under the one before it.
midi::TBytes RingingTune() {
  using namespace midi;
  const TBytes strings = Cat({Program(0, 48), Controller(0, 91, 127), Controller(0, 93, 0), NoteOn(0, 55),
                              NoteOn(0, 59), NoteOn(0, 62), NoteOff(1600, 55), NoteOff(0, 59), NoteOff(0, 62),
                              EndOfTrack(PlayTicks - 1600)});
  const TBytes harp = Cat({Program(0, 46, 1), Controller(0, 91, 100, 1), Controller(0, 93, 0, 1),
                           NoteOn(480, 79, 110, 1), NoteOff(480, 79, 1), NoteOn(0, 83, 110, 1),
                           NoteOff(PlayTicks - 960, 83, 1), EndOfTrack()});
  return Smf(1, {strings, harp});
}

class TTuneDelete {
 public:
  void operator()(TTune* tune) const { FreeTune(tune); }
};
using TTunePtr = std::unique_ptr<TTune, TTuneDelete>;

class TuneReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Device = TSoundDevice::Open();
    if (!Device) GTEST_SKIP() << "no audio device";
    const auto loader = TMusicLoader::Create(SoundFontPaths);
    if (!loader) GTEST_SKIP() << "no General MIDI soundfont";
    Font = loader->SoundFont();
  }

  TTunePtr Load(std::size_t recordingBytes = MaxTuneRecordingBytes) const {
    TTunePtr tune(LoadTune(File, Font, recordingBytes));
    EXPECT_NE(tune, nullptr);
    return tune;
  }

  // What the mixer would take, a buffer at a time.
  static std::vector<std::int16_t> Take(TTune& tune, std::size_t frames) {
    std::vector<std::int16_t> out(frames * Channels);
    const std::size_t chunk = std::size_t{TSoundDevice::ChunkFrames} * Channels;
    for (std::size_t at = 0; at < out.size(); at += chunk)
      RenderTune(tune, std::span(out).subspan(at, std::min(chunk, out.size() - at)));
    return out;
  }

  static std::vector<std::int16_t> Play(TTune& tune, int plays, std::size_t frames) {
    StartTune(tune, plays);
    return Take(tune, frames);
  }

  static double Rms(const std::vector<std::int16_t>& a, std::size_t first, std::size_t end,
                    const std::vector<std::int16_t>* minus = nullptr) {
    double sum = 0;
    for (std::size_t i = first * Channels; i < end * Channels; ++i) {
      const double d = double(a[i]) - (minus ? double((*minus)[i]) : 0.0);
      sum += d * d;
    }
    return std::sqrt(sum / double((end - first) * Channels));
  }

  // Frames [first, first + count) of `a` and of `b` are the same samples.
  static bool Same(const std::vector<std::int16_t>& a, std::size_t first, const std::vector<std::int16_t>& b,
                   std::size_t bFirst, std::size_t count) {
    const auto at = [](const std::vector<std::int16_t>& v, std::size_t frame) {
      return v.begin() + static_cast<std::ptrdiff_t>(frame * Channels);
    };
    return std::equal(at(a, first), at(a, first + count), at(b, bFirst));
  }

  // As loud as the synthesizer's own, half a second at a time: no play more or fewer, and
  // the last rings out as long.
  static void ExpectAsLoudAs(const std::vector<std::int16_t>& heard, const std::vector<std::int16_t>& live,
                             std::size_t first) {
    const double loudness = Rms(live, 0, PlayFrames);
    ASSERT_GT(loudness, 300.0);
    for (std::size_t at = first; at + Rate / 2 <= live.size() / Channels; at += Rate / 2) {
      const double expected = Rms(live, at, at + Rate / 2), got = Rms(heard, at, at + Rate / 2);
      EXPECT_NEAR(got, expected, expected / 5 + loudness / 100) << "at " << double(at) / Rate << " s";
    }
  }

  std::shared_ptr<TSoundDevice> Device;
  std::string Font;
  midi::TBytes File = RingingTune();
};

TEST_F(TuneReplay, PlaysAfterTheRecordedOneAreItAndAsMany) {
  struct TCase {
    int Plays;          // as started; -1 for endless
    std::size_t Heard;  // plays listened to
  };
  const auto recorded = static_cast<int>(RecordedPlay);
  for (const TCase& c : {TCase{1, 1}, TCase{recorded, recorded}, TCase{recorded + 1, recorded + 1},
                         TCase{recorded + 4, recorded + 4}, TCase{-1, RecordedPlay + 6}}) {
    SCOPED_TRACE(testing::Message() << c.Plays << " plays");
    const TTunePtr tune = Load(), live = Load(0);
    ASSERT_TRUE(tune && live);
    const std::size_t frames = c.Heard * PlayFrames + TailFrames;
    const auto heard = Play(*tune, c.Plays, frames), reference = Play(*live, c.Plays, frames);
    // The synthesizer's own up to the recorded play, which then comes again but for the last.
    const std::size_t own = std::min(c.Heard, RecordedPlay) * PlayFrames;
    EXPECT_TRUE(Same(heard, 0, reference, 0, own));
    const std::size_t replays = c.Plays < 0 ? c.Heard - RecordedPlay : c.Heard - std::min(c.Heard, RecordedPlay + 1);
    for (std::size_t p = RecordedPlay; p < RecordedPlay + replays; ++p)
      EXPECT_TRUE(Same(heard, p * PlayFrames, reference, (RecordedPlay - 1) * PlayFrames, PlayFrames)) << "play " << p + 1;
    ExpectAsLoudAs(heard, reference, own);
    EXPECT_EQ(TuneRecordingBytes(*live), 0U);
    if (c.Plays < 0 || c.Plays > recorded) {
      EXPECT_GE(TuneRecordingBytes(*tune), PlayFrames * Channels * sizeof(std::int16_t));
      EXPECT_LE(TuneRecordingBytes(*tune), (PlayFrames + 2) * Channels * sizeof(std::int16_t));
    } else {
      EXPECT_EQ(TuneRecordingBytes(*tune), 0U);
    }
  }
}

TEST_F(TuneReplay, AStartAgainReplaysAtOnceAndAHaltedRecordingIsDropped) {
  const TTunePtr tune = Load(), live = Load(0);
  ASSERT_TRUE(tune && live);
  const int plays = static_cast<int>(RecordedPlay) + 3;
  const std::size_t frames = std::size_t(plays) * PlayFrames + TailFrames;
  const auto reference = Play(*live, plays, frames);
  // Halted halfway through the play it records, whose recording is then of no use.
  Play(*tune, plays, RecordedPlay * PlayFrames - PlayFrames / 2);
  // The synthesizer goes on where it was cut off, a few frames into its block: the same tune, not
  // the same samples.
  const auto first = Play(*tune, plays, frames);
  ExpectAsLoudAs(first, reference, 0);
  const auto whole = TuneRecordingBytes(*tune);
  EXPECT_GE(whole, PlayFrames * Channels * sizeof(std::int16_t));
  // Recorded now, it comes again as soon as the plays before have faded.
  const auto again = Play(*tune, plays, frames);
  EXPECT_TRUE(Same(again, (RecordedPlay - 1) * PlayFrames, first, (RecordedPlay - 1) * PlayFrames, PlayFrames));
  ExpectAsLoudAs(again, reference, 0);
  EXPECT_EQ(TuneRecordingBytes(*tune), whole);
}

TEST_F(TuneReplay, APlayLongerThanTheLimitStaysWithTheSynthesizer) {
  const std::size_t bytes = (PlayFrames + 1) * Channels * sizeof(std::int16_t);
  const TTunePtr live = Load(0);
  ASSERT_TRUE(live);
  const int plays = static_cast<int>(RecordedPlay) + 3;
  const std::size_t frames = std::size_t(plays) * PlayFrames + TailFrames;
  const auto reference = Play(*live, plays, frames);
  for (const std::size_t limit : {bytes - 1, bytes}) {
    SCOPED_TRACE(testing::Message() << limit << " bytes allowed");
    const TTunePtr tune = Load(limit);
    ASSERT_TRUE(tune);
    const auto heard = Play(*tune, plays, frames);
    EXPECT_EQ(TuneRecordingBytes(*tune) != 0, limit == bytes);
    EXPECT_EQ(heard == reference, limit < bytes);
  }
}

}  // namespace
