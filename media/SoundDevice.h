#pragma once
// The mixer device shared by effects and music, and the per-slot sound buffers played on it.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "media/RiffWave.h"

struct Mix_Chunk;

// What the open mixer plays; every chunk is converted to it.
struct TDeviceFormat {
  int Frequency = 0;
  std::uint16_t Format = 0;  // an SDL audio format
  int Channels = 0;
};

class TSoundDevice {
 public:
  static constexpr int Frequency = 44100;
  static constexpr int Channels = 2;
  static constexpr int ChunkFrames = 1024;
  static constexpr int MixChannels = 20;

  // The default audio device through the mixer; empty when there is none.
  static std::shared_ptr<TSoundDevice> Open();
  ~TSoundDevice();
  TSoundDevice(const TSoundDevice&) = delete;
  TSoundDevice& operator=(const TSoundDevice&) = delete;

  const TDeviceFormat& Format() const { return Opened; }

 private:
  explicit TSoundDevice(const TDeviceFormat& opened) : Opened(opened) {}
  TDeviceFormat Opened;
};

// What one sound may take in the mixer once converted: every 44.1 kHz 16-bit wave the file
// limit lets through. An 8-bit 8 kHz one of the same file size would take eleven times as much.
constexpr std::uint64_t MaxMixedSoundBytes = 32U << 20;

// The bytes `sampleBytes` of this layout take in the device's format (0 when it is not playable).
std::uint64_t MixedSize(const TWaveFormat& format, std::uint64_t sampleBytes, const TDeviceFormat& device);

// The samples in the device's format, whole frames only; empty when they cannot be converted.
// Converted a piece at a time, so that no more than the result and one piece's work is held.
std::optional<std::vector<std::uint8_t>> ConvertSamples(const TWaveFormat& format,
                                                        std::span<const std::uint8_t> samples,
                                                        const TDeviceFormat& device);

// Channel gains 0..255 (left, right) for a pan in hundredths of a decibel; positive weakens the left.
std::pair<std::uint8_t, std::uint8_t> PanToGains(int pan);

enum class TBufferResult { Created, FormatRefused, Failed };

// One sound on its own mixer channel; a started sound always begins at its first sample.
class TSoundBuffer {
 public:
  static TBufferResult Create(const TSoundDevice& device, int channel, const TWaveFormat& format,
                              std::unique_ptr<TSoundBuffer>& buffer);
  ~TSoundBuffer();
  TSoundBuffer(const TSoundBuffer&) = delete;
  TSoundBuffer& operator=(const TSoundBuffer&) = delete;

  // Converts the samples into the buffer; the buffer stays mute when this fails.
  bool Fill(std::span<const std::uint8_t> samples);
  void Play();
  void Stop();
  // False when the mixer refuses (the channel is gone); the pan then stays as it was.
  bool SetPan(int pan);
  int Pan() const { return CurrentPan; }

 private:
  TSoundBuffer(const TDeviceFormat& device, int channel, const TWaveFormat& format)
      : Device(device), Channel(channel), Format(format) {}

  TDeviceFormat Device;
  int Channel;
  TWaveFormat Format;
  int CurrentPan = 0;
  std::vector<std::uint8_t> Samples;  // the mixer plays from here without owning it
  Mix_Chunk* Chunk = nullptr;
};
