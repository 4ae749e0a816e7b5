#pragma once
// The folder the saved map lives in, made ready before the map is chosen. The page keeps it in
// the browser's storage, which must be read in first; on the desktop it is just a folder.
#include <string>

void OpenKeptFolder(const std::string& savePath);
