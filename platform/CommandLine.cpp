/*
 * Turns the arguments into start options in one pass from left to right that stops at the first
 * error. Options read before it stay set, so Error has to be checked first.
 */
#include "platform/CommandLine.h"

#include <cstddef>
#include <string_view>

#include "platform/Texts.h"

TParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  TParsedCommandLine parsed;
  TStartOptions& options = parsed.Options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--fullscreen" || argument == "--window") {
      const bool full = argument == "--fullscreen";
      // Repeating the same switch is accepted; only its opposite is refused.
      if (options.FullScreen && *options.FullScreen != full) {
        parsed.Error = Text("--fullscreen and --window exclude each other");
        return parsed;
      }
      options.FullScreen = full;
    } else if (argument == "--map" || argument.starts_with("--map=")) {
      std::string file;
      if (argument == "--map") {
        if (i + 1 == arguments.size()) {
          parsed.Error = Text("--map needs a file");
          return parsed;
        }
        // Whatever follows is taken as the file: `--map --help` names a file called --help.
        file = arguments[++i];
      } else {
        // Six is the length of `--map=`: `--map=a` gives `a`, and a bare `--map=` an empty name,
        // refused below.
        file = std::string(argument.substr(6));
      }
      if (file.empty()) {
        parsed.Error = Text("--map needs a file");
        return parsed;
      }
      options.MapFile = file;
    } else if (argument == "--shipped-map") {
      options.ShippedMap = true;
    } else if (argument == "--help") {
      options.Help = true;
    } else if (argument == "--version") {
      options.Version = true;
    } else {
      parsed.Error = Text("unknown argument: %s", {argument});
      return parsed;
    }
  }
  // Tested after the loop, so the order of the two does not matter.
  if (options.MapFile && options.ShippedMap) parsed.Error = Text("--map and --shipped-map exclude each other");
  return parsed;
}
