#pragma once
#include <string>

// The folder of the running executable, with its trailing "/".
std::string ExeFolder();
