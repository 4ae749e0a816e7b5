#include "media/MusicSynth.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <climits>
#include <filesystem>
#include <system_error>

#include "media/SoundFontTrial.h"
#include "media/SynthLog.h"

bool SoundFontExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

bool SoundFontLoads(const std::string& path) { return FluidSynthReadsSoundFont(path); }

Mix_Music* LoadTune(std::span<const std::uint8_t> file, const std::string& soundFont) {
  if (file.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  // Debian's mixer has a default soundfont of its own; ours is set explicitly every time.
  Mix_SetSoundFonts(soundFont.c_str());
  SDL_RWops* bytes = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
  if (bytes == nullptr) return nullptr;
  Mix_Music* tune = Mix_LoadMUSType_RW(bytes, MUS_MID, 1);
  // Before the tune plays, with FluidSynth surely loaded by now.
  if (tune != nullptr) QuietSynthWarnings();
  return tune;
}

void FreeTune(Mix_Music* tune) { Mix_FreeMusic(tune); }

bool PlayTune(Mix_Music* tune, int plays) { return Mix_PlayMusic(tune, plays) == 0; }

void HaltTune() { Mix_HaltMusic(); }
