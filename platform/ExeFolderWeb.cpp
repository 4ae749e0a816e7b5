#include "platform/ExeFolder.h"

// The page's file system holds the game at its root, its data beside it, as an install does.
std::string ExePath() { return "/velmora"; }

std::string ExeFolder() { return "/"; }
