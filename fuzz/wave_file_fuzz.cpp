// Any bytes as Walk.Wav on disk: the loader's file path (the regular-file reader under the RIFF
// walk, the size cap, the read and the conversion), checked against the walk over the same bytes
// in memory. The same file once more with a hole appended past the cap makes every chunk size up
// to it lie inside the file, so the cap itself is fuzzed without reading megabytes.
#include <SDL_audio.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "ScratchFolder.h"
#include "media/RiffWave.h"
#include "media/SoundDevice.h"

namespace {

// The one file every input is written to; its folder goes when the fuzzer exits.
class TScratchWave {
 public:
  // The bytes, then a hole of `hole` zero bytes that takes no disk space.
  bool Write(std::span<const std::uint8_t> bytes, std::uint64_t hole) const {
    const int fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (wrote <= 0) break;
      done += static_cast<std::size_t>(wrote);
    }
    const bool ok = done == bytes.size() && ::ftruncate(fd, static_cast<off_t>(bytes.size() + hole)) == 0;
    ::close(fd);
    return ok;
  }

  const TScratchFolder Folder{"wave_file_fuzz"};
  const std::string Path = (Folder.Path / "Walk.Wav").string();
};

bool SameLayout(const TWaveLayout& a, const TWaveLayout& b) {
  return a.DataOffset == b.DataOffset && a.DataSize == b.DataSize && a.Format.FormatTag == b.Format.FormatTag &&
         a.Format.Channels == b.Format.Channels && a.Format.SamplesPerSec == b.Format.SamplesPerSec &&
         a.Format.AvgBytesPerSec == b.Format.AvgBytesPerSec && a.Format.BlockAlign == b.Format.BlockAlign &&
         a.Format.BitsPerSample == b.Format.BitsPerSample;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const TScratchWave scratch;
  const std::span<const std::uint8_t> bytes(data, size);

  if (!scratch.Write(bytes, 0)) return 0;
  std::optional<TWaveLayout> layout;
  std::unique_ptr<std::uint8_t[]> samples;
  {
    TFileSource file(scratch.Path);
    if (!file.IsOpen() || file.Size() != size) __builtin_trap();
    layout = FindWaveLayout(file);
    TMemorySource memory(bytes);
    const auto inMemory = FindWaveLayout(memory);
    if (layout.has_value() != inMemory.has_value() || (layout && !SameLayout(*layout, *inMemory))) __builtin_trap();
    if (layout) {
      if (layout->DataSize == 0 || layout->DataSize > MaxWaveDataSize || layout->DataOffset > size ||
          layout->DataSize > size - layout->DataOffset)
        __builtin_trap();
      // Read as the loader reads: into a block of exactly the chunk's size.
      samples = std::make_unique_for_overwrite<std::uint8_t[]>(layout->DataSize);
      if (!file.ReadAt(layout->DataOffset, {samples.get(), layout->DataSize}) ||
          std::memcmp(samples.get(), data + layout->DataOffset, layout->DataSize) != 0)
        __builtin_trap();
    }
  }
  if (layout && IsPlayableFormat(layout->Format)) {
    constexpr TDeviceFormat device{44100, AUDIO_S16LSB, 2};
    ConvertSamples(layout->Format, {samples.get(), layout->DataSize}, device);
  }

  // Past the cap: only the walk, which must refuse every chunk over it however much file there is.
  const std::uint64_t hole = std::uint64_t{MaxWaveDataSize} + 1;
  if (!scratch.Write(bytes, hole)) return 0;
  TFileSource grown(scratch.Path);
  if (const auto far = FindWaveLayout(grown)) {
    if (far->DataSize == 0 || far->DataSize > MaxWaveDataSize || far->DataOffset > grown.Size() ||
        far->DataSize > grown.Size() - far->DataOffset)
      __builtin_trap();
  }
  return 0;
}
