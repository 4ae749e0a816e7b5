#pragma once
// Data files opened so that they can never block: a FIFO, a device or a directory of the
// same name counts as no file at all, and every read is bounded by the size found at open. Files
// whose size the system does not know (those of /proc report 0) are read up to a limit instead.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class TRegularFile {
 public:
  // Open only when `path` names a readable regular file; IsOpen() tells.
  explicit TRegularFile(const std::string& path);
  ~TRegularFile();
  TRegularFile(const TRegularFile&) = delete;
  TRegularFile& operator=(const TRegularFile&) = delete;
  TRegularFile(TRegularFile&& other) noexcept;
  TRegularFile& operator=(TRegularFile&& other) noexcept;

  bool IsOpen() const { return Fd >= 0; }
  // The size when opened; 0 for a file that is not open.
  std::uint64_t Size() const { return FileSize; }
  // Exactly out.size() bytes from `offset`; false when they are not all there.
  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const;
  // From the start to the end of the file, whatever size it reported, but no more than `limit`
  // bytes; nullopt when the read fails.
  std::optional<std::vector<std::uint8_t>> ReadUpTo(std::uint64_t limit) const;

 private:
  int Fd = -1;
  std::uint64_t FileSize = 0;
};

// The first `limit` bytes of a regular file, or all of it when it holds fewer; nullopt when there
// is no regular file to read or the read fails.
std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::string& path, std::uint64_t limit);

// What stands at a path, links followed: nothing, a regular file, or anything else (a folder, a
// FIFO, a device, a link leading nowhere, a place that may not be looked into).
enum class TPathKind { Nothing, RegularFile, Other };
TPathKind PathKind(const std::string& path);
