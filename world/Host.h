#pragma once
// What the world needs of the main window, as narrow interfaces, so that world/ stays free
// of SDL and tests can stand in a recording host.
#include <cstdint>

class TSoundPort {
 public:
  virtual ~TSoundPort() = default;
  virtual void SetPan(std::int32_t slot, std::int32_t pan) = 0;
  virtual void Play(std::int32_t slot) = 0;
};

class TWorldHost {
 public:
  virtual ~TWorldHost() = default;
  virtual TSoundPort& Sound() = 0;
  // Closes the main window, as the user closing it would.
  virtual void Close() = 0;
};

// The main window; null while there is none (the world then plays no sound and closes nothing).
extern TWorldHost* Basic;
