#pragma once
// The RIFF WAVE walk of the sound player, free of any audio library so tests and fuzzers drive it directly.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/RegularFile.h"

// The 16-byte PCM description at the start of a "fmt " chunk.
struct TWaveFormat {
  std::uint16_t FormatTag = 0;
  std::uint16_t Channels = 0;
  std::uint32_t SamplesPerSec = 0;
  std::uint32_t AvgBytesPerSec = 0;
  std::uint16_t BlockAlign = 0;
  std::uint16_t BitsPerSample = 0;
};

constexpr std::uint16_t WaveFormatPcm = 1;
// The largest "data" chunk a sound may have. A footstep is a few kilobytes; the samples of a
// loaded sound stay in memory for the whole game, so a stray huge file is refused unread.
constexpr std::uint32_t MaxWaveDataSize = 16U << 20;

// Random access to one file's bytes; a read that would pass its end fails and reads nothing.
class TByteSource {
 public:
  TByteSource() = default;
  TByteSource(const TByteSource&) = delete;
  TByteSource& operator=(const TByteSource&) = delete;
  virtual ~TByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  virtual bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
};

class TMemorySource final : public TByteSource {
 public:
  explicit TMemorySource(std::span<const std::uint8_t> bytes) : Bytes(bytes) {}
  std::uint64_t Size() const override { return Bytes.size(); }
  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

 private:
  std::span<const std::uint8_t> Bytes;
};

// All a wave may hold: its samples and room for the chunks around them.
constexpr std::uint64_t MaxWaveFileSize = MaxWaveDataSize + (1U << 20);

// A regular file, closed when the source goes away; a FIFO, device or folder is never opened.
// One whose size the system does not know is read into memory up to MaxWaveFileSize.
class TFileSource final : public TByteSource {
 public:
  explicit TFileSource(const std::string& fileName);
  bool IsOpen() const { return File.IsOpen(); }
  std::uint64_t Size() const override { return Held ? Held->size() : File.Size(); }
  bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override;

 private:
  TRegularFile File;
  std::optional<std::vector<std::uint8_t>> Held;
};

// Where the samples are: the "data" chunk's bytes, all of them inside the file and the RIFF chunk.
struct TWaveLayout {
  TWaveFormat Format;
  std::uint64_t DataOffset = 0;
  std::uint32_t DataSize = 0;
};

// Enters RIFF/WAVE, reads the PCM description of "fmt " and finds the non-empty "data" after it.
// A "data" chunk over MaxWaveDataSize is refused, with one line on stderr saying so.
std::optional<TWaveLayout> FindWaveLayout(TByteSource& source);

struct TWaveImage {
  TWaveFormat Format;
  std::span<const std::uint8_t> Samples;  // points into the parsed buffer
};

std::optional<TWaveImage> ParseWave(std::span<const std::uint8_t> file);

// Whether the mixer can take this PCM layout at all (mono or stereo, 8 or 16 bits, a sane rate).
bool IsPlayableFormat(const TWaveFormat& format);
