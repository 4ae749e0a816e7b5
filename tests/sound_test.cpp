// The effects and music players on real SDL audio drivers: dummy for behaviour, disk for what is heard.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "MidiFiles.h"
#include "media/DXSound1.h"
#include "media/DirectMusic.h"
#include "media/MidiCheck.h"
#include "media/MusicSynth.h"
#include "media/RiffWave.h"
#include "media/SoundDevice.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using TBytes = std::vector<std::uint8_t>;

// The exact text LoadWave throws for a layout the device cannot take. WaveFormat compares it byte
// for byte with EXPECT_STREQ, so the wording and the encoding of this source file both have to
// match the player's.
constexpr const char* FormatError = "지원하지 않는 Wave 포맷입니다.";

// ---- building files in memory ----

void Put16(TBytes& out, std::uint32_t value) {
  // RIFF numbers are little-endian, so the low byte goes first: 44100 is 0xAC44 and comes out as
  // 44 AC. The casts keep the low eight bits, so anything above 16 bits is dropped without
  // complaint.
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Two little-endian halves, low half first: 0x7FFFFFF0 is written as F0 FF FF 7F. MIDI sizes run
// the other way round and go through PutBig32.
void Put32(TBytes& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Byte by byte: gcc 12 warns falsely about a range insert here.
void PutId(TBytes& out, const std::string& id) {
  // at() throws for an id shorter than four characters, so the trailing space in "fmt " and "AVI "
  // is required. Characters past the fourth are ignored.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(id.at(i)));
}

// The left operand is taken by value and extended, so neither original changes, and chains such as
// Fmt() + list + data read in file order.
TBytes operator+(TBytes a, const TBytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A chunk with its pad byte; claimed replaces the size written in the header.
TBytes Chunk(const std::string& id, const TBytes& body, std::optional<std::uint32_t> claimed = {}) {
  TBytes out;
  PutId(out, id);
  // The body is written in full even when claimed says otherwise. DataCutShort writes 1000 here
  // over an 8-byte body, which is how the damaged cases get sizes that disagree with the file.
  Put32(out, claimed.value_or(static_cast<std::uint32_t>(body.size())));
  out.insert(out.end(), body.begin(), body.end());
  // RIFF chunks start on even offsets. The pad byte is not counted in the size: the 11-byte LIST
  // body writes size 11 but occupies 12 bytes, and a walk that forgot the pad would read the next
  // id one byte early.
  if (body.size() % 2 != 0) out.push_back(0);
  return out;
}

// The four-letter form belongs to the RIFF body, so it counts towards the size. For the Plain case
// that is 4 + 24 for the fmt chunk + 16 for the data chunk = 44, in a file of 52 bytes.
TBytes Riff(const TBytes& chunks, const std::string& form = "WAVE", std::optional<std::uint32_t> claimed = {}) {
  TBytes body;
  PutId(body, form);
  return Chunk("RIFF", body + chunks, claimed);
}

// The defaults describe 44.1 kHz 16-bit mono, and a test case changes just the fields it is about.
// The With functions return a reference to the same object, so a chain on a temporary TPcm() has
// to be used or copied within the same expression.
struct TPcm {
  std::uint16_t Tag = 1;
  std::uint16_t Channels = 1;
  std::uint32_t Rate = 44100;
  std::uint16_t Bits = 16;
  std::optional<std::uint16_t> Align;  // empty: what channels and bits call for

  // The comma binds more loosely than the assignment: the field is set first, then *this is what
  // gets returned.
  TPcm& WithTag(std::uint16_t tag) { return Tag = tag, *this; }
  TPcm& WithChannels(std::uint16_t channels) { return Channels = channels, *this; }
  TPcm& WithRate(std::uint32_t rate) { return Rate = rate, *this; }
  TPcm& WithBits(std::uint16_t bits) { return Bits = bits, *this; }
  TPcm& WithAlign(std::uint16_t align) { return Align = align, *this; }
};

TBytes FmtBody(const TPcm& pcm) {
  // The frame size in bytes when the case sets none: 2 channels of 16 bits give 2 * 16 / 8 = 4.
  // The division truncates, so 12-bit mono would give 1; the TwelveBits case therefore sets its
  // own value of 2.
  const std::uint16_t align = pcm.Align.value_or(static_cast<std::uint16_t>(pcm.Channels * pcm.Bits / 8));
  TBytes out;
  Put16(out, pcm.Tag);
  Put16(out, pcm.Channels);
  Put32(out, pcm.Rate);
  // Bytes per second, derived from the align actually written: 44100 * 2 = 88200 for the defaults,
  // and 0 when a case asks for an align of 0.
  Put32(out, pcm.Rate * align);
  Put16(out, align);
  Put16(out, pcm.Bits);
  return out;
}

TBytes Fmt(const TPcm& pcm = {}) { return Chunk("fmt ", FmtBody(pcm)); }

// The cast to unsigned keeps the two's complement bits, so -100 becomes 0xFF9C and is stored as 9C
// FF.
TBytes Samples16(const std::vector<std::int16_t>& values) {
  TBytes out;
  for (std::int16_t v : values) Put16(out, static_cast<std::uint16_t>(v));
  return out;
}

// A 440 Hz sine at 44.1 kHz.
std::vector<std::int16_t> Tone(std::chrono::milliseconds length, double amplitude) {
  // 44.1 samples a millisecond in whole numbers: 250 ms gives 11025 samples and 10 ms gives 441.
  // Multiplying before dividing keeps the fraction until the end.
  std::vector<std::int16_t> out(static_cast<std::size_t>(length.count() * 441 / 10));
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<std::int16_t>(amplitude * std::sin(2 * M_PI * 440 * static_cast<double>(i) / 44100));
  return out;
}

// Mono 16-bit 44.1 kHz: played without any resampling, so the mixer's output shows the samples.
TBytes MonoWave(const std::vector<std::int16_t>& values) { return Riff(Fmt() + Chunk("data", Samples16(values))); }

// Writes a MIDI variable-length number: seven bits a byte, highest group first, with the top bit
// set on all but the last. The groups are split off from the low end and inserted in front, so
// 2880 becomes 96 40. Zero still yields one byte, because the first group is stored before the
// loop.
void AppendVarLength(TBytes& out, std::uint32_t value) {
  TBytes groups{static_cast<std::uint8_t>(value & 0x7F)};
  while ((value >>= 7) != 0) groups.insert(groups.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
  out.insert(out.end(), groups.begin(), groups.end());
}

// MIDI files store their chunk sizes high byte first, the opposite of the RIFF helpers above.
void PutBig32(TBytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// One piano note of the given length: format 0, 480 ticks a quarter at the default 120 bpm.
TBytes TinyMidi(int noteMilliseconds) {
  // Each event starts with its delta time: at 0 program 0 on channel 0, then at 0 note-on for key
  // 0x3C with velocity 0x64. The note-off that ends it gets its delta from the next line.
  TBytes track{0x00, 0xC0, 0x00, 0x00, 0x90, 0x3C, 0x64};
  // A quarter lasts 500 ms at 120 bpm and counts 480 ticks, so 200 ms becomes 192 ticks, written
  // as 81 40.
  AppendVarLength(track, static_cast<std::uint32_t>(noteMilliseconds * 480 / 500));
  // This has to follow the delta just appended: the note-off for the same key, then a zero delta
  // and the end-of-track event FF 2F 00.
  track = track + TBytes{0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};
  TBytes file;
  PutId(file, "MThd");
  PutBig32(file, 6);
  // The six header bytes announced above: format 0, one track, and 0x01E0 = 480 ticks a quarter,
  // which the tick calculation for the note relies on.
  file = file + TBytes{0x00, 0x00, 0x00, 0x01, 0x01, 0xE0};
  PutId(file, "MTrk");
  PutBig32(file, static_cast<std::uint32_t>(track.size()));
  return file + track;
}

// ---- environment ----

class TTempDir {
 public:
  // The process id keeps test processes running side by side apart, and the counter separates two
  // folders made within one test. When no test is running, "x" takes the place of its name.
  TTempDir() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "velmora_sound_" + std::to_string(::getpid()) + "_" + (test ? test->name() : "x") + "_" +
                       std::to_string(Counter++);
    // Parameterized tests have names such as LoadWaveAgrees/Plain; an unchanged slash would make a
    // nested folder, and the destructor would leave its parent behind.
    for (char& c : name)
      if (c == '/') c = '_';
    Path = fs::temp_directory_path() / name;
    fs::create_directories(Path);
  }
  ~TTempDir() {
    // The overload with an error code reports a failed removal there, so a file that cannot be
    // deleted does not throw out of the destructor.
    std::error_code error;
    fs::remove_all(Path, error);
  }
  // A copy would delete the folder while the first object still hands out paths into it.
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  std::string Write(const std::string& name, const TBytes& bytes) const {
    const fs::path file = Path / name;
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // on disk before its path is returned. Writing the same name again replaces the old contents,
    // as the loops that reuse Title.Mid and format.wav expect.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return file.string();
  }
  // Builds the path and creates nothing, so tests also use it to name files that must be missing.
  std::string File(const std::string& name) const { return (Path / name).string(); }
  std::string Folder() const { return Path.string(); }

 private:
  static inline int Counter = 0;
  fs::path Path;
};

// Sets one environment variable for a scope; SDL reads the audio ones when a device opens.
class TScopedEnv {
 public:
  TScopedEnv(const char* name, const std::string& value) : Name(name) {
    // The old value is copied before setenv runs, since the pointer from getenv may no longer be
    // valid once the variable changes.
    if (const char* old = std::getenv(name)) Previous = old;
    setenv(name, value.c_str(), 1);
  }
  // A variable that was not set before is removed again rather than left empty, because the two
  // are different states for whoever reads the environment next.
  ~TScopedEnv() {
    if (Previous)
      setenv(Name, Previous->c_str(), 1);
    else
      unsetenv(Name);
  }
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  // Only the pointer is kept, and the destructor uses it again, so the name has to outlive the
  // object; the tests pass string literals.
  const char* Name;
  std::optional<std::string> Previous;
};

// Both members exist before a test body starts and outlive its local variables. A player declared
// in the body therefore opens its device under the dummy driver and is closed before the variable
// is restored and the folder removed.
class DummyAudio : public ::testing::Test {
 protected:
  TScopedEnv Driver{"SDL_AUDIODRIVER", "dummy"};
  TTempDir Dir;
};

// ---- the RIFF walk ----

struct TRiffCase {
  const char* Name;
  TBytes File;
  std::size_t SampleBytes;  // 0: the file is refused
};

// Accepted files carry the same four samples, 8 bytes starting with 100, which is what RiffWalk
// checks. The table sets apart two kinds of oversized claim: a RIFF size beyond the file is
// tolerated, while a fmt, data or LIST size beyond it refuses the file. Data that lies after the
// RIFF chunk's own end is refused too.
std::vector<TRiffCase> RiffCases() {
  const TBytes samples = Samples16({100, -100, 200, -200});
  const TBytes data = Chunk("data", samples);
  TBytes fmt18 = FmtBody({});
  // Two zero bytes after the sixteen make the longer fmt form, whose extension size is zero.
  fmt18 = fmt18 + TBytes{0, 0};
  TBytes riffAvi;
  PutId(riffAvi, "AVI ");
  return {
      {"Plain", Riff(Fmt() + data), 8},
      {"ListBeforeFmt", Riff(Chunk("LIST", TBytes(11, 'x')) + Fmt() + data), 8},
      {"ChunkBetweenFmtAndData", Riff(Fmt() + Chunk("fact", TBytes(4, 0)) + data), 8},
      {"EighteenByteFmt", Riff(Chunk("fmt ", fmt18) + data), 8},
      {"OddFmtLeftPastItsPad", Riff(Chunk("fmt ", FmtBody({}) + TBytes{7}) + data), 8},
      {"WaveAfterAnotherRiffForm", Chunk("RIFF", riffAvi) + Riff(Fmt() + data), 8},
      {"RiffClaimsMoreThanTheFile", Riff(Fmt() + data, "WAVE", 0x7FFFFFF0), 8},
      {"DataBeforeFmt", Riff(data + Fmt()), 0},
      {"FloatTag", Riff(Fmt(TPcm().WithTag(3)) + data), 0},
      {"ExtensibleTag", Riff(Fmt(TPcm().WithTag(0xFFFE)) + data), 0},
      {"EmptyData", Riff(Fmt() + Chunk("data", {})), 0},
      {"DataCutShort", Riff(Fmt() + Chunk("data", samples, 1000)), 0},
      {"DataClaimsBeyondTheFile", Riff(Fmt() + Chunk("data", samples, 0xFFFFFFFF)), 0},
      {"FmtClaimsBeyondTheFile", Riff(Chunk("fmt ", FmtBody({}), 0xFFFFFFF0) + data), 0},
      {"ListClaimsBeyondTheFile", Riff(Chunk("LIST", TBytes(4, 0), 0xFFFFFFFE) + Fmt() + data), 0},
      {"DataOutsideTheRiffChunk", Riff(Fmt() + Chunk("LIST", TBytes(2, 0))) + data, 0},
      {"FmtAtTheEndOfTheRiffChunk", Riff(Fmt()) + data, 0},
      {"ShortFmt", Riff(Chunk("fmt ", TBytes(14, 1))), 0},
      {"NoFmt", Riff(data), 0},
      {"NotWave", Chunk("RIFF", riffAvi + Fmt() + data), 0},
      {"NotRiff", Chunk("RIFX", TBytes{'W', 'A', 'V', 'E'} + Fmt() + data), 0},
      {"HeaderOnly", TBytes{'R', 'I', 'F', 'F', 0xFF}, 0},
      {"Empty", TBytes{}, 0},
  };
}

// GoogleTest finds this overload by argument type and prints the case name; without it a failure
// would dump the raw bytes of the struct.
void PrintTo(const TRiffCase& c, std::ostream* os) { *os << c.Name; }

class RiffWalk : public ::testing::TestWithParam<TRiffCase> {};

TEST_P(RiffWalk, ParsesOnlyWhatLiesInsideTheFile) {
  const TRiffCase& c = GetParam();
  // An exactly sized heap block, so the sanitizer sees any read past the file.
  auto heap = std::make_unique<std::uint8_t[]>(c.File.size());
  std::copy(c.File.begin(), c.File.end(), heap.get());
  const auto wave = ParseWave({heap.get(), c.File.size()});
  // One comparison covers both directions: a refused file must give no value and an accepted one
  // must give one. ASSERT stops here on a mismatch, so the lines below do not read an empty
  // optional.
  ASSERT_EQ(wave.has_value(), c.SampleBytes != 0);
  if (!wave) return;
  EXPECT_EQ(wave->Samples.size(), c.SampleBytes);
  EXPECT_EQ(wave->Format.Channels, 1);
  EXPECT_EQ(wave->Format.SamplesPerSec, 44100U);
  EXPECT_EQ(wave->Format.BitsPerSample, 16);
  // The shift binds tighter than the bitwise or, so this rebuilds the first little-endian sample,
  // 100. It shows that Samples starts at the data body and not at the chunk header or a pad byte.
  EXPECT_EQ(wave->Samples[0] | wave->Samples[1] << 8, 100);
}

// The same table through the player. A file that ParseWave refuses must come back as -1, without
// an exception; the exception is kept for layouts the device cannot take. Each case has a new
// player, so an accepted file lands in slot 1.
TEST_P(RiffWalk, LoadWaveAgrees) {
  const TRiffCase& c = GetParam();
  // Set before the player is constructed, since its device opens there. This suite is not built on
  // DummyAudio and has to choose the driver itself.
  TScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  TTempDir dir;
  TDXSound sound(nullptr);
  ASSERT_TRUE(sound.DirectSound);
  EXPECT_EQ(sound.LoadWave(dir.Write("case.wav", c.File)), c.SampleBytes != 0 ? 1 : -1);
}

// The names become part of the test names, so they must be unique and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RiffWalk, ::testing::ValuesIn(RiffCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- formats the device cannot take ----

struct TFormatCase {
  const char* Name;
  TPcm Pcm;
  bool Playable;
};

void PrintTo(const TFormatCase& c, std::ostream* os) { *os << c.Name; }

// WithParamInterface adds GetParam without a second ::testing::Test base. Deriving from
// TestWithParam here would bring in that base twice and make it ambiguous.
class WaveFormat : public DummyAudio, public ::testing::WithParamInterface<TFormatCase> {};

TEST_P(WaveFormat, RefusedLayoutsRaiseTheFormatError) {
  const TFormatCase& c = GetParam();
  TDXSound sound(nullptr);
  // 64 bytes divide evenly into the frames of both playable layouts, 2 bytes each, so the data
  // size gives no separate reason for a refusal. The byte 0x80 is silence in 8-bit samples.
  const std::string file = Dir.Write("format.wav", Riff(Fmt(c.Pcm) + Chunk("data", TBytes(64, 0x80))));
  if (c.Playable) {
    EXPECT_EQ(sound.LoadWave(file), 1);
    return;
  }
  try {
    sound.LoadWave(file);
    // Reached when LoadWave returns at all, whatever the value: for these layouts even a -1 is a
    // failure.
    ADD_FAILURE() << "no error for " << c.Name;
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), FormatError);
  }
  // The refused load left its slot free for the next sound.
  EXPECT_EQ(sound.LoadWave(Dir.Write("good.wav", MonoWave(Tone(10ms, 1000)))), 1);
}

// The rate limits are tested from both sides: 99 is refused and 100 plays, 200001 is refused and
// 200000 plays. AlignMismatch declares 2 bytes a frame where 16-bit stereo needs 4. The cases with
// an explicit align keep that field from following the odd channel or bit count.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WaveFormat,
    ::testing::Values(TFormatCase{"NoChannels", TPcm().WithChannels(0).WithAlign(2), false},
                      TFormatCase{"NoChannelsNoAlign", TPcm().WithChannels(0).WithAlign(0), false},
                      TFormatCase{"NoAlign", TPcm().WithAlign(0), false},
                      TFormatCase{"EightBitStereoNoAlign", TPcm().WithChannels(2).WithBits(8).WithAlign(0), false},
                      TFormatCase{"ThreeChannels", TPcm().WithChannels(3), false},
                      TFormatCase{"TwelveBits", TPcm().WithBits(12).WithAlign(2), false},
                      TFormatCase{"TwentyFourBits", TPcm().WithBits(24), false},
                      TFormatCase{"RateTooLow", TPcm().WithRate(99), false},
                      TFormatCase{"RateTooHigh", TPcm().WithRate(200001), false},
                      TFormatCase{"AlignMismatch", TPcm().WithChannels(2).WithAlign(2), false},
                      TFormatCase{"EightBitStereoAtTheLowestRate", TPcm().WithChannels(2).WithRate(100).WithBits(8), true},
                      TFormatCase{"SixteenBitMonoAtTheHighestRate", TPcm().WithRate(200000), true}),
    [](const auto& info) { return std::string(info.param.Name); });

// Layouts that would divide by their frame size when it is zero: the sanitizer traps on that.
TEST(WaveConversion, ZeroChannelsOrFrameSizeConvertToNothing) {
  const TDeviceFormat device{44100, AUDIO_S16LSB, 2};
  const TBytes samples(64, 0x80);
  const struct {
    const char* Name;
    TWaveFormat Format;
  } cases[] = {
      {"no channels", {WaveFormatPcm, 0, 44100, 0, 2, 16}},
      {"no channels, no align", {WaveFormatPcm, 0, 44100, 0, 0, 16}},
      {"no align", {WaveFormatPcm, 1, 44100, 0, 0, 16}},
      {"no rate", {WaveFormatPcm, 1, 0, 0, 2, 16}},
  };
  // Both functions must agree on such a layout: the conversion gives no value and the size
  // estimate is 0, so neither one reaches a division by the zero field.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_FALSE(ConvertSamples(c.Format, samples, device).has_value());
    EXPECT_EQ(MixedSize(c.Format, samples.size(), device), 0u);
  }
}

