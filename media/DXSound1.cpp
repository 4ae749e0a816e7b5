/*
 * Loads wave files into numbered slots and plays them through the mixer. LoadWave checks the
 * layout, picks a slot, reads the samples into memory, then creates the slot's buffer and fills it
 * from that memory. A slot counts as free as long as it has no buffer, whatever sample data it
 * still holds. Playback and pan calls go through Buffer, which makes them do nothing for a bad or
 * empty slot or without a device.
 */
#include "media/DXSound1.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/MessageBox.h"
#include "platform/Texts.h"

namespace {
constexpr int PanLimit = 256;
constexpr int PanStep = 20;
}  // namespace

TDXSound::TDXSound(SDL_Window* window) : Window(window), DirectSound(TSoundDevice::Open()) {}

TDXSound::~TDXSound() { Destroy(); }

// Buffers go before the device they were created on. Only this player's reference to the device is
// dropped, and a repeated call finds everything already empty.
void TDXSound::Destroy() {
  for (int slot = 1; slot <= SlotCount; ++slot) {
    WaveData[slot].reset();
    WaveSize[slot] = 0;
    Buffers[slot].reset();
  }
  DirectSound.reset();
}

int TDXSound::LoadWave(const std::string& fileName) {
  if (!DirectSound) return -1;
  int slot = -1;
  TWaveFormat format;
  {
    TFileSource file(fileName);
    if (!file.IsOpen()) return -1;
    const auto layout = FindWaveLayout(file);
    if (!layout) return -1;
    // Choosing a slot reserves nothing; it is taken once CreateBuffer succeeds.
    slot = FindFreeSlot();
    if (slot < 0) return -1;
    // Counted before anything is read: what the mixer would hold, not what the file holds.
    if (const auto mixed = MixedSize(layout->Format, layout->DataSize, DirectSound->Format());
        mixed > MaxMixedSoundBytes) {
      std::fprintf(stderr, Text("velmora: %s stays silent: its samples would take %llu bytes in the mixer, "
                                "more than the %llu a sound may take.\n"),
                   fileName.c_str(), static_cast<unsigned long long>(mixed),
                   static_cast<unsigned long long>(MaxMixedSoundBytes));
      return -1;
    }
    // DataSize is bounded by MaxWaveDataSize. A slot whose last load failed still holds that
    // block; this load replaces it.
    // Left uninitialised, the read fills it (the browser build's library has no
    // make_unique_for_overwrite yet).
    WaveData[slot] = std::unique_ptr<std::uint8_t[]>(new std::uint8_t[layout->DataSize]);
    WaveSize[slot] = layout->DataSize;
    if (!file.ReadAt(layout->DataOffset, {WaveData[slot].get(), layout->DataSize})) return -1;
    format = layout->Format;
  }
  if (!CreateBuffer(slot, format)) return -1;
  FillBuffer(slot);
  return slot;
}

int TDXSound::FindFreeSlot() const {
  if (!DirectSound) return -1;
  for (int slot = 1; slot <= SlotCount; ++slot)
    if (!Buffers[slot]) return slot;
  return -1;
}

bool TDXSound::CreateBuffer(int slot, const TWaveFormat& format) {
  if (!DirectSound) return false;
  // Slots count from 1 but the mixer is given slot - 1, so 1..20 become 0..19. A refused format
  // throws, while other failures make LoadWave return -1.
  switch (TSoundBuffer::Create(*DirectSound, slot - 1, format, Buffers[slot])) {
    case TBufferResult::Created:
      return true;
    case TBufferResult::FormatRefused:
      throw std::runtime_error(Text("지원하지 않는 Wave 포맷입니다."));
    case TBufferResult::Failed:
      break;
  }
  // An empty entry is what lets FindFreeSlot offer this slot again.
  Buffers[slot].reset();
  return false;
}

bool TDXSound::FillBuffer(int slot) {
  if (!DirectSound || !Buffers[slot]) return false;
  return Buffers[slot]->Fill({WaveData[slot].get(), WaveSize[slot]});
}

// Entry 0 and negative slots give null, so the -1 of a failed LoadWave can be passed on and has no
// effect.
TSoundBuffer* TDXSound::Buffer(int slot) const {
  if (!DirectSound || slot < 1 || slot > SlotCount) return nullptr;
  return Buffers[slot].get();
}

void TDXSound::Play(int slot) {
  if (auto* buffer = Buffer(slot)) buffer->Play();
}

void TDXSound::Stop(int slot) {
  if (auto* buffer = Buffer(slot)) buffer->Stop();
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the callers' fixed order.
void TDXSound::SetPan(int slot, int pan) {
  // A pan of 300 is clamped to 256 and sent as 256 * 20 = 5120.
  auto* buffer = Buffer(slot);
  if (buffer == nullptr) return;
  if (!buffer->SetPan(std::clamp(pan, -PanLimit, PanLimit) * PanStep))
    ShowMessageBox(std::to_string(PanRefusedCode), Text("Velmora"));
}

// The result is not divided by PanStep, so it cannot be handed back to SetPan as it is.
int TDXSound::GetPan(int slot) const {
  const auto* buffer = Buffer(slot);
  return buffer == nullptr ? 0 : buffer->Pan();
}
