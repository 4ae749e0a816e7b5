#include "media/MusicEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <climits>
#include <filesystem>
#include <system_error>

#include "media/MidiCheck.h"
#include "media/SynthLog.h"
#include "platform/RegularFile.h"
#include "platform/Ticks.h"

namespace {
bool IsFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}
}  // namespace

std::shared_ptr<TMusicSegment> TMusicSegment::Load(std::shared_ptr<TSoundDevice> device,
                                                   std::vector<std::uint8_t> file) {
  if (file.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  auto segment = std::make_shared<TMusicSegment>(std::move(device), nullptr, std::move(file));
  SDL_RWops* bytes = SDL_RWFromConstMem(segment->File.data(), static_cast<int>(segment->File.size()));
  if (bytes == nullptr) return nullptr;
  segment->Tune = Mix_LoadMUSType_RW(bytes, MUS_MID, 1);
  if (segment->Tune == nullptr) return nullptr;
  // Before the tune plays, with FluidSynth surely loaded by now.
  QuietSynthWarnings();
  return segment;
}

TMusicSegment::TMusicSegment(std::shared_ptr<TSoundDevice> device, Mix_Music* music, std::vector<std::uint8_t> file)
    : Device(std::move(device)), Tune(music), File(std::move(file)) {}

TMusicSegment::~TMusicSegment() {
  // Freeing a playing tune halts it first, and it goes before the bytes it was made from.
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
  // Read once: the bytes checked are the bytes the mixer gets. One byte over the limit tells a
  // file that is too large from one that just fits.
  auto file = ReadRegularFile(Directory + "/" + fileName, MaxMidiBytes + 1);
  if (!file || !CheckMidi(*file).Ok()) return nullptr;
  // Debian's mixer has a default soundfont of its own; ours is set explicitly every time.
  Mix_SetSoundFonts(Font.c_str());
  return TMusicSegment::Load(performance.Device(), std::move(*file));
}
