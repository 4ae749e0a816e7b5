// Data files from the wild: a FIFO, folder or device in a data file's place never blocks and
// counts as no file, and an oversized footstep is refused before anything is allocated for it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "media/DDUtils.h"
#include "media/DXSound1.h"
#include "media/RiffWave.h"

namespace {

namespace fs = std::filesystem;

class DataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Folder = fs::temp_directory_path() /
             ("velmora_data_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(Folder);
  }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(Folder, error);
  }

  std::string Path(const std::string& name) const { return (Folder / name).string(); }

  std::string Fifo(const std::string& name) const {
    const std::string path = Path(name);
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
  }

  // A mono 16-bit wave whose data chunk claims `claimed` bytes, after `emptyChunks` empty "JUNK"
  // chunks; the header only, the samples are left to the caller.
  static std::vector<std::uint8_t> WaveHeader(std::uint32_t claimed, int emptyChunks = 0) {
    std::vector<std::uint8_t> header;
    const auto put = [&](std::uint32_t value, int bytes) {
      for (int i = 0; i < bytes; ++i) header.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    const auto id = [&](const char* four) { header.insert(header.end(), four, four + 4); };
    id("RIFF");
    put(36 + 8 * static_cast<std::uint32_t>(emptyChunks) + claimed, 4);
    id("WAVE");
    id("fmt ");
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(44100, 4);
    put(88200, 4);
    put(2, 2);
    put(16, 2);
    for (int i = 0; i < emptyChunks; ++i) {
      id("JUNK");
      put(0, 4);
    }
    id("data");
    put(claimed, 4);
    return header;
  }

  // The header, then `held` bytes of samples as a hole, so that even a 17 MB file costs nothing.
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): claimed and held differ only where it matters.
  std::string Wave(const std::string& name, std::uint32_t claimed, std::uint64_t held) const {
    const std::vector<std::uint8_t> header = WaveHeader(claimed);
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(header.data()),
                                                static_cast<std::streamsize>(header.size()));
    fs::resize_file(path, header.size() + held);
    return path;
  }

  fs::path Folder;
};

// Runs `load` with a time limit; on a hang a writer that leaves at once frees the FIFO's open.
template <class T>
T WithinTenSeconds(const std::string& fifo, std::function<T()> load) {
  auto result = std::async(std::launch::async, std::move(load));
  if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "waited on " << fifo;
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  return result.get();
}

TEST_F(DataFiles, WaveDataIsCappedAtSixteenMegabytesBeforeAnythingIsRead) {
  struct Case {
    const char* name;
    std::uint32_t claimed;
    std::uint64_t held;
    bool found;
    bool saysWhy;  // the one stderr line
  };
  const Case cases[] = {
      {"a small footstep", 64, 64, true, false},
      {"exactly at the cap", MaxWaveDataSize, MaxWaveDataSize, true, false},
      {"one byte over", MaxWaveDataSize + 1, MaxWaveDataSize + 1, false, true},
      {"17 MB of samples", 17U << 20, 17U << 20, false, true},
      {"claims 17 MB, holds 64 bytes", 17U << 20, 64, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFileSource file(Wave("Walk.Wav", c.claimed, c.held));
    ASSERT_TRUE(file.IsOpen());
    ::testing::internal::CaptureStderr();
    const auto layout = FindWaveLayout(file);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(layout.has_value(), c.found);
    if (layout) {
      EXPECT_EQ(layout->DataSize, c.claimed);
    }
    if (c.saysWhy) {
      EXPECT_NE(said.find(std::to_string(c.claimed)), std::string::npos) << said;
      EXPECT_NE(said.find(std::to_string(MaxWaveDataSize)), std::string::npos) << said;
      EXPECT_EQ(said.back(), '\n');
      EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    } else {
      EXPECT_EQ(said, "");
    }
  }
}

// A wave has a handful of chunks; past a thousand the walk gives up instead of stepping through a
// file of empty ones eight bytes at a time.
TEST_F(DataFiles, TheChunkWalkIsBounded) {
  for (auto [emptyChunks, found] : {std::pair{0, true}, {100, true}, {2000, false}}) {
    SCOPED_TRACE(emptyChunks);
    std::vector<std::uint8_t> file = WaveHeader(4, emptyChunks);
    file.insert(file.end(), 4, 0x11);
    EXPECT_EQ(ParseWave(file).has_value(), found);
  }
  // 17 MB of zeros behind a RIFF chunk that claims all of it: two million empty chunks, no data.
  std::vector<std::uint8_t> header = WaveHeader(0);
  header.resize(header.size() - 8);  // no "data" header
  header[4] = header[5] = header[6] = header[7] = 0xFF;
  const std::string path = Path("Walk.Wav");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(header.data()),
                                              static_cast<std::streamsize>(header.size()));
  fs::resize_file(path, 17U << 20);
  TFileSource zeros(path);
  ASSERT_TRUE(zeros.IsOpen());
  EXPECT_FALSE(FindWaveLayout(zeros).has_value());
}

TEST_F(DataFiles, OversizedFootstepStaysSilentAndLeavesItsSlotFree) {
  TDXSound sound(nullptr);
  ASSERT_TRUE(sound.DirectSound);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(sound.LoadWave(Wave("Walk.Wav", 17U << 20, 17U << 20)), -1);
  EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(sound.LoadWave(Wave("small.wav", 64, 64)), 1);
}

TEST_F(DataFiles, FifoFolderOrDeviceInAWavesPlaceIsSilentAtOnce) {
  TDXSound sound(nullptr);
  ASSERT_TRUE(sound.DirectSound);
  const std::string fifo = Fifo("Walk.Wav");
  EXPECT_EQ(WithinTenSeconds<int>(fifo, [&] { return sound.LoadWave(fifo); }), -1);
  fs::create_directory(Path("folder.wav"));
  EXPECT_EQ(sound.LoadWave(Path("folder.wav")), -1);
  EXPECT_EQ(sound.LoadWave("/dev/null"), -1);
  EXPECT_EQ(sound.LoadWave(Wave("small.wav", 64, 64)), 1);
}

TEST_F(DataFiles, FifoInABitmapsPlaceIsAMissingBitmapAtOnce) {
  const std::string name = Path("Picture");
  const std::string bmp = Fifo("Picture.BMP");
  Fifo("Picture.DAT");
  EXPECT_FALSE(WithinTenSeconds<bool>(bmp, [&] { return FindBitmap(name, true).has_value(); }));
  EXPECT_THROW(WithinTenSeconds<bool>(bmp,
                                      [&] {
                                        LoadBitmapPalette({}, name);
                                        return true;
                                      }),
               std::runtime_error);
}

}  // namespace
