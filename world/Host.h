#pragma once
// What the world needs of the main window, kept narrow so that world/ stays free of SDL and
// tests can stand in a host that records sound and works on memory surfaces.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "display/DirectDraw.h"

class TSoundPort {
 public:
  virtual ~TSoundPort() = default;
  virtual void SetPan(std::int32_t slot, std::int32_t pan) = 0;
  virtual void Play(std::int32_t slot) = 0;
};

class TWorldHost {
 public:
  virtual ~TWorldHost() = default;
  virtual TSoundPort& SoundPort() = 0;
  // Closes the main window, as the user closing it would.
  virtual void Close() = 0;
  // True when the caller should stop retrying the operation that gave `result`.
  virtual bool CheckResult(HRESULT result) = 0;
  // Brings the finished back buffer to the screen.
  virtual void PresentFrame() = 0;
  // The pointer's picture frames[current] shown over the frame by the host itself, its top-left
  // `offset` from the pointer; the frames are the pictures it takes in turn, a frame each. No
  // frames when the frame shows none. False: the frame draws it.
  virtual bool ShowPointer(std::span<const TRect> /*frames*/, std::size_t /*current*/, TPoint /*offset*/) {
    return false;
  }

  TRef<TSurface> BackBuffer;
  // Index 1 holds the sprite sheet; index 0 is unused.
  std::array<TRef<TSurface>, 2> SpriteSheets;
  // 1: 8-bit palette, 3: 5-5-5; the blitters treat every other code as 5-6-5 (or 24/32-bit).
  std::uint8_t PixelFormat = 0;
};

// The main window; null while there is none (the world then draws, sounds and closes nothing).
extern TWorldHost* Basic;
