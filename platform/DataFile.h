#pragma once
// Where a data file the player may bring is read from.
#include <string>

// `name` in the current folder when a regular file of that name is there, so a player's own
// copy wins; otherwise the one beside the executable, where the build and the install put it.
std::string HereOrBesideGame(const std::string& name);
