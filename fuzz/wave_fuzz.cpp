// The sound player's RIFF walk and sample conversion on arbitrary files.
#include <SDL_audio.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "media/RiffWave.h"
#include "media/SoundDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  const auto wave = ParseWave(file);
  if (!wave) return 0;
  // The samples must lie inside the file whatever the chunk sizes claimed.
  if (wave->Samples.empty() || wave->Samples.data() < data || wave->Samples.data() + wave->Samples.size() > data + size)
    __builtin_trap();
  constexpr TDeviceFormat device{44100, AUDIO_S16LSB, 2};
  if (IsPlayableFormat(wave->Format)) ConvertSamples(wave->Format, wave->Samples, device);
  return 0;
}
