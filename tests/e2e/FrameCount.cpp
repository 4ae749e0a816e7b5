// Preloaded into the game by the end-to-end checks: counts the frames it hands to the screen in
// a file the scripts read, so that "frames run" is told by frames, not by CPU time. Changes
// nothing else: every call goes on to SDL as it was.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {
std::atomic<std::uint64_t>* Count = nullptr;

// The file named by VELMORA_FRAME_COUNT_FILE, made afresh, holds one native 64-bit count.
__attribute__((constructor)) void OpenCount() {
  const char* path = std::getenv("VELMORA_FRAME_COUNT_FILE");
  if (path == nullptr || *path == '\0') return;
  const int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (::ftruncate(fd, sizeof(std::uint64_t)) == 0) {
    void* shared = ::mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (shared != MAP_FAILED) Count = static_cast<std::atomic<std::uint64_t>*>(shared);
  }
  ::close(fd);
}

void Counted() {
  if (Count != nullptr) Count->fetch_add(1, std::memory_order_relaxed);
}

template <typename T>
T Next(const char* name) {
  return reinterpret_cast<T>(::dlsym(RTLD_NEXT, name));
}
}  // namespace

// SDL's own types do not matter here: the arguments pass through untouched.
extern "C" {
int SDL_UpdateWindowSurface(void* window) {
  static const auto next = Next<int (*)(void*)>("SDL_UpdateWindowSurface");
  Counted();
  return next(window);
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
  static const auto next = Next<int (*)(void*, const void*, int)>("SDL_UpdateWindowSurfaceRects");
  Counted();
  return next(window, rects, count);
}

void SDL_RenderPresent(void* renderer) {
  static const auto next = Next<void (*)(void*)>("SDL_RenderPresent");
  Counted();
  next(renderer);
}
}
