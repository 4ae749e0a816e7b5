#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

TWriteResult FromErrno(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return TWriteResult::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return TWriteResult::ReadOnly;
    case EISDIR:
      return TWriteResult::NotAFile;
    case ENOTDIR:
    case ENOENT:
      return TWriteResult::NoFolder;
    default:
      return TWriteResult::Failed;
  }
}

// Closes on every way out, so that a failed write leaves no descriptor behind.
struct TFd {
  int Fd;
  ~TFd() {
    if (Fd >= 0) ::close(Fd);
  }
};

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

TWriteResult WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes) {
  const std::filesystem::path target(path);
  if (target.filename().empty()) return TWriteResult::NotAFile;
  const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return error.value() == ENOTDIR || error.value() == EEXIST ? TWriteResult::NoFolder : FromErrno(error.value());

  // Only a regular file (or nothing) may be replaced: renaming over a FIFO or a link's target
  // would surprise whoever put it there.
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) return TWriteResult::NotAFile;

  const std::string temporary = path + ".new";
  ::unlink(temporary.c_str());
  TFd file{::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644)};
  if (file.Fd < 0) return FromErrno(errno);
  if (!WriteAll(file.Fd, bytes) || ::fsync(file.Fd) != 0) {
    const int cause = errno;
    ::unlink(temporary.c_str());
    return FromErrno(cause);
  }
  ::close(file.Fd);
  file.Fd = -1;
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int cause = errno;
    ::unlink(temporary.c_str());
    return FromErrno(cause);
  }
  // The rename itself reaches the disk only with its folder.
  TFd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.Fd >= 0) ::fsync(dir.Fd);
  return TWriteResult::Written;
}
