#pragma once
// Short sampled sounds in 20 numbered slots, played once each on the shared mixer device.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "media/RiffWave.h"
#include "media/SoundDevice.h"

struct SDL_Window;

class TDXSound {
 public:
  static constexpr int SlotCount = 20;
  // The code shown when the mixer refuses a pan: its channel is gone, as a lost buffer would be.
  static constexpr std::int32_t PanRefusedCode = static_cast<std::int32_t>(0x88780096U);

  // Opens the default device; without one the player exists but does nothing.
  explicit TDXSound(SDL_Window* window);
  ~TDXSound();
  TDXSound(const TDXSound&) = delete;
  TDXSound& operator=(const TDXSound&) = delete;

  // Releases every slot, then the device; the player is inert afterwards.
  void Destroy();
  // The slot 1..20 the sound landed in, or -1. Throws std::runtime_error for a PCM layout
  // the device cannot play.
  int LoadWave(const std::string& fileName);
  // Restarts the slot's sound from its beginning.
  void Play(int slot);
  void Stop(int slot);
  // pan -256..256 (clamped), 20 hundredths of a decibel a step; negative moves the sound left.
  void SetPan(int slot, int pan);
  // The slot's pan in hundredths of a decibel, 0 for an empty slot.
  int GetPan(int slot) const;

  SDL_Window* Window = nullptr;
  // Empty when no device could be opened; the music player shares it.
  std::shared_ptr<TSoundDevice> DirectSound;

 private:
  int FindFreeSlot() const;
  bool CreateBuffer(int slot, const TWaveFormat& format);
  bool FillBuffer(int slot);
  TSoundBuffer* Buffer(int slot) const;

  // Indexed by slot number; entry 0 is never used.
  std::array<std::unique_ptr<std::uint8_t[]>, SlotCount + 1> WaveData;
  std::array<std::uint32_t, SlotCount + 1> WaveSize{};
  std::array<std::unique_ptr<TSoundBuffer>, SlotCount + 1> Buffers;
};
