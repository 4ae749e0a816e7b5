#pragma once
// A fresh folder of the fuzzing process's own for the files it writes, removed at exit. Not the
// current folder, which libFuzzer's own relative paths need.
#include <stdlib.h>  // mkdtemp

#include <cstdlib>
#include <filesystem>
#include <string>

struct TScratchFolder {
  explicit TScratchFolder(const std::string& target) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("velmora_" + target + "_XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    Path = pattern;
  }
  ~TScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;
  std::filesystem::path Path;
};
