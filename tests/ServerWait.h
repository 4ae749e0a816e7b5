#pragma once
// Waiting for something the X server holds (a window mapped, the pointer it shows) with a time
// limit: asked again whenever the server sends the connection anything, never on a timer.
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

template <class TCondition>
bool WaitOnServer(Display* display, std::chrono::milliseconds limit, TCondition condition) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    // What is already read into Xlib's queue wakes nobody: the condition asks the server itself.
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    if (XPending(display) == 0) poll(&connection, 1, static_cast<int>(left));
  }
  return true;
}
