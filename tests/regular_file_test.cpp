/*
 * Checks that reading through TRegularFile and ReadRegularFile yields data from regular files
 * only, and never more than the caller's limit. Each test makes its own entries in the temporary
 * folder and removes them at the end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "WorldFixture.h"
#include "platform/RegularFile.h"

namespace {
// The process id keeps test processes running at the same time from sharing a path. Nothing is
// created here.
std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("velmora_" + std::to_string(::getpid()) + "_" + name)).string();
}
}  // namespace

TEST(RegularFileTest, ReadsAPlainFileBoundedByItsSizeAndTheLimit) {
  const std::string path = WriteTempFile("plain.bin", {1, 2, 3, 4, 5});
  EXPECT_EQ(ReadRegularFile(path, 100), (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(ReadRegularFile(path, 2), (std::vector<std::uint8_t>{1, 2}));
  const TRegularFile file(path);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Size(), 5u);
  std::vector<std::uint8_t> tail(2);
  EXPECT_TRUE(file.ReadAt(3, tail));
  EXPECT_EQ(tail, (std::vector<std::uint8_t>{4, 5}));
  std::vector<std::uint8_t> past(3);
  // Three bytes from offset 3 would end at 6, past the size of 5, and a partial read counts as
  // failure.
  EXPECT_FALSE(file.ReadAt(3, past));
  // An offset past the end fails even when no bytes are asked for.
  EXPECT_FALSE(file.ReadAt(~0ull, std::span<std::uint8_t>{}));
  std::filesystem::remove(path);
}

// None of these may block or pass for data: each is "no file".
TEST(RegularFileTest, FifosDirectoriesDevicesAndMissingPathsAreNoFile) {
  const std::string fifo = TempPath("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = TempPath("folder");
  std::filesystem::create_directory(folder);
  // No writer ever opens the FIFO, so an ordinary blocking open would hang here, and /dev/zero
  // never reaches an end.
  for (const std::string& path : {fifo, folder, std::string("/dev/zero"), TempPath("missing"), std::string()}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(TRegularFile(path).IsOpen());
    EXPECT_FALSE(ReadRegularFile(path, 10).has_value());
  }
  std::filesystem::remove(fifo);
  std::filesystem::remove(folder);
}

// /proc reports 0 bytes for files that hold some: a link to one is read up to the limit.
TEST(RegularFileTest, AFileOfUnknownSizeIsReadUpToTheLimit) {
  const std::string link = TempPath("version");
  std::filesystem::create_symlink("/proc/version", link);
  const TRegularFile file(link);
  ASSERT_TRUE(file.IsOpen());
  // With any other size the reads below would not exercise the unknown-size case.
  ASSERT_EQ(file.Size(), 0u) << "this system knows the size of /proc/version";
  const auto whole = ReadRegularFile(link, 1 << 20);
  ASSERT_TRUE(whole.has_value());
  EXPECT_GT(whole->size(), 10u);
  EXPECT_EQ(std::string(whole->begin(), whole->begin() + 13), "Linux version");
  // The limit alone ends this read, as the reported size gives no bound.
  const auto head = ReadRegularFile(link, 5);
  ASSERT_TRUE(head.has_value());
  EXPECT_EQ(std::string(head->begin(), head->end()), "Linux");
  std::filesystem::remove(link);
}
