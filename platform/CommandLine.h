#pragma once
// The few choices a player can make for one start. Each is optional: a start without any plays
// exactly as the built-in settings say.
#include <optional>
#include <string>
#include <vector>

struct TStartOptions {
  std::optional<bool> FullScreen;   // --fullscreen / --window
  std::optional<std::string> MapFile;  // --map FILE
  bool ShippedMap = false;          // --shipped-map
  bool Help = false;                // --help
  bool Version = false;             // --version
};

struct TParsedCommandLine {
  TStartOptions Options;
  // Empty when the line was understood; otherwise what was wrong with it, for one stderr line.
  std::string Error;
};

// The arguments after the program's name.
TParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);
