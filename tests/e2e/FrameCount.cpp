// Preloaded into the game by the end-to-end checks: counts the frames it hands to the screen in
// a file the scripts read, so that "frames run" is told by frames, not by CPU time, and beside
// them the pictures it has the X server move. Changes nothing else: every call goes on to SDL or
// Xlib as it was.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {
std::atomic<std::uint64_t>* Count = nullptr;

// The file named by VELMORA_FRAME_COUNT_FILE, made afresh, holds two native 64-bit counts: the
// frames, then the moves.
__attribute__((constructor)) void OpenCount() {
  const char* path = std::getenv("VELMORA_FRAME_COUNT_FILE");
  if (path == nullptr || *path == '\0') return;
  const int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (::ftruncate(fd, 2 * sizeof(std::uint64_t)) == 0) {
    void* shared = ::mmap(nullptr, 2 * sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (shared != MAP_FAILED) Count = static_cast<std::atomic<std::uint64_t>*>(shared);
  }
  ::close(fd);
}

void Counted(int which = 0) {
  if (Count != nullptr) Count[which].fetch_add(1, std::memory_order_relaxed);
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

// Xlib's own types do not matter either.
int XCopyArea(void* display, unsigned long from, unsigned long to, void* context, int x, int y, unsigned width,
              unsigned height, int toX, int toY) {
  static const auto next =
      Next<int (*)(void*, unsigned long, unsigned long, void*, int, int, unsigned, unsigned, int, int)>("XCopyArea");
  Counted(1);
  return next(display, from, to, context, x, y, width, height, toX, toY);
}
}
