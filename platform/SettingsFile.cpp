/*
 * Turns the remembered settings into text and back, works out where they are kept, and picks the
 * start mode. Reading runs from ReadSettings into ParseSettings, writing from SettingsText into
 * WriteFileAtomically. No state is kept between calls: path and settings are handed in each time.
 * A bad entry does not stop the parsing but adds a line to Ignored. Ignored is not written back,
 * so a rewrite drops comments and refused entries.
 */
#include "platform/SettingsFile.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <cstdint>
#include <span>

#include "platform/AtomicFile.h"
#include "platform/Texts.h"

namespace {
constexpr std::string_view FullScreenKey = "fullscreen";

// Carriage returns count as blanks, so a file with CRLF line ends parses alike. The result is a
// view into the argument's characters and must not outlive them.
std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// "velmora: settings line 3 (fullscreen=maybe): wants yes or no; ignored"
// A damaged file may hold anything: the entry is quoted short and printable.
std::string Complaint(std::size_t line, std::string_view entry, const char* why) {
  constexpr std::size_t Shown = 40;
  std::string quoted;
  // Without the cast, bytes from 0x80 up would be negative where char is signed and turn into
  // question marks.
  for (const char c : entry.substr(0, Shown)) quoted.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c);
  if (entry.size() > Shown) quoted += "...";
  return Text("velmora: settings line %u (%s): %s", {std::to_string(line), quoted, why});
}

// An absolute folder from the environment, or nothing.
std::string AbsoluteFolder(const char* variable) {
  const char* value = std::getenv(variable);
  // A relative value counts as unset: XDG_CONFIG_HOME=conf falls through to HOME.
  if (value == nullptr || value[0] != '/') return {};
  return value;
}
}  // namespace

std::string SettingsPath() {
  std::string folder = AbsoluteFolder("XDG_CONFIG_HOME");
  if (folder.empty()) {
    folder = AbsoluteFolder("HOME");
    if (folder.empty()) return {};
    folder += "/.config";
  }
  return folder + "/velmora/settings";
}

TRememberedSettings ParseSettings(std::string_view text) {
  TRememberedSettings settings;
  std::size_t number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    // The last line may lack its newline: end is npos then, and the empty view ends the loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Counted before blank lines and comments are skipped, so a complaint names the line's real
    // place in the file, from 1.
    ++number;
    if (line.empty() || line.front() == '#') continue;
    // The first equals sign splits the entry: "fullscreen=yes=no" gives the value "yes=no", which
    // is refused.
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
      settings.Ignored.push_back(Complaint(number, line, Text("not a name=value entry; ignored")));
      continue;
    }
    const std::string_view name = Trimmed(line.substr(0, equals)), value = Trimmed(line.substr(equals + 1));
    if (name != FullScreenKey) {
      settings.Ignored.push_back(Complaint(number, line, Text("no setting of this game; ignored")));
    } else if (value == "yes" || value == "no") {
      // With repeated entries the last valid one wins; a bad one after it leaves it standing.
      settings.FullScreen = value == "yes";
    } else {
      settings.Ignored.push_back(Complaint(number, line, Text("the value must be yes or no; ignored")));
    }
  }
  return settings;
}

std::string SettingsText(const TRememberedSettings& settings) {
  std::string text = "# Velmora's remembered settings, rewritten by the game (Alt+Enter).\n";
  // An unset choice writes no entry, so the built-in setting still decides at the next start.
  if (settings.FullScreen) text += std::string(FullScreenKey) + "=" + (*settings.FullScreen ? "yes" : "no") + "\n";
  return text;
}

TRememberedSettings ReadSettings(const std::string& path) {
  if (path.empty()) return {};
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  // Far more than the file ever holds: a huge or endless file is not read to its end.
  constexpr std::size_t Limit = 64 * 1024;
  std::string text;
  std::istreambuf_iterator<char> at(file), end;
  for (; at != end && text.size() < Limit; ++at) text.push_back(*at);
  if (file.bad()) return {{}, {Text("velmora: %s could not be read; ignored", {path})}};
  return ParseSettings(text);
}

bool WriteSettings(const std::string& path, const TRememberedSettings& settings, std::string& error) {
  if (path.empty()) {
    error = Text("neither XDG_CONFIG_HOME nor HOME names a folder");
    return false;
  }
  const std::string text = SettingsText(settings);
  // A view of text's own bytes, so text has to live until the write returns.
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  switch (WriteFileAtomically(path, bytes)) {
    case TWriteResult::Written: return true;
    case TWriteResult::NoFolder: error = Text("its folder could not be made"); break;
    case TWriteResult::ReadOnly: error = Text("it may not be written"); break;
    case TWriteResult::DiskFull: error = Text("the disk is full"); break;
    case TWriteResult::NotAFile: error = Text("it is not a plain file"); break;
    case TWriteResult::Failed: error = Text("the system refused"); break;
  }
  return false;
}

bool StartFullScreen(std::optional<bool> commandLine, const TRememberedSettings& remembered, bool builtIn) {
  // This asks whether a choice was given, not what it is: a given false still wins over a
  // remembered yes.
  if (commandLine) return *commandLine;
  if (remembered.FullScreen) return *remembered.FullScreen;
  return builtIn;
}
