#pragma once
// The few choices the game remembers between starts, in a small text file of "name=value" lines
// in the player's XDG configuration folder. Read once at start; the game gets values, not the file.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TRememberedSettings {
  std::optional<bool> FullScreen;  // fullscreen=yes|no
  // One line for stderr per entry that was ignored (damaged or unknown).
  std::vector<std::string> Ignored;
};

// The file's place: $XDG_CONFIG_HOME/velmora/settings, else ~/.config/velmora/settings; empty
// when neither variable gives an absolute folder.
std::string SettingsPath();
// The entries of a file's text; blank lines and lines starting with '#' are no entries.
TRememberedSettings ParseSettings(std::string_view text);
// What a file holding these settings says.
std::string SettingsText(const TRememberedSettings& settings);
// The file at `path`; a missing file is no settings and no complaint, an unreadable one a
// complaint.
TRememberedSettings ReadSettings(const std::string& path);
// Replaces the file whole; false, with the reason in `error`, when it could not be written.
bool WriteSettings(const std::string& path, const TRememberedSettings& settings, std::string& error);

// The mode the game starts in: the command line's choice, else the remembered one, else the
// built-in setting.
bool StartFullScreen(std::optional<bool> commandLine, const TRememberedSettings& remembered, bool builtIn);
