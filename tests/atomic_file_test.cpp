/*
 * Checks that WriteFileAtomically either replaces a file whole or leaves the old contents in place
 * and returns the cause. Each test starts without the fixture's folder, writes through the call
 * under test, then compares the returned result and the bytes on disk. Some also look for a
 * leftover ".new" file beside the target. Failures are provoked with real file system objects,
 * permissions and a file size limit, the last in a forked child.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/AtomicFile.h"

namespace {
namespace fs = std::filesystem;

struct AtomicFileTest : ::testing::Test {
  // The process id keeps test processes running at the same time out of each other's folder.
  fs::path Folder = fs::temp_directory_path() / ("velmora_atomic_" + std::to_string(::getpid()));
  void SetUp() override { fs::remove_all(Folder); }
  void TearDown() override {
    std::error_code ignored;
    // A test may leave the folder without write permission, which would stop remove_all from
    // deleting its entries. The error code matters too: a skipped test never made the folder, and
    // the throwing overload would fail on that.
    fs::permissions(Folder, fs::perms::owner_all, ignored);
    fs::remove_all(Folder, ignored);
  }
  static std::vector<std::uint8_t> Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty, the same as an empty one.
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST_F(AtomicFileTest, MakesTheFoldersAndReplacesTheOldContentsWhole) {
  const fs::path path = Folder / "a" / "b" / "Map.Dat";
  // The second content is far shorter, so overwriting in place without truncating would leave
  // 49,997 old bytes behind it and fail the comparison.
  const std::vector<std::uint8_t> first(50000, 7), second{1, 2, 3};
  EXPECT_EQ(WriteFileAtomically(path.string(), first), TWriteResult::Written);
  EXPECT_EQ(Read(path), first);
  EXPECT_EQ(WriteFileAtomically(path.string(), second), TWriteResult::Written);
  EXPECT_EQ(Read(path), second);
  EXPECT_FALSE(fs::exists(path.string() + ".new"));
}

// Each refusal names its cause and leaves whatever stood at the path as it was.
TEST_F(AtomicFileTest, WhatCannotBeReplacedIsRefusedWithItsCause) {
  fs::create_directories(Folder / "folder");
  ASSERT_EQ(::mkfifo((Folder / "fifo").c_str(), 0600), 0);
  std::ofstream(Folder / "plain") << "x";
  struct Case {
    fs::path Path;
    TWriteResult Expected;
  } cases[] = {
      {Folder / "folder", TWriteResult::NotAFile},
      {Folder / "fifo", TWriteResult::NotAFile},
      {Folder / "plain" / "Map.Dat", TWriteResult::NoFolder},
      {Folder / "", TWriteResult::NotAFile},
  };
  const std::vector<std::uint8_t> bytes{1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path.string());
    EXPECT_EQ(WriteFileAtomically(c.Path.string(), bytes), c.Expected);
  }
  EXPECT_TRUE(fs::is_directory(Folder / "folder"));
  EXPECT_TRUE(fs::is_fifo(Folder / "fifo"));
  EXPECT_EQ(Read(Folder / "plain"), (std::vector<std::uint8_t>{'x'}));
}

TEST_F(AtomicFileTest, AReadOnlyFolderKeepsTheOldFile) {
  // Root bypasses the permission bits, so the refusal could not be provoked.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const fs::path path = Folder / "Map.Dat";
  ASSERT_EQ(WriteFileAtomically(path.string(), std::vector<std::uint8_t>{9}), TWriteResult::Written);
  fs::permissions(Folder, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(WriteFileAtomically(path.string(), std::vector<std::uint8_t>{1, 2}), TWriteResult::ReadOnly);
  EXPECT_EQ(Read(path), (std::vector<std::uint8_t>{9}));
}

TEST_F(AtomicFileTest, AStaleTemporaryFromAnEarlierCrashIsClearedFirst) {
  // A crash between open and rename leaves a temporary behind; here it even leads elsewhere.
  fs::create_directories(Folder);
  const fs::path path = Folder / "Map.Dat";
  ASSERT_EQ(WriteFileAtomically(path.string(), std::vector<std::uint8_t>{9}), TWriteResult::Written);
  // Writing through this link would fail with a full device, so Written also shows that the link
  // was not followed.
  fs::create_symlink("/dev/full", path.string() + ".new");
  // The stale temporary is cleared first, so this write succeeds.
  EXPECT_EQ(WriteFileAtomically(path.string(), std::vector<std::uint8_t>{1, 2}), TWriteResult::Written);
  EXPECT_EQ(Read(path), (std::vector<std::uint8_t>{1, 2}));
}
}  // namespace

namespace {
// The disk filling at any byte of the new file, without a small disk: a file size limit makes
// the write fail where it reaches it, as a full disk would (EFBIG instead of ENOSPC).
TEST_F(AtomicFileTest, ADiskFullAtAnyByteKeepsTheOldFileWhole) {
  const fs::path path = Folder / "Map.Dat";
  const std::vector<std::uint8_t> old(50000, 9), fresh(50000, 4);
  ASSERT_EQ(WriteFileAtomically(path.string(), old), TWriteResult::Written);
  // Every limit is below the 50,000 bytes written: 0 refuses the first byte, 49999 only the last.
  for (rlim_t limit : {rlim_t{0}, rlim_t{1}, rlim_t{4095}, rlim_t{4096}, rlim_t{32768}, rlim_t{49999}}) {
    SCOPED_TRACE(limit);
    // The lowered limit and the ignored signal end with the child, so the parent can still write
    // files for the next round.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit cap{limit, limit};
      const bool full = ::setrlimit(RLIMIT_FSIZE, &cap) == 0 &&
                        WriteFileAtomically(path.string(), fresh) == TWriteResult::DiskFull;
      ::_exit(full ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Exit status 0 means that the limit was set and DiskFull came back; a child killed by a
    // signal fails here as well.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(Read(path), old);
    EXPECT_FALSE(fs::exists(path.string() + ".new"));
  }
}
}  // namespace
