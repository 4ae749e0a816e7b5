#include "media/MusicEngine.h"

#include <SDL.h>

#include <array>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/Ticks.h"

namespace {
constexpr std::array<char, 4> MidiSignature = {'M', 'T', 'h', 'd'};
constexpr Sint64 MidiHeaderSize = 14;

bool IsFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// FluidSynth takes any bytes and plays silence for them; only a Standard MIDI File is a tune.
bool HasMidiHeader(SDL_RWops* file) {
  std::array<char, 4> signature{};
  const bool ok = SDL_RWsize(file) >= MidiHeaderSize && SDL_RWread(file, signature.data(), 1, 4) == 4 &&
                  signature == MidiSignature;
  SDL_RWseek(file, 0, RW_SEEK_SET);
  return ok;
}
}  // namespace

TMusicSegment::TMusicSegment(std::shared_ptr<TSoundDevice> device, Mix_Music* music)
    : Device(std::move(device)), Tune(music) {}

TMusicSegment::~TMusicSegment() {
  // Freeing a playing tune halts it first.
  Mix_FreeMusic(Tune);
}

int TMusicSegment::PlayCount() const {
  if (Repeats >= static_cast<std::uint32_t>(INT_MAX)) return -1;
  return static_cast<int>(Repeats) + 1;
}

std::shared_ptr<TMusicPerformance> TMusicPerformance::Create(const std::shared_ptr<TSoundDevice>& device) {
  auto output = device ? device : TSoundDevice::Open();
  if (!output) return nullptr;
  return std::shared_ptr<TMusicPerformance>(new TMusicPerformance(std::move(output)));
}

std::shared_ptr<TSegmentState> TMusicPerformance::PlaySegment(const TMusicSegment& segment) {
  const int plays = segment.PlayCount();
  if (Mix_PlayMusic(segment.Music(), plays) != 0) return nullptr;
  return std::make_shared<TSegmentState>(TSegmentState{plays, GetTickCount()});
}

void TMusicPerformance::Stop() { Mix_HaltMusic(); }

std::shared_ptr<TMusicLoader> TMusicLoader::Create(std::span<const char* const> soundFonts) {
  // The mixer plays silence with a missing soundfont rather than failing, so look first.
  for (const char* font : soundFonts)
    if (font != nullptr && IsFile(font)) return std::shared_ptr<TMusicLoader>(new TMusicLoader(font));
  return nullptr;
}

int TMusicLoader::SetSearchDirectory(const std::string& directory) {
  std::error_code error;
  if (!std::filesystem::is_directory(directory.empty() ? "/" : directory, error)) return -1;
  if (DirectorySet && directory == Directory) return 1;
  Directory = directory;
  DirectorySet = true;
  return 0;
}

std::shared_ptr<TMusicSegment> TMusicLoader::GetObject(const std::string& fileName,
                                                       const TMusicPerformance& performance) {
  if (!DirectorySet) return nullptr;
  const std::string path = Directory + "/" + fileName;
  if (!IsFile(path)) return nullptr;
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  if (file == nullptr) return nullptr;
  if (!HasMidiHeader(file)) {
    SDL_RWclose(file);
    return nullptr;
  }
  // Debian's mixer has a default soundfont of its own; ours is set explicitly every time.
  Mix_SetSoundFonts(Font.c_str());
  Mix_Music* music = Mix_LoadMUSType_RW(file, MUS_MID, 1);
  if (music == nullptr) return nullptr;
  return std::make_shared<TMusicSegment>(performance.Device(), music);
}
