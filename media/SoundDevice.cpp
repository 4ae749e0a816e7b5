#include "media/SoundDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

std::shared_ptr<TSoundDevice> TSoundDevice::Open() {
  // Counted by SDL, so the audio subsystem goes away with the last device and a fresh open
  // sees the current driver choice.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  if (Mix_OpenAudio(Frequency, AUDIO_S16SYS, Channels, ChunkFrames) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  TDeviceFormat opened;
  if (Mix_QuerySpec(&opened.Frequency, &opened.Format, &opened.Channels) == 0) {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(MixChannels);
  return std::shared_ptr<TSoundDevice>(new TSoundDevice(opened));
}

TSoundDevice::~TSoundDevice() {
  // The mixer counts its opens; the last close halts and frees whatever still plays.
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

namespace {

// Source frames converted at a time: a second of a footstep; the converter's work buffer is
// a few times this.
constexpr std::size_t PieceFrames = 64 * 1024;

std::size_t DeviceFrameBytes(const TDeviceFormat& device) {
  return static_cast<std::size_t>(SDL_AUDIO_BITSIZE(device.Format) / 8 * device.Channels);
}

}  // namespace

std::uint64_t MixedSize(const TWaveFormat& format, std::uint64_t sampleBytes, const TDeviceFormat& device) {
  if (!IsPlayableFormat(format) || device.Frequency <= 0) return 0;
  const std::uint64_t frames = sampleBytes / format.BlockAlign;
  const std::uint64_t rate = format.SamplesPerSec;
  return (frames * static_cast<std::uint64_t>(device.Frequency) + rate - 1) / rate * DeviceFrameBytes(device);
}

std::optional<std::vector<std::uint8_t>> ConvertSamples(const TWaveFormat& format,
                                                        std::span<const std::uint8_t> samples,
                                                        const TDeviceFormat& device) {
  if (!IsPlayableFormat(format)) return std::nullopt;
  // A torn last frame would make the converter read past the samples.
  const std::size_t length = samples.size() - samples.size() % format.BlockAlign;
  if (length == 0) return std::nullopt;
  const std::uint64_t expected = MixedSize(format, length, device);
  if (expected > MaxMixedSoundBytes) return std::nullopt;

  SDL_AudioCVT cvt;
  const SDL_AudioFormat source = format.BitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
  if (SDL_BuildAudioCVT(&cvt, source, static_cast<Uint8>(format.Channels), static_cast<int>(format.SamplesPerSec),
                        device.Format, static_cast<Uint8>(device.Channels), device.Frequency) < 0)
    return std::nullopt;
  const std::size_t pieceBytes = PieceFrames * format.BlockAlign;
  if (cvt.len_mult <= 0 || pieceBytes > static_cast<std::size_t>(INT_MAX / cvt.len_mult)) return std::nullopt;

  std::vector<std::uint8_t> converted;
  // A frame or so more than the estimate, from the rounding of each piece.
  converted.reserve(static_cast<std::size_t>(expected) + (length / pieceBytes + 1) * DeviceFrameBytes(device));
  std::vector<std::uint8_t> work(std::min(length, pieceBytes) * static_cast<std::size_t>(cvt.len_mult));
  for (std::size_t at = 0; at < length; at += pieceBytes) {
    const std::size_t piece = std::min(pieceBytes, length - at);
    std::memcpy(work.data(), samples.data() + at, piece);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(piece);
    if (SDL_ConvertAudio(&cvt) != 0 || cvt.len_cvt < 0) return std::nullopt;
    converted.insert(converted.end(), work.begin(), work.begin() + cvt.len_cvt);
  }

  const std::size_t frame = DeviceFrameBytes(device);
  converted.resize(converted.size() - converted.size() % frame);
  if (converted.empty()) return std::nullopt;
  return converted;
}

std::pair<std::uint8_t, std::uint8_t> PanToGains(int pan) {
  // Hundredths of a decibel of attenuation on the side the sound moves away from.
  const double gain = std::pow(10.0, -std::abs(pan) / 2000.0);
  const auto weak = static_cast<std::uint8_t>(std::lround(255.0 * gain));
  if (pan > 0) return {weak, 255};
  return {255, weak};
}

TBufferResult TSoundBuffer::Create(const TSoundDevice& device, int channel, const TWaveFormat& format,
                                   std::unique_ptr<TSoundBuffer>& buffer) {
  buffer.reset();
  if (!IsPlayableFormat(format)) return TBufferResult::FormatRefused;
  if (channel < 0 || channel >= TSoundDevice::MixChannels) return TBufferResult::Failed;
  buffer.reset(new TSoundBuffer(device.Format(), channel, format));
  return TBufferResult::Created;
}

TSoundBuffer::~TSoundBuffer() {
  // Freeing the chunk halts the channel first, so the mixer never reads freed samples.
  if (Chunk != nullptr) Mix_FreeChunk(Chunk);
}

bool TSoundBuffer::Fill(std::span<const std::uint8_t> samples) {
  auto converted = ConvertSamples(Format, samples, Device);
  if (!converted) return false;
  if (Chunk != nullptr) {
    Mix_FreeChunk(Chunk);
    Chunk = nullptr;
  }
  Samples = std::move(*converted);
  Chunk = Mix_QuickLoad_RAW(Samples.data(), static_cast<Uint32>(Samples.size()));
  return Chunk != nullptr;
}

void TSoundBuffer::Play() {
  if (Chunk == nullptr) return;
  // Halting drops the channel's effects, so the pan goes back on before every start.
  Mix_HaltChannel(Channel);
  const auto [left, right] = PanToGains(CurrentPan);
  Mix_SetPanning(Channel, left, right);
  Mix_PlayChannel(Channel, Chunk, 0);
}

void TSoundBuffer::Stop() {
  if (Chunk != nullptr) Mix_HaltChannel(Channel);
}

bool TSoundBuffer::SetPan(int pan) {
  const auto [left, right] = PanToGains(pan);
  if (Mix_SetPanning(Channel, left, right) == 0) return false;
  CurrentPan = pan;
  return true;
}
