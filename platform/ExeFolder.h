#pragma once
#include <string>

// The folder of the running executable, with its trailing "/".
std::string ExeFolder();
// The running executable's full path.
std::string ExePath();
