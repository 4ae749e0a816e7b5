// The footstep a player keeps in the folder the game starts from wins over the one installed
// beside the game; anything else of that name there is no file and leaves the installed one.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/DataFile.h"
#include "platform/ExeFolder.h"

namespace {

namespace fs = std::filesystem;

class DataLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    Saved = fs::current_path();
    char pattern[] = "/tmp/velmora_lookup_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    Folder = pattern;
    fs::current_path(Folder);
  }
  void TearDown() override {
    fs::current_path(Saved);
    std::error_code error;
    fs::remove_all(Folder, error);
  }
  fs::path Saved;
  fs::path Folder;
};

struct TLookupCase {
  const char* What;
  std::function<void()> Make;
  bool Here;
};

void WriteFile(const std::string& name) { std::ofstream(name) << "RIFF"; }

TEST_F(DataLookup, ACurrentFolderFileWinsAndNothingElseThere) {
  const TLookupCase cases[] = {
      {"nothing there", [] {}, false},
      {"a file of that name", [] { WriteFile("Walk.Wav"); }, true},
      {"a link to a file", [] { WriteFile("real.wav"); fs::create_symlink("real.wav", "Walk.Wav"); }, true},
      {"a link leading nowhere", [] { fs::create_symlink("gone.wav", "Walk.Wav"); }, false},
      {"a folder of that name", [] { fs::create_directory("Walk.Wav"); }, false},
      {"a FIFO of that name", [] { ASSERT_EQ(::mkfifo("Walk.Wav", 0600), 0); }, false},
      {"another case of the name", [] { WriteFile("walk.wav"); }, false},
  };
  for (const TLookupCase& c : cases) {
    SCOPED_TRACE(c.What);
    for (const fs::directory_entry& entry : fs::directory_iterator(Folder)) fs::remove_all(entry.path());
    c.Make();
    EXPECT_EQ(HereOrBesideGame("Walk.Wav"), c.Here ? std::string("Walk.Wav") : ExeFolder() + "Walk.Wav");
  }
}

// The fallback names the executable's own folder, whatever folder the game runs in.
TEST_F(DataLookup, TheFallbackIsBesideTheExecutable) {
  const std::string beside = HereOrBesideGame("Walk.Wav");
  EXPECT_EQ(fs::path(beside).parent_path(), fs::path(ExePath()).parent_path());
  EXPECT_TRUE(fs::path(beside).is_absolute());
}

}  // namespace
