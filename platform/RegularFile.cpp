/*
 * Opens a path, keeps the descriptor only when it is a regular file, and reads it by position. The
 * constructor records the size found at open; ReadAt holds requests to that size, while ReadUpTo
 * takes it as a hint and reads on to the end or the limit. Both use pread, which leaves the file
 * offset alone, so reads do not depend on their order. PathKind classifies a path without opening
 * it.
 */
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

TRegularFile::TRegularFile(const std::string& path) {
  // Non-blocking, so that opening a FIFO with no writer returns at once instead of waiting.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return;
  struct stat info {};
  // Asked of the descriptor, not the path, so the file checked is the one read even if the path is
  // replaced meanwhile.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    ::close(fd);
    return;
  }
  Fd = fd;
  FileSize = static_cast<std::uint64_t>(info.st_size);
}

TRegularFile::~TRegularFile() {
  if (Fd >= 0) ::close(Fd);
}

// The source is left with -1, so its destructor does not close the descriptor that has moved here.
TRegularFile::TRegularFile(TRegularFile&& other) noexcept
    : Fd(std::exchange(other.Fd, -1)), FileSize(std::exchange(other.FileSize, 0)) {}

TRegularFile& TRegularFile::operator=(TRegularFile&& other) noexcept {
  if (this != &other) {
    if (Fd >= 0) ::close(Fd);
    Fd = std::exchange(other.Fd, -1);
    FileSize = std::exchange(other.FileSize, 0);
  }
  return *this;
}

bool TRegularFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
  // Subtracting avoids the overflow offset + size could have: with a size of 10, 3 bytes from
  // offset 8 exceed the 2 left.
  if (Fd < 0 || offset > FileSize || out.size() > FileSize - offset) return false;
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = ::pread(Fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    // The file shrank since it was opened, or the disk failed.
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> TRegularFile::ReadUpTo(std::uint64_t limit) const {
  if (Fd < 0) return std::nullopt;
  // A known size sizes the buffer once; an unknown one grows it as the bytes come.
  constexpr std::uint64_t Step = 64 * 1024;
  std::vector<std::uint8_t> bytes;
  std::uint64_t done = 0;
  while (done < limit) {
    // Past the reported size it asks for a further Step, to find the real end. With a size of 100
    // and a limit of 1000, the second read asks for 900, gets 0 and ends the loop.
    const std::uint64_t want = FileSize > done ? FileSize - done : Step;
    bytes.resize(static_cast<std::size_t>(done + std::min(want, limit - done)));
    const ssize_t got = ::pread(Fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    done += static_cast<std::uint64_t>(got);
  }
  bytes.resize(static_cast<std::size_t>(done));
  return bytes;
}

std::optional<std::vector<std::uint8_t>> ReadRegularFile(const std::string& path, std::uint64_t limit) {
  const TRegularFile file(path);
  return file.ReadUpTo(limit);
}

TPathKind PathKind(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return S_ISREG(info.st_mode) ? TPathKind::RegularFile : TPathKind::Other;
  // Saved before lstat can overwrite errno. If lstat succeeds where stat failed, the entry itself
  // exists, such as a link leading nowhere.
  const int cause = errno;
  if (::lstat(path.c_str(), &info) == 0) return TPathKind::Other;
  return cause == ENOENT || cause == ENOTDIR ? TPathKind::Nothing : TPathKind::Other;
}
