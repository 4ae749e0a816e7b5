/*
 * Checks the remembered full-screen choice along its whole path: parsed from text, turned back
 * into text, weighed against the command line and the built-in default, and stored on disk.
 * Entries that cannot be used come back as complaints in Ignored beside the choice, so a damaged
 * line does not cost the good ones. The path tests change process-wide environment variables and
 * therefore run in a fixture that restores them, while the disk test works in its own temporary
 * folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/SettingsFile.h"

namespace {
TEST(SettingsFileTest, EntriesAndWhatIsIgnored) {
  const struct {
    const char* Name;
    // A C string, so the parser gets a case's text only up to its first zero byte.
    const char* Text;
    // nullopt means that no usable entry was found, which is different from a stored "no" (false).
    std::optional<bool> FullScreen;
    std::size_t Ignored;
  } cases[] = {
      {"empty", "", std::nullopt, 0},
      {"as the game writes it", "# comment\nfullscreen=no\n", false, 0},
      {"spaces and a DOS line end", "  fullscreen = yes \r\n", true, 0},
      {"the last entry wins", "fullscreen=yes\nfullscreen=no", false, 0},
      {"a bad value keeps the good one", "fullscreen=no\nfullscreen=maybe\n", false, 1},
      {"unknown name", "colour=blue\n", std::nullopt, 1},
      {"no equals sign", "fullscreen\n", std::nullopt, 1},
      {"values are exact", "fullscreen=YES\n", std::nullopt, 1},
      {"binary noise", "\x01\x02\xff=\x00\n\n", std::nullopt, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRememberedSettings parsed = ParseSettings(c.Text);
    EXPECT_EQ(parsed.FullScreen, c.FullScreen);
    EXPECT_EQ(parsed.Ignored.size(), c.Ignored);
    for (const std::string& line : parsed.Ignored) {
      // With a start position of 0, rfind can match only at the very front, so this is a
      // starts-with test.
      EXPECT_EQ(line.rfind("velmora: ", 0), 0u) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << "one line each";
    }
  }
  // A complaint names the line and quotes the entry, cut short.
  const TRememberedSettings damaged = ParseSettings("\nfullscreen=" + std::string(200, 'x'));
  ASSERT_EQ(damaged.Ignored.size(), 1u);
  EXPECT_NE(damaged.Ignored[0].find("line 2 (fullscreen=xxx"), std::string::npos) << damaged.Ignored[0];
  EXPECT_LT(damaged.Ignored[0].size(), 160u);
}

TEST(SettingsFileTest, WrittenTextReadsBackAsTheSameChoice) {
  for (const bool full : {true, false}) {
    TRememberedSettings settings;
    settings.FullScreen = full;
    const TRememberedSettings back = ParseSettings(SettingsText(settings));
    EXPECT_EQ(back.FullScreen, full);
    EXPECT_TRUE(back.Ignored.empty());
  }
}

TEST(SettingsFileTest, CommandLineBeforeFileBeforeBuiltIn) {
  TRememberedSettings none, window;
  window.FullScreen = false;
  // The arguments are command line, file, built-in. In each case that has a lower-ranked choice,
  // it disagrees with the expected result, so a wrong order shows.
  EXPECT_TRUE(StartFullScreen(std::nullopt, none, true));
  EXPECT_FALSE(StartFullScreen(std::nullopt, window, true));
  EXPECT_TRUE(StartFullScreen(true, window, false));
  EXPECT_FALSE(StartFullScreen(false, none, true));
}

// The environment variables the path comes from, set for one case and put back after.
class SettingsPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"})
      if (const char* value = std::getenv(name)) Saved.emplace_back(name, value);
  }
  void TearDown() override {
    // Both are cleared first, so a variable that was unset before the test ends up unset again.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    for (const auto& [name, value] : Saved) setenv(name.c_str(), value.c_str(), 1);
  }
  std::vector<std::pair<std::string, std::string>> Saved;
};

TEST_F(SettingsPathTest, XdgFolderElseHomeElseNone) {
  setenv("HOME", "/home/player", 1);
  setenv("XDG_CONFIG_HOME", "/tmp/config", 1);
  EXPECT_EQ(SettingsPath(), "/tmp/config/velmora/settings");
  // A relative or empty XDG folder is to be ignored.
  setenv("XDG_CONFIG_HOME", "relative", 1);
  EXPECT_EQ(SettingsPath(), "/home/player/.config/velmora/settings");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(SettingsPath(), "/home/player/.config/velmora/settings");
  unsetenv("HOME");
  EXPECT_EQ(SettingsPath(), "");
}

TEST(SettingsFileTest, RoundTripThroughTheDiskAndItsFailures) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velmora-settings-test";
  // Clears what an aborted run may have left, as the next checks need the file to be missing.
  std::filesystem::remove_all(folder);
  const std::string path = (folder / "velmora" / "settings").string();
  EXPECT_FALSE(ReadSettings(path).FullScreen) << "a missing file is no choice";
  EXPECT_TRUE(ReadSettings(path).Ignored.empty()) << "and no complaint";
  TRememberedSettings settings;
  settings.FullScreen = false;
  std::string error;
  // Neither the temporary folder nor its subfolder exists yet, so writing has to create both.
  ASSERT_TRUE(WriteSettings(path, settings, error)) << error;
  // An empty optional does not equal false, so this also proves that the entry was found.
  EXPECT_EQ(ReadSettings(path).FullScreen, false);
  // A folder where the file should be: not written, and said why.
  const std::string blocked = (folder / "blocked").string();
  std::filesystem::create_directories(blocked);
  EXPECT_FALSE(WriteSettings(blocked, settings, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(WriteSettings("", settings, error));
  std::filesystem::remove_all(folder);
}
}  // namespace
