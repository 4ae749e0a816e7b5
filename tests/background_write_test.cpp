#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "platform/AtomicFile.h"
#include "platform/BackgroundWrite.h"

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct BackgroundWriteTest : ::testing::Test {
  fs::path Folder = fs::temp_directory_path() / ("velmora_background_" + std::to_string(::getpid()));
  std::string Path = (Folder / "velmora" / "Map.Dat").string();
  void SetUp() override { fs::remove_all(Folder); }
  void TearDown() override { fs::remove_all(Folder); }

  static Bytes Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Two whole maps that differ in every byte.
  static Bytes Map(std::uint8_t seed) {
    Bytes bytes(50'000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
  }
  static TWriteResult Wait(TBackgroundWriter& writer) {
    for (;;) {
      if (const auto result = writer.TakeResult()) return *result;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
};

TEST_F(BackgroundWriteTest, EachWriteReportsOnceInTheOrderAsked) {
  TBackgroundWriter writer;
  EXPECT_FALSE(writer.TakeResult());
  writer.Write(Path, Map(1));
  EXPECT_EQ(Wait(writer), TWriteResult::Written);
  EXPECT_EQ(Read(Path), Map(1));
  fs::create_directories(Folder / "folder");
  writer.Write((Folder / "folder").string(), Map(2));
  EXPECT_EQ(Wait(writer), TWriteResult::NotAFile);
  EXPECT_FALSE(writer.TakeResult());
  EXPECT_FALSE(writer.Busy());
}

// Saves asked for faster than the disk takes them: the newest one is what stays, and the game
// ending at once still finds it written.
TEST_F(BackgroundWriteTest, TheNewestOfABurstLandsBeforeTheWriterEnds) {
  {
    TBackgroundWriter writer;
    for (std::uint8_t i = 0; i < 20; ++i) writer.Write(Path, Map(i));
  }
  EXPECT_EQ(Read(Path), Map(19));
  EXPECT_FALSE(fs::exists(Path + ".new"));
}

// SIGKILL at random moments of a loop of saves that alternates two maps: every time, the file
// left is one of the two, whole. The moments are spread over a few writes' length, so that
// kills fall before, inside and after the writes alike.
TEST_F(BackgroundWriteTest, AKillAtAnyMomentLeavesOneOfTheTwoMapsWhole) {
  constexpr int Kills = 250;
  const Bytes first = Map(1), second = Map(2);
  ASSERT_EQ(WriteFileAtomically(Path, first), TWriteResult::Written);
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < 5; ++i) ASSERT_EQ(WriteFileAtomically(Path, i % 2 ? first : second), TWriteResult::Written);
  const auto oneWrite = (std::chrono::steady_clock::now() - started) / 5;
  // A forked child takes its time to start its writer, more so on a loaded machine: the spread
  // reaches well past that, so that kills land after whole writes too.
  const auto spread = std::chrono::duration_cast<std::chrono::microseconds>(oneWrite * 8).count() + 3000;

  std::mt19937 random(20261224);
  std::uniform_int_distribution<long> moment(0, spread);
  int firsts = 0, seconds = 0, leftovers = 0;
  for (int kill = 0; kill < Kills; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TBackgroundWriter writer;
      // Every other child starts with the other map, so that a kill after its first write
      // leaves either of the two.
      for (int n = kill % 2;; ++n) {
        writer.Write(Path, n % 2 ? first : second);
        Wait(writer);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "kill " << kill << ": status " << status;
    const Bytes left = Read(Path);
    ASSERT_TRUE(left == first || left == second) << "kill " << kill << " left " << left.size() << " bytes that are neither map";
    (left == first ? firsts : seconds) += 1;
    leftovers += fs::exists(Path + ".new");
  }
  // Kills landed in every part of the loop: maps of both kinds survived, and some kills cut a
  // write short (its temporary stayed beside the map).
  EXPECT_GT(firsts, 0);
  EXPECT_GT(seconds, 0);
  EXPECT_GT(leftovers, 0);
  std::printf("%d kills: %d left the first map, %d the second, %d cut a write short\n", Kills, firsts, seconds,
              leftovers);
}
}  // namespace
