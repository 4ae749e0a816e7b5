/*
 * Runs argument lists through ParseCommandLine and compares the outcome with tables of expected
 * values. One table holds lines that are understood and checks every option of the result, so an
 * option that changes by accident shows up too. The other holds refused lines and checks only the
 * exact wording of the error.
 */
#include <gtest/gtest.h>

#include "platform/CommandLine.h"

namespace {
struct Case {
  const char* Name;
  std::vector<std::string> Arguments;
  // std::nullopt expects that the line left the choice open, which differs from false, the value
  // --window gives.
  std::optional<bool> FullScreen;
  std::optional<std::string> MapFile;
  bool ShippedMap;
  bool Help;
  bool Version;
};

TEST(CommandLineTest, UnderstoodLines) {
  const Case cases[] = {
      {"nothing", {}, std::nullopt, std::nullopt, false, false, false},
      {"window", {"--window"}, false, std::nullopt, false, false, false},
      {"full screen, twice", {"--fullscreen", "--fullscreen"}, true, std::nullopt, false, false, false},
      {"map as two words", {"--map", "my map.dat"}, std::nullopt, "my map.dat", false, false, false},
      {"map with =", {"--map=x/Map.Dat", "--window"}, false, "x/Map.Dat", false, false, false},
      {"a map named like an option", {"--map", "--window"}, std::nullopt, "--window", false, false, false},
      {"shipped map", {"--shipped-map"}, std::nullopt, std::nullopt, true, false, false},
      {"help and version", {"--version", "--help"}, std::nullopt, std::nullopt, false, true, true},
  };
  for (const Case& c : cases) {
    // The checks below are shared by all rows and do not stop the loop, so a failure needs the
    // row's name.
    SCOPED_TRACE(c.Name);
    const TParsedCommandLine parsed = ParseCommandLine(c.Arguments);
    EXPECT_EQ(parsed.Error, "");
    EXPECT_EQ(parsed.Options.FullScreen, c.FullScreen);
    EXPECT_EQ(parsed.Options.MapFile, c.MapFile);
    EXPECT_EQ(parsed.Options.ShippedMap, c.ShippedMap);
    EXPECT_EQ(parsed.Options.Help, c.Help);
    EXPECT_EQ(parsed.Options.Version, c.Version);
  }
}

TEST(CommandLineTest, RefusedLinesSayWhy) {
  // A missing file gives the same text whether the line ends after --map or nothing follows the
  // equals sign.
  const struct {
    std::vector<std::string> Arguments;
    const char* Error;
  } cases[] = {
      {{"--window", "--fullscreen"}, "--fullscreen and --window exclude each other"},
      {{"--map"}, "--map needs a file"},
      {{"--map="}, "--map needs a file"},
      {{"--map", "a", "--shipped-map"}, "--map and --shipped-map exclude each other"},
      {{"-w"}, "unknown argument: -w"},
      {{"Map.Dat"}, "unknown argument: Map.Dat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Error);
    EXPECT_EQ(ParseCommandLine(c.Arguments).Error, c.Error);
  }
}
}  // namespace
