#pragma once
// What `velmora --help` prints.
#include <string>

// The options and the settings file, which lies at `settingsPath` (when known).
std::string UsageText(const std::string& settingsPath);