// A last frame cut in half is dropped, and nothing past the samples is read (an exactly sized
// heap block, so the sanitizer sees any such read), whatever the layout.
TEST(WaveConversion, AHalfFrameAtTheEndIsNeitherReadNorPlayed) {
  const TDeviceFormat device{44100, AUDIO_S16LSB, 2};
  // Each Bytes value is 100 whole frames plus a remainder shorter than one frame. The 16-bit
  // stereo row has 4 * 100 + 2 = 402 bytes and must give 100 frames; at 22050 Hz the same bytes
  // give 200 frames, because the device runs twice as fast.
  const struct {
    const char* Name;
    TWaveFormat Format;
    std::size_t Bytes;
    std::size_t Frames;  // at the device's rate
  } cases[] = {
      {"16-bit stereo, 2 bytes over", {WaveFormatPcm, 2, 44100, 0, 4, 16}, 4 * 100 + 2, 100},
      {"16-bit stereo, 3 bytes over", {WaveFormatPcm, 2, 44100, 0, 4, 16}, 4 * 100 + 3, 100},
      {"16-bit mono, 1 byte over", {WaveFormatPcm, 1, 44100, 0, 2, 16}, 2 * 100 + 1, 100},
      {"8-bit stereo, 1 byte over", {WaveFormatPcm, 2, 44100, 0, 2, 8}, 2 * 100 + 1, 100},
      {"16-bit stereo at 22 kHz, 2 bytes over", {WaveFormatPcm, 2, 22050, 0, 4, 16}, 4 * 100 + 2, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto heap = std::make_unique<std::uint8_t[]>(c.Bytes);
    std::fill_n(heap.get(), c.Bytes, 0x40);
    const auto converted = ConvertSamples(c.Format, {heap.get(), c.Bytes}, device);
    ASSERT_TRUE(converted.has_value());
    // A device frame here is 4 bytes, 16-bit stereo, so size / 4 counts frames. Two frames of
    // tolerance leave room for the resampler's edges.
    EXPECT_NEAR(static_cast<double>(converted->size()) / 4, static_cast<double>(c.Frames), 2.0);
    // The estimate has to be an upper bound on the real result; one that came out lower would let
    // a sound past a limit it exceeds.
    EXPECT_LE(converted->size(), MixedSize(c.Format, c.Bytes, device));
  }
}

// The limit counts what the mixer holds: a 44.1 kHz 16-bit mono wave the size of the file limit
// just fits, where 8 kHz 8-bit samples a tenth of that would take more and are refused, in one line.
TEST_F(DummyAudio, TheMixerBytesOfASoundAreCountedNotItsFileBytes) {
  TDXSound sound(nullptr);
  ASSERT_TRUE(sound.DirectSound);
  // Going from mono to stereo doubles 16-bit samples at the same rate, so half of
  // MaxMixedSoundBytes in the file fills the limit exactly.
  const std::string largest =
      Dir.Write("largest.wav", Riff(Fmt() + Chunk("data", TBytes(MaxMixedSoundBytes / 2, 0))));
  // Each 8-bit sample at 8 kHz turns into 44100 / 8000 = 5.5125 frames of 4 bytes, about 22 bytes.
  // A tenth of MaxWaveDataSize therefore grows to about 2.2 times MaxWaveDataSize, above the limit
  // that the other file just meets.
  const std::string slow = Dir.Write(
      "slow.wav", Riff(Fmt(TPcm().WithRate(8000).WithBits(8)) + Chunk("data", TBytes(MaxWaveDataSize / 10, 0x80))));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(sound.LoadWave(slow), -1);
  const std::string said = ::testing::internal::GetCapturedStderr();
  // MatchesRegex has to match the whole capture, so a second line of output would fail the test as
  // well.
  EXPECT_THAT(said, ::testing::MatchesRegex("velmora: .*slow.wav stays silent: its samples would take [0-9]+ bytes "
                                            "in the mixer, more than the 33554432 a sound may take.\n"));
  // Slot 1 shows that the refused file before it used up no slot.
  EXPECT_EQ(sound.LoadWave(largest), 1);
  EXPECT_EQ(sound.LoadWave(Dir.Write("step.wav", MonoWave(Tone(10ms, 1000)))), 2);
}

// ---- slots ----

TEST_F(DummyAudio, TwentySlotsThenNoMore) {
  TDXSound sound(nullptr);
  const std::string file = Dir.Write("step.wav", MonoWave(Tone(10ms, 1000)));
  // Loading the same file again takes a new slot each time; slots are not shared by path. ASSERT
  // ends the loop at the first number that is out of sequence.
  for (int expected = 1; expected <= TDXSound::SlotCount; ++expected) ASSERT_EQ(sound.LoadWave(file), expected);
  EXPECT_EQ(sound.LoadWave(file), -1);
}

TEST_F(DummyAudio, FailedLoadsTakeNoSlot) {
  TDXSound sound(nullptr);
  EXPECT_EQ(sound.LoadWave(Dir.File("missing.wav")), -1);
  EXPECT_EQ(sound.LoadWave(Dir.Folder()), -1);
  // A device that never reaches its end: the load has to refuse it instead of reading on. The
  // folder above is the matching case of a path that exists but is not a regular file.
  EXPECT_EQ(sound.LoadWave("/dev/zero"), -1);
  EXPECT_EQ(sound.LoadWave(Dir.Write("empty.wav", Riff(Fmt() + Chunk("data", {})))), -1);
  // A single byte of 16-bit sound is not a whole frame: kept, but it stays mute.
  EXPECT_EQ(sound.LoadWave(Dir.Write("torn.wav", Riff(Fmt() + Chunk("data", {1})))), 1);
  EXPECT_EQ(sound.LoadWave(Dir.Write("step.wav", MonoWave(Tone(10ms, 1000)))), 2);
  sound.Play(1);
  sound.Play(2);
  // Slot n plays on mixer channel n - 1. Channel 0 stays idle because the torn sound has no frame
  // to play, while channel 1 shows that the next slot is unaffected.
  EXPECT_EQ(Mix_Playing(0), 0);
  EXPECT_EQ(Mix_Playing(1), 1);
}

TEST(SoundWithoutDevice, DoesNothingAndSaysNothing) {
  // SDL cannot open a driver by this name, which stands for a machine without sound.
  TScopedEnv driver("SDL_AUDIODRIVER", "velmora-no-such-driver");
  TTempDir dir;
  const std::string file = dir.Write("step.wav", MonoWave(Tone(50ms, 1000)));
  ::testing::internal::CaptureStderr();
  {
    TDXSound sound(nullptr);
    EXPECT_FALSE(sound.DirectSound);
    EXPECT_EQ(sound.LoadWave(file), -1);
    // With a device this three-channel layout would raise the format error; without one the load
    // returns -1 and does not throw.
    EXPECT_EQ(sound.LoadWave(dir.Write("odd.wav", Riff(Fmt(TPcm().WithChannels(3)) + Chunk("data", TBytes(6, 0))))), -1);
    sound.SetPan(1, 100);
    sound.Play(1);
    sound.Stop(1);
    EXPECT_EQ(sound.GetPan(1), 0);
  }
  // Read after the inner block, so anything the player's destructor might print is included.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// ---- pan ----

TEST(PanGains, HundredthsOfADecibelOnTheFarSide) {
  // The far side is scaled by 10^(-|pan| / 2000) and rounded: 600 gives 255 * 0.501 = 128, and
  // 2000 gives 25.5, rounded to 26. At 5120 the result is about 0.7, which rounds to 1, so the far
  // side is very quiet but not at zero. The near side stays at 255.
  struct {
    int Pan;
    int Left;
    int Right;
  } cases[] = {{0, 255, 255}, {600, 128, 255}, {-600, 255, 128}, {2000, 26, 255}, {5120, 1, 255}, {-5120, 255, 1}};
  for (const auto& c : cases) {
    const auto [left, right] = PanToGains(c.Pan);
    EXPECT_EQ(left, c.Left) << c.Pan;
    EXPECT_EQ(right, c.Right) << c.Pan;
  }
}

TEST_F(DummyAudio, PanIsClampedAndScaled) {
  TDXSound sound(nullptr);
  ASSERT_EQ(sound.LoadWave(Dir.Write("step.wav", MonoWave(Tone(50ms, 1000)))), 1);
  // The input is clamped to -256..256 and then multiplied by 20: 300 becomes 256 * 20 = 5120, and
  // -10 becomes -200. GetPan returns the scaled value, not the one passed to SetPan.
  struct {
    int Pan;
    int Device;
  } cases[] = {{-1000, -5120}, {300, 5120}, {-256, -5120}, {256, 5120}, {-10, -200}, {128, 2560}, {0, 0}};
  for (const auto& c : cases) {
    sound.SetPan(1, c.Pan);
    EXPECT_EQ(sound.GetPan(1), c.Device) << c.Pan;
  }
}

TEST_F(DummyAudio, SlotsOutsideOneToTwentyAreIgnored) {
  TDXSound sound(nullptr);
  // Half a second long, so a sound started by mistake would still be playing when the channels are
  // counted below.
  ASSERT_EQ(sound.LoadWave(Dir.Write("step.wav", MonoWave(Tone(500ms, 1000)))), 1);
  sound.SetPan(1, 50);
  for (int slot : {0, -1, 21, 1000}) {
    sound.SetPan(slot, 10);
    sound.Play(slot);
    sound.Stop(slot);
    EXPECT_EQ(sound.GetPan(slot), 0);
  }
  // The 50 set before the loop, times 20. A write from a bad slot number that landed in slot 1
  // would have replaced it with 200.
  EXPECT_EQ(sound.GetPan(1), 1000);
  // Channel -1 asks SDL_mixer for the number of channels playing, so this covers all of them at
  // once.
  EXPECT_EQ(Mix_Playing(-1), 0);
  sound.SetPan(2, 10);  // loaded nothing
  sound.Play(2);
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST(SoundPanDeathTest, RefusedPanShowsTheSignedCode) {
  // This style starts the test program afresh for the child instead of carrying on from a bare
  // fork, which would copy just the calling thread of a process that may have audio threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern requires the signed code first and the pan after it. The last accepted pan was 10,
  // stored as 200; the refused 100 must not replace it, or the output would read 2000. Exit code 2
  // marks a sound that did not load, so a broken setup is not taken for the expected exit.
  EXPECT_EXIT(
      {
        // No display: the box falls back to stderr instead of waiting for a click.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        TTempDir dir;
        {
          TDXSound sound(nullptr);
          if (sound.LoadWave(dir.Write("step.wav", MonoWave(Tone(50ms, 1000)))) != 1) std::exit(2);
          sound.SetPan(1, 10);
          Mix_AllocateChannels(0);  // the channel is gone
          sound.SetPan(1, 100);
          std::fprintf(stderr, "pan now %d\n", sound.GetPan(1));
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "-2005401450.*pan now 200");
}

// ---- music, behaviour ----

TEST(MusicPath, FolderWithoutItsDelimiter) {
  // A file in the root folder yields an empty directory, while a bare name yields no split at all.
  // Callers have to keep these two apart, as LoadMidi refuses the bare name.
  struct {
    const char* Path;
    std::optional<TMusicPath> Split;
  } cases[] = {
      {"/opt/velmora/Title.Mid", TMusicPath{"/opt/velmora", "Title.Mid"}},
      {"/Title.Mid", TMusicPath{"", "Title.Mid"}},
      {"tunes/Title.Mid", TMusicPath{"tunes", "Title.Mid"}},
      {"Title.Mid", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto split = SplitMusicPath(c.Path);
    ASSERT_EQ(split.has_value(), c.Split.has_value()) << c.Path;
    // Both sides are known to be empty at this point, so there is nothing left to compare, and
    // reading either would be undefined.
    if (!split) continue;
    EXPECT_EQ(split->Directory, c.Split->Directory) << c.Path;
    EXPECT_EQ(split->Name, c.Split->Name) << c.Path;
  }
}

TEST(MusicRepeats, PlayOnceThenTheRepeats) {
  TMusicSegment segment(nullptr, nullptr);
  EXPECT_EQ(segment.PlayCount(), 1);
  segment.SetRepeats(10000);
  EXPECT_EQ(segment.PlayCount(), 10001);
  // Adding one play to 0xFFFFFFFF would wrap to 0 in 32 bits; the result must be -1 instead.
  segment.SetRepeats(0xFFFFFFFF);
  EXPECT_EQ(segment.PlayCount(), -1);
}

// LoadMidi, Play and Stop must all tolerate an object without a loader or a performance, even when
// the tune itself is valid.
TEST_F(DummyAudio, MusicBeforeInitDoesNothing) {
  TDirectMusic music;
  EXPECT_FALSE(music.LoadMidi(Dir.Write("Title.Mid", TinyMidi(200))));
  EXPECT_FALSE(music.Play());
  music.Stop();
  EXPECT_FALSE(music.Ready);
  EXPECT_FALSE(music.Performance);
  EXPECT_FALSE(music.Segment);
}

TEST_F(DummyAudio, MusicSharesTheEffectsDeviceOrOpensItsOwn) {
  TDXSound sound(nullptr);
  TDirectMusic shared;
  ASSERT_TRUE(shared.Init(sound.DirectSound));
  EXPECT_EQ(shared.DirectMusic, sound.DirectSound);

  // With an empty pointer Init opens a device of its own, and this must work while the effects
  // device above is still open.
  std::shared_ptr<TSoundDevice> none;
  TDirectMusic own;
  ASSERT_TRUE(own.Init(none));
  EXPECT_TRUE(own.DirectMusic);
  EXPECT_TRUE(own.Ready);
}

TEST(MusicWithoutDevice, InitFailsSilently) {
  TScopedEnv driver("SDL_AUDIODRIVER", "velmora-no-such-driver");
  TTempDir dir;
  TDirectMusic music;
  EXPECT_FALSE(music.Init({}));
  EXPECT_FALSE(music.LoadMidi(dir.Write("Title.Mid", TinyMidi(200))));
  EXPECT_FALSE(music.Play());
}

TEST_F(DummyAudio, NoSoundfontMeansNoMusic) {
  // Covers a path that does not exist and a null entry in the same list; neither may end in a
  // usable synthesizer.
  constexpr const char* fonts[] = {"/nonexistent/velmora.sf2", nullptr};
  TDirectMusic music;
  EXPECT_FALSE(music.Init({}, fonts));
  EXPECT_FALSE(music.LoadMidi(Dir.Write("Title.Mid", TinyMidi(200))));
  EXPECT_FALSE(music.Play());
  EXPECT_EQ(TMusicPerformance::Playing(), 0);
}

// A missing soundfont is passed over without a word, a damaged one or one larger than music's
// share of memory with one line.
TEST_F(DummyAudio, MusicLoaderTakesTheFirstSoundfontThatLoads) {
  const std::string font = Dir.Write("fake.sf2", TBytes(16, 0));
  // A hole: its size is all that is looked at.
  const std::string huge = Dir.Write("huge.sf2", {});
  // The file is extended without writing data, so it exceeds the limit by one byte while taking
  // hardly any disk space.
  fs::resize_file(huge, MaxSoundFontBytes + 1);
  const char* fonts[] = {"/nonexistent/velmora.sf2", font.c_str(), huge.c_str(), SoundFontPaths[0]};
  ::testing::internal::CaptureStderr();
  const auto loader = TMusicLoader::Create(fonts);
  // The exact text also proves the order: the damaged font is reported before the oversized one,
  // and the missing first path adds no line.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "velmora: the soundfont " + font + " does not load; the next one is tried.\n"
            "velmora: the soundfont " + huge + " holds " + std::to_string(MaxSoundFontBytes + 1) +
                " bytes, more than the " + std::to_string(MaxSoundFontBytes) +
                " music may take; the next one is tried.\n");
  ASSERT_TRUE(loader);
  EXPECT_EQ(loader->SoundFont(), SoundFontPaths[0]);
  // The three results are 0 for a new folder, 1 when it is already the current one, and -1 for a
  // folder that does not exist. The check after them shows that a failed change keeps the previous
  // folder.
  EXPECT_EQ(loader->SetSearchDirectory(Dir.Folder()), 0);
  EXPECT_EQ(loader->SetSearchDirectory(Dir.Folder()), 1);
  EXPECT_EQ(loader->SetSearchDirectory(Dir.File("missing")), -1);
  EXPECT_EQ(loader->SearchDirectory(), Dir.Folder());
}

TEST_F(DummyAudio, MissingOrGarbledTunesFailSilently) {
  TDXSound sound(nullptr);
  TDirectMusic music;
  ASSERT_TRUE(music.Init(sound.DirectSound));
  EXPECT_FALSE(music.LoadMidi(Dir.File("Title.Mid")));
  // The folder is taken over before the tune is looked up, so it stays set although the load
  // failed.
  EXPECT_EQ(music.Loader->SearchDirectory(), Dir.Folder());
  EXPECT_FALSE(music.LoadMidi("Title.Mid"));
  // Skipped on a machine that happens to have such a file in its root folder, where the load could
  // succeed.
  if (!fs::exists("/Title.Mid")) {
    EXPECT_FALSE(music.LoadMidi("/Title.Mid"));
    EXPECT_EQ(music.Loader->SearchDirectory(), "");
  }
  EXPECT_FALSE(music.LoadMidi(Dir.Write("wave.mid", MonoWave(Tone(100ms, 1000)))));
  EXPECT_FALSE(music.LoadMidi(Dir.Write("short.mid", TBytes{'M', 'T', 'h', 'd'})));
  EXPECT_FALSE(music.LoadMidi("/dev/zero"));
  // Opening a named pipe for reading normally blocks until something opens it for writing, so the
  // load has to recognise it without waiting.
  ASSERT_EQ(::mkfifo(Dir.File("fifo.mid").c_str(), 0600), 0);
  EXPECT_FALSE(music.LoadMidi(Dir.File("fifo.mid")));  // and does not wait for a writer
  EXPECT_FALSE(music.Segment);
  EXPECT_FALSE(music.Play());
  music.Stop();
  EXPECT_EQ(TMusicPerformance::Playing(), 0);
}

TEST_F(DummyAudio, SecondLoadStopsAndFreesTheFirst) {
  TDXSound sound(nullptr);
  TDirectMusic music;
  ASSERT_TRUE(music.Init(sound.DirectSound));
  ASSERT_TRUE(music.LoadMidi(Dir.Write("Title.Mid", TinyMidi(3000))));
  ASSERT_TRUE(music.Play());
  EXPECT_EQ(TMusicPerformance::Playing(), 1);
  // A weak pointer watches the first segment without keeping it alive. If the player or the state
  // still held a reference after the second load, expired() would be false.
  std::weak_ptr<TMusicSegment> first = music.Segment;
  ASSERT_TRUE(music.LoadMidi(Dir.Write("Other.Mid", TinyMidi(1000))));
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(TMusicPerformance::Playing(), 0);
  EXPECT_TRUE(music.Segment);
  EXPECT_TRUE(music.SegmentState);  // kept from the last play
}

TEST_F(DummyAudio, StopFreesTheTuneAndASecondStopDoesNothing) {
  TDXSound sound(nullptr);
  TDirectMusic music;
  ASSERT_TRUE(music.Init(sound.DirectSound));
  ASSERT_TRUE(music.LoadMidi(Dir.Write("Title.Mid", TinyMidi(3000))));
  ASSERT_TRUE(music.Play());
  music.Stop();
  EXPECT_FALSE(music.Segment);
  EXPECT_EQ(TMusicPerformance::Playing(), 0);
  music.Stop();
  // Stop has released the segment, so there is nothing to play, but Ready stays true: loading
  // another tune is enough, without a second Init.
  EXPECT_FALSE(music.Play());
  EXPECT_TRUE(music.Ready);
}

// What the main window does at start and at close, with tunes our check refuses: each is a
// missing tune, said once in one line, and FluidSynth never sees it (the split sysex used to log
// an error at every repeat).
TEST_F(DummyAudio, RefusedTunesAreMissingTunes) {
  TDXSound sound(nullptr);
  TDirectMusic music;
  ASSERT_TRUE(music.Init(sound.DirectSound));
  const struct {
    const char* Name;
    TBytes File;
  } cases[] = {
      {"all-at-once.mid", midi::AllAtOnce()},
      {"split-sysex.mid", midi::SplitSysex()},
      {"no-notes.mid", midi::Smf(0, {midi::Cat({midi::Program(0, 0), midi::EndOfTrack(960)})})},
      {"one-tick.mid", midi::Smf(0, {midi::Cat({midi::NoteOnsAtOnce(2000), midi::EndOfTrack(1)})})},
  };
  ::testing::internal::CaptureStderr();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_FALSE(music.LoadMidi(Dir.Write(c.Name, c.File)));
    // ASSERT, because a segment kept from a refused file would be played by the next line.
    ASSERT_FALSE(music.Segment);
    EXPECT_FALSE(music.Play());
    music.Stop();
    EXPECT_EQ(TMusicPerformance::Playing(), 0);
  }
  // The player is still there for a tune that plays.
  ASSERT_TRUE(music.LoadMidi(Dir.Write("Title.Mid", TinyMidi(500))));
  music.Segment->SetRepeats(10000);
  EXPECT_TRUE(music.Play());
  music.Stop();
  // The whole capture is compared, so the valid tune at the end must not have added a line. The
  // messages carry the file name without its folder.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "velmora: all-at-once.mid stays silent: zero length.\n"
            "velmora: split-sysex.mid stays silent: F7 packet.\n"
            "velmora: no-notes.mid stays silent: no notes.\n"
            "velmora: one-tick.mid stays silent: too dense.\n");
}

TEST_F(DummyAudio, TheLargestTuneLoadsAndOneByteMoreDoesNot) {
  TDXSound sound(nullptr);
  TDirectMusic music;
  ASSERT_TRUE(music.Init(sound.DirectSound));
  // Bytes after the last track are never read, so only the size tells these two apart.
  TBytes file = midi::Piano(480);
  file.resize(MaxMidiBytes, 0);
  ASSERT_TRUE(music.LoadMidi(Dir.Write("largest.mid", file)));
  EXPECT_TRUE(music.Play());
  file.push_back(0);
  EXPECT_FALSE(music.LoadMidi(Dir.Write("larger.mid", file)));
  // The earlier tune is gone as well: a refused load does not fall back to the segment loaded
  // before it.
  EXPECT_FALSE(music.Segment);
}

// ---- what comes out: the disk driver writes the mix as raw S16LE stereo, in real time ----

// Frames [First, End) of a capture.
struct TFrames {
  std::size_t First = 0;
  std::size_t End = SIZE_MAX;
};

struct TChannelRms {
  double Left = 0;
  double Right = 0;
};

// The declaration order matters: Output is built from Dir, and File passes Output on to SDL. Tests
// that read the capture keep their players in an inner block, so the device is closed before
// ReadMix runs.
class DiskAudio : public ::testing::Test {
 protected:
  TTempDir Dir;
  std::string Output = Dir.File("mix.raw");
  TScopedEnv Driver{"SDL_AUDIODRIVER", "disk"};
  TScopedEnv File{"SDL_DISKAUDIOFILE", Output};

  // Two channels of two bytes each, as CheckDeviceFormat confirms; FramesWritten would miscount
  // with another format.
  static constexpr std::size_t FrameBytes = 4;

  // A failed ASSERT in here returns from this helper alone. The failure is recorded, but the
  // calling test goes on.
  static void CheckDeviceFormat(const TSoundDevice& device) {
    ASSERT_EQ(device.Format().Frequency, 44100);
    ASSERT_EQ(device.Format().Channels, 2);
    ASSERT_EQ(device.Format().Format, AUDIO_S16LSB);
  }

  // Frames the driver has written so far.
  std::size_t FramesWritten() const {
    std::error_code error;
    const auto size = fs::file_size(Output, error);
    // No file yet counts as no frames, so this can be called before the driver has written
    // anything. The division leaves out a frame that is partly written.
    return error ? 0 : static_cast<std::size_t>(size) / FrameBytes;
  }

  // Lets the driver write this much more; it writes at the pace of real playback.
  std::size_t RunFor(double seconds) const {
    // The target counts from what is already on disk, so waits add up: RunFor(0.4) asks for 17640
    // further frames. Waiting on frames instead of the clock keeps the tests steady on a slow
    // machine; the 20-second deadline ends the wait if the driver stops writing.
    const std::size_t target = FramesWritten() + static_cast<std::size_t>(seconds * 44100);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (FramesWritten() < target && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(FramesWritten(), target) << "the disk driver stalled";
    return FramesWritten();
  }

  // Interleaved left, right samples; read after the device has been closed.
  std::vector<std::int16_t> ReadMix() const {
    std::ifstream in(Output, std::ios::binary);
    std::vector<std::int16_t> samples;
    std::uint8_t bytes[2];
    // Reads one little-endian sample at a time. A single byte left at the end is dropped, and a
    // missing file gives an empty vector, for which Rms and Peak return 0.
    while (in.read(reinterpret_cast<char*>(bytes), 2))
      samples.push_back(static_cast<std::int16_t>(bytes[0] | bytes[1] << 8));
    return samples;
  }

  static TChannelRms Rms(const std::vector<std::int16_t>& mix, TFrames frames = {}) {
    const std::size_t firstFrame = frames.First;
    // The default End of SIZE_MAX is cut to the capture's length here, so leaving it out means up
    // to the end.
    const std::size_t endFrame = std::min(frames.End, mix.size() / 2);
    double left = 0, right = 0;
    for (std::size_t f = firstFrame; f < endFrame; ++f) {
      left += double(mix[2 * f]) * mix[2 * f];
      right += double(mix[2 * f + 1]) * mix[2 * f + 1];
    }
    // An empty range would divide by zero; with 1 the sums of 0 give an RMS of 0. The sums are
    // doubles, since squares of samples reach about 10^9 each.
    const double n = endFrame > firstFrame ? double(endFrame - firstFrame) : 1;
    return {std::sqrt(left / n), std::sqrt(right / n)};
  }

  // Returns the largest absolute sample of either channel. A range that starts past the end gives
  // 0, the same as silence, so a test for silence also has to check that the range holds frames.
  static int Peak(const std::vector<std::int16_t>& mix, TFrames frames = {}) {
    int peak = 0;
    const std::size_t end = std::min(frames.End, mix.size() / 2);
    for (std::size_t i = 2 * frames.First; i < 2 * end; ++i)
      peak = std::max(peak, std::abs(int(mix[i])));
    return peak;
  }
};

TEST_F(DiskAudio, PanMovesTheFootstepBetweenTheSpeakers) {
  struct {
    int Pan;
    bool Right;
  } cases[] = {{256, true}, {-256, false}};
  for (const auto& c : cases) {
    // Removes the previous case's capture, so a case that writes nothing cannot pass on old
    // samples.
    fs::remove(Output);
    TChannelRms rms;
    {
      TDXSound sound(nullptr);
      ASSERT_TRUE(sound.DirectSound);
      CheckDeviceFormat(*sound.DirectSound);
      ASSERT_EQ(sound.LoadWave(Dir.Write("step.wav", MonoWave(Tone(250ms, 10000)))), 1);
      sound.SetPan(1, c.Pan);
      sound.Play(1);
      RunFor(0.4);
    }
    rms = Rms(ReadMix());
    std::printf("pan %d: RMS left %.1f, right %.1f over the whole capture\n", c.Pan * 20, rms.Left, rms.Right);
    // A sine of amplitude 10000 has an RMS of about 7071 while it sounds. The silence in the rest
    // of the capture lowers that, so 1000 is a loose lower bound. The factor of 50 is well inside
    // the 255 to 1 that PanToGains gives at full pan.
    const double loud = c.Right ? rms.Right : rms.Left;
    const double quiet = c.Right ? rms.Left : rms.Right;
    EXPECT_GT(loud, 1000.0) << c.Pan;
    EXPECT_LT(quiet * 50, loud) << c.Pan;
  }
}

TEST_F(DiskAudio, PlayWhileSoundingStartsAgainFromTheBeginning) {
  // A rising ramp: a restart shows as a fall back to the first value while the sound runs.
  std::vector<std::int16_t> ramp(static_cast<std::size_t>(0.3 * 44100));
  // Rises from 1000 to just under 21000. Starting at 1000 and not 0 lets the checks below tell the
  // first sample from silence.
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(1000 + 20000 * i / ramp.size());
  {
    TDXSound sound(nullptr);
    ASSERT_TRUE(sound.DirectSound);
    CheckDeviceFormat(*sound.DirectSound);
    ASSERT_EQ(sound.LoadWave(Dir.Write("ramp.wav", MonoWave(ramp))), 1);
    sound.Play(1);
    // After 0.12 of 0.3 seconds the ramp is near 1000 + 20000 * 0.4 = 9000, so a restart shows as
    // a drop of about 8000.
    RunFor(0.12);
    sound.Play(1);
    RunFor(0.5);
  }
  const auto mix = ReadMix();
  int restarts = 0;
  std::size_t sounding = 0;
  for (std::size_t f = 1; f < mix.size() / 2; ++f) {
    const int before = mix[2 * (f - 1)], now = mix[2 * f];
    if (now != 0) ++sounding;
    // The drop of 5000 stands out from the ramp's small upward steps. Requiring both samples to be
    // non-zero leaves out the end of the sound, where it falls from nearly 21000 to silence.
    if (before != 0 && now != 0 && now < before - 5000) {
      ++restarts;
      EXPECT_EQ(now, 1000) << "restarted somewhere other than the first sample";
    }
  }
  EXPECT_EQ(restarts, 1);
  // Never two copies at once, and the second play ran to its end.
  EXPECT_LE(Peak(mix), 21000);
  // One complete ramp from the second play plus at least a quarter from the first. About 0.4 would
  // be expected from the first; the difference allows for buffering.
  EXPECT_GT(sounding, ramp.size() + ramp.size() / 4);
}

TEST_F(DiskAudio, TuneSoundsUntilStopThenSilenceAtOnce) {
  std::size_t played = 0, stopped = 0;
  {
    TDXSound sound(nullptr);
    ASSERT_TRUE(sound.DirectSound);
    CheckDeviceFormat(*sound.DirectSound);
    TDirectMusic music;
    ASSERT_TRUE(music.Init(sound.DirectSound));
    ASSERT_TRUE(music.LoadMidi(Dir.Write("Title.Mid", TinyMidi(3000))));
    music.Segment->SetRepeats(10000);
    ASSERT_TRUE(music.Play());
    played = FramesWritten();
    RunFor(0.6);
    // Taken before Stop is called, so frames written while it runs count as after the stop and
    // fall within the slack.
    stopped = FramesWritten();
    music.Stop();
    RunFor(0.4);
  }
  const auto mix = ReadMix();
  // The first 4410 frames, a tenth of a second, are left out, since the tune needs a moment to
  // reach the file.
  const auto tune = Rms(mix, {played + 4410, stopped});
  // The frames in flight when Stop came: the writer lags the mixer by up to a couple of buffers.
  const std::size_t slack = std::size_t{3} * TSoundDevice::ChunkFrames;
  std::size_t lastSound = 0;
  for (std::size_t f = 0; f < mix.size() / 2; ++f)
    if (mix[2 * f] != 0 || mix[2 * f + 1] != 0) lastSound = f;
  // The difference is taken between signed values, because the last sound may lie before the stop.
  std::printf("tune: RMS left %.1f, right %.1f; last sound %ld frames after the stop\n", tune.Left, tune.Right,
              static_cast<long>(lastSound) - static_cast<long>(stopped));
  EXPECT_GT(tune.Left, 100.0);
  EXPECT_GT(tune.Right, 100.0);
  // Exactly 0, so a fading note or a reverb tail after the slack would fail.
  EXPECT_EQ(Peak(mix, {stopped + slack}), 0);
  // At least a tenth of a second must lie in the range just tested; otherwise Peak would have
  // returned 0 for an empty one.
  EXPECT_GT(mix.size() / 2, stopped + slack + 4410);
}

TEST_F(DiskAudio, TenThousandRepeatsKeepAShortTuneGoing) {
  TDXSound sound(nullptr);
  ASSERT_TRUE(sound.DirectSound);
  TDirectMusic music;
  ASSERT_TRUE(music.Init(sound.DirectSound));
  ASSERT_TRUE(music.LoadMidi(Dir.Write("Title.Mid", TinyMidi(100))));
  music.Segment->SetRepeats(10000);
  ASSERT_TRUE(music.Play());
  // The 10000 repeats come on top of the first play.
  EXPECT_EQ(music.SegmentState->PlayCount, 10001);
  // Well past a single play of the tune, counted in what the mixer has written out.
  RunFor(0.6);
  EXPECT_EQ(TMusicPerformance::Playing(), 1);
  music.Stop();
}

// A header followed by junk must not bring the game down, whatever FluidSynth makes of it: if
// it is let through, it plays until a tenth of a second has been mixed.
TEST_F(DiskAudio, JunkAfterAMidiHeaderDoesNotBringTheGameDown) {
  TDXSound sound(nullptr);
  ASSERT_TRUE(sound.DirectSound);
  TDirectMusic music;
  ASSERT_TRUE(music.Init(sound.DirectSound));
  // A header that claims 0x7F7F tracks, followed by a track claiming 0xFFFFFFF0 bytes, with 200
  // bytes of 0xFF behind it.
  TBytes junk{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0x7F, 0x7F, 0x80, 0x00, 'M', 'T', 'r', 'k', 0xFF, 0xFF, 0xFF, 0xF0};
  junk = junk + TBytes(200, 0xFF);
  if (music.LoadMidi(Dir.Write("junk.mid", junk))) {
    music.Play();
    RunFor(0.1);
  }
  // Outside the condition, so Stop is also exercised when the file was refused and nothing is
  // loaded.
  music.Stop();
  EXPECT_EQ(TMusicPerformance::Playing(), 0);
}

TEST_F(DiskAudio, MissingTuneLeavesTheFootstepWorking) {
  {
    TDXSound sound(nullptr);
    ASSERT_TRUE(sound.DirectSound);
    ASSERT_EQ(sound.LoadWave(Dir.Write("step.wav", MonoWave(Tone(250ms, 10000)))), 1);
    TDirectMusic music;
    // The result is not checked, as the footstep has to sound whether or not the music could
    // start.
    music.Init(sound.DirectSound);
    EXPECT_FALSE(music.LoadMidi(Dir.File("Title.Mid")));
    EXPECT_FALSE(music.Segment);
    EXPECT_FALSE(music.Play());
    sound.SetPan(1, 0);
    sound.Play(1);
    RunFor(0.35);
  }
  const auto rms = Rms(ReadMix());
  EXPECT_GT(rms.Left, 1000.0);
  EXPECT_GT(rms.Right, 1000.0);
}

// Whatever our check lets through, FluidSynth plays: sound comes out, and not a word on stderr
// while it repeats.
TEST_F(DiskAudio, EveryTuneTheCheckTakesIsHeardWithoutAWordFromTheSynthesizer) {
  using namespace midi;
  const TBytes note = OneNote(480);
  const struct {
    const char* Name;
    TBytes File;
  } cases[] = {
      {"Format0", Piano(480)},
      {"Format1WithATempoTrack", Smf(1, {Cat({Tempo(0, 400000), Meta(0, 0x03, {'t'}), EndOfTrack()}),
                                          Cat({Program(0, 0), note, EndOfTrack(240)})})},
      {"Format2", Smf(2, {Cat({note, EndOfTrack()}), Cat({OneNote(240, 64), EndOfTrack()})})},
      {"RunningStatus", Smf(0, {Cat({NoteOn(0, 60), Event(0, {64, 90}), Event(480, {60, 0}), Event(0, {64, 0}),
                                     EndOfTrack()})})},
      {"MetaAndSysex", Smf(0, {Cat({Meta(0, 0x01, TBytes(200, 'a')), Sysex(0, 0xF0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}),
                                    Sysex(0, 0xF0, {0x43, 0x10}), note, EndOfTrack()})})},
      {"NoEndOfTrack", Smf(1, {OneNote(240, 67), note})},
      {"ChunkAfterTheLastTrack", Cat({Piano(480), Chunk("XFIH", {1, 2, 3})})},
      // 32 notes and 512 volume changes at once, ten times a second: FluidSynth's queue
      // overflows and it would warn about every event, tens of thousands of lines here.
      {"ControllerBurstOverSoundingNotes", Smf(0, {Cat({NoteOnsAtOnce(32), Repeat(Controller(0, 7, 100), 512),
                                                         NoteOff(96, 40), EndOfTrack()})})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Confirms that the table holds tunes the check accepts; a refused one would fail here and not
    // as a puzzling silence further down.
    ASSERT_TRUE(CheckMidi(c.File).Ok());
    fs::remove(Output);
    ::testing::internal::CaptureStderr();
    {
      TDXSound sound(nullptr);
      ASSERT_TRUE(sound.DirectSound);
      TDirectMusic music;
      ASSERT_TRUE(music.Init(sound.DirectSound));
      ASSERT_TRUE(music.LoadMidi(Dir.Write("Title.Mid", c.File)));
      music.Segment->SetRepeats(10000);
      ASSERT_TRUE(music.Play());
      RunFor(0.4);
      music.Stop();
    }
    // The disk driver announces itself on stderr; FluidSynth's lines all start with its name.
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::Not(::testing::HasSubstr("fluidsynth")));
    const auto rms = Rms(ReadMix());
    EXPECT_GT(rms.Left + rms.Right, 100.0);
  }
}

// The lines the game itself wrote, FluidSynth's among them; the disk driver's own are left out.
std::vector<std::string> GameLines(const std::string& captured) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < captured.size()) {
    // The last line may lack a newline: find then returns npos, and min cuts it to the end of the
    // text. The next start lies past the size and ends the loop.
    const std::size_t end = std::min(captured.find('\n', start), captured.size());
    const std::string line = captured.substr(start, end - start);
    // rfind with position 0 tests the start of the line alone, without searching the rest.
    // FluidSynth's name is accepted anywhere in a line.
    if (line.rfind("velmora", 0) == 0 || line.find("fluidsynth") != std::string::npos) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Valid tunes play, whatever their size or timing; damaged ones stay silent with one line each.
// What each did is printed, for the record.
TEST_F(DiskAudio, ValidTunesSoundAndDamagedOnesStaySilentWithOneLineEach) {
  using namespace midi;
  // For SMPTE timing the high byte holds the frame rate as a negative number and the low byte the
  // ticks per frame: 25 and 40 give 256 - 25 = 231, so 0xE728, or 1000 ticks a second. A rate of
  // 29 stands for 29.97.
  const auto smpte = [](int frames, int ticksPerFrame) {
    return static_cast<std::uint16_t>((256 - frames) << 8 | ticksPerFrame);
  };
  // A note-on and a note-off, eight bytes together, so 1 << 17 repeats make the 1 MB row and 10 <<
  // 17 the 10 MB one.
  const TBytes pair = Cat({NoteOn(0, 60), NoteOff(48, 60)});
  const TBytes piano = Cat({Program(0, 0), OneNote(1000), EndOfTrack()});
  const struct {
    const char* Name;
    TBytes File;
    const char* Line;  // nullptr: it sounds and says nothing
  } cases[] = {
      {"quarter notes", Piano(480), nullptr},
      {"SMPTE 25 frames", Smf(0, {piano}, smpte(25, 40)), nullptr},
      {"SMPTE 30 frames", Smf(0, {piano}, smpte(30, 80)), nullptr},
      {"SMPTE 29.97 frames with a tempo change", Smf(0, {Cat({Tempo(0, 1), piano})}, smpte(29, 40)), nullptr},
      {"1 MB of notes", Smf(0, {Cat({Repeat(pair, 1 << 17), EndOfTrack()})}), nullptr},
      {"10 MB of lyrics and notes",
       Smf(0, {Cat({Program(0, 0), Repeat(Cat({Meta(0, 0x05, TBytes(2500, 'l')), pair}), 4000), EndOfTrack()})}),
       nullptr},
      {"10 MB of notes", Smf(0, {Cat({Repeat(pair, 10 << 17), EndOfTrack()})}), nullptr},
      {"SMPTE of no ticks a frame", Smf(0, {piano}, smpte(25, 0)),
       "velmora: Title.Mid stays silent: its SMPTE timing does not parse."},
      {"SMPTE cut short", Cat({Header(0, 1, smpte(25, 40)), Track(piano, 100)}),
       "velmora: Title.Mid stays silent: its SMPTE timing does not parse."},
      {"cut short", Cat({Header(0, 1), Track(piano, 100)}), "velmora: Title.Mid stays silent: truncated chunk."},
      {"split sysex", SplitSysex(), "velmora: Title.Mid stays silent: F7 packet."},
      {"all at once", AllAtOnce(), "velmora: Title.Mid stays silent: zero length."},
      {"not MIDI", MonoWave(Tone(100ms, 1000)), "velmora: Title.Mid stays silent: not a MIDI file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove(Output);
    ::testing::internal::CaptureStderr();
    {
      TDXSound sound(nullptr);
      ASSERT_TRUE(sound.DirectSound);
      TDirectMusic music;
      ASSERT_TRUE(music.Init(sound.DirectSound));
      if (music.LoadMidi(Dir.Write("Title.Mid", c.File))) {
        music.Segment->SetRepeats(10000);
        EXPECT_TRUE(music.Play());
      }
      // Refused tunes are given the same time, so their silence is measured on a real capture and
      // not on an empty file.
      RunFor(0.4);
      music.Stop();
    }
    const auto lines = GameLines(::testing::internal::GetCapturedStderr());
    const auto rms = Rms(ReadMix());
    const bool sounded = rms.Left + rms.Right > 100.0;
    std::printf("tune \"%s\" (%zu bytes): %s; %s\n", c.Name, c.File.size(), sounded ? "sounded" : "silent",
                lines.empty() ? "nothing on stderr" : lines.front().c_str());
    if (c.Line == nullptr) {
      EXPECT_TRUE(sounded);
      EXPECT_THAT(lines, ::testing::IsEmpty());
    } else {
      EXPECT_FALSE(sounded);
      // Exactly one line is allowed, so a message repeated at a later step would fail, as would
      // one from FluidSynth.
      EXPECT_THAT(lines, ::testing::ElementsAre(c.Line));
    }
  }
}

// A damaged soundfont first in the list, a sound one after it: the tune is heard, with one line
// about the damaged one and none from the synthesizer.
TEST_F(DiskAudio, ADamagedSoundfontGivesWayToTheNextOne) {
  const std::string sound = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  std::ifstream in(sound, std::ios::binary);
  if (!in) GTEST_SKIP() << sound << " is not installed";
  // The first 64 KB of a working soundfont: it begins correctly and breaks off, a different kind
  // of damage from the garbled file, which has no valid header.
  TBytes head(64 * 1024);
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  const std::string cut = Dir.Write("default-GM.sf2", head);
  const std::string garbled = Dir.Write("garbled.sf2", TBytes(4096, 0x5A));
  const char* fonts[] = {cut.c_str(), garbled.c_str(), sound.c_str()};
  ::testing::internal::CaptureStderr();
  {
    TDXSound effects(nullptr);
    ASSERT_TRUE(effects.DirectSound);
    TDirectMusic music;
    ASSERT_TRUE(music.Init(effects.DirectSound, fonts));
    EXPECT_EQ(music.Loader->SoundFont(), sound);
    ASSERT_TRUE(music.LoadMidi(Dir.Write("Title.Mid", TinyMidi(3000))));
    ASSERT_TRUE(music.Play());
    RunFor(0.4);
    music.Stop();
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  // Checked on the whole capture, because GameLines would leave such a line out.
  EXPECT_THAT(said, ::testing::Not(::testing::HasSubstr("CRITICAL **")));  // GLib's form
  EXPECT_THAT(GameLines(said),
              ::testing::ElementsAre("velmora: the soundfont " + cut + " does not load; the next one is tried.",
                                     "velmora: the soundfont " + garbled + " does not load; the next one is tried."));
  const auto rms = Rms(ReadMix());
  EXPECT_GT(rms.Left + rms.Right, 100.0);
}

// ---- the game's own files, once they exist ----

TEST_F(DummyAudio, TheGameFootstepLandsInSlotOne) {
  const std::string file = std::string(VELMORA_SOURCE_DIR) + "/resources/Walk.Wav";
  std::error_code error;
  // For a missing file this overload returns the largest value of its type, not 0. The test is
  // therefore skipped for an empty file, while a missing one goes on and fails at the load.
  if (fs::file_size(file, error) == 0) GTEST_SKIP() << "resources/Walk.Wav not generated yet";
  TDXSound sound(nullptr);
  EXPECT_EQ(sound.LoadWave(file), 1);
}

TEST_F(DummyAudio, TheGameTuneLoads) {
  const std::string file = std::string(VELMORA_SOURCE_DIR) + "/resources/Title.Mid";
  std::error_code error;
  if (fs::file_size(file, error) == 0) GTEST_SKIP() << "resources/Title.Mid not generated yet";
  TDXSound sound(nullptr);
  TDirectMusic music;
  ASSERT_TRUE(music.Init(sound.DirectSound));
  ASSERT_TRUE(music.LoadMidi(file));
  EXPECT_TRUE(music.Play());
}

}  // namespace
