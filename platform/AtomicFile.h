#pragma once
// Replacing a file so that, whatever stops the process or the machine, the path holds either
// the old contents or the new ones, whole: write beside it, flush, rename over, flush the folder.
#include <cstdint>
#include <span>
#include <string>

enum class TWriteResult {
  Written,
  NoFolder,     // the folder could not be made or is not a folder
  ReadOnly,     // the folder or the file may not be written
  DiskFull,     // no space (or quota) for the whole new file
  NotAFile,     // the path names a folder, a FIFO, a device...
  Failed,       // any other error of the system
};

// Writes `bytes` to `path`, creating the missing folders above it first.
TWriteResult WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);
