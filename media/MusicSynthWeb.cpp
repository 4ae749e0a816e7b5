#include "media/MusicSynth.h"

#include <emscripten.h>

#include <climits>
#include <string_view>

// The page's tunes are numbered; the player's opaque tune carries the number.
struct TTune {
  int Number;
};

namespace {
// The one soundfont the page carries: Debian's TimGM6mb, which the desktop also finds.
constexpr std::string_view PageSoundFont = "TimGM6mb.sf2";

// The page's synthesizer lives in media/web/music.js; it loads the soundfont in the background
// and starts a tune asked for before that as soon as it can. Its failures are silent.
EM_JS(int, PageLoadTune, (const std::uint8_t* bytes, int length), {
  return Module.velmoraMusic ? Module.velmoraMusic.load(HEAPU8.slice(bytes, bytes + length)) : 0;
});
EM_JS(void, PageFreeTune, (int number), {
  if (Module.velmoraMusic) Module.velmoraMusic.free(number);
});
EM_JS(int, PagePlayTune, (int number, int plays), {
  return Module.velmoraMusic ? Module.velmoraMusic.play(number, plays) : 0;
});
EM_JS(int, PageTunePlaying, (), {
  return Module.velmoraMusic ? Module.velmoraMusic.playing() : 0;
});
EM_JS(void, PageHaltTune, (), {
  if (Module.velmoraMusic) Module.velmoraMusic.stop();
});
}  // namespace

bool SoundFontExists(const std::string& path) {
  return path.size() >= PageSoundFont.size() &&
         std::string_view(path).substr(path.size() - PageSoundFont.size()) == PageSoundFont &&
         (path.size() == PageSoundFont.size() || path[path.size() - PageSoundFont.size() - 1] == '/');
}

// The page's own soundfont is TimGM6mb's size.
std::uint64_t SoundFontBytes(const std::string& path) { return SoundFontExists(path) ? 6 << 20 : 0; }

// The page carries its soundfont itself, whole.
bool SoundFontLoads(const std::string& path) { return SoundFontExists(path); }

TTune* LoadTune(std::span<const std::uint8_t> file, const std::string& soundFont) {
  if (!SoundFontExists(soundFont) || file.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  const int number = PageLoadTune(file.data(), static_cast<int>(file.size()));
  if (number == 0) return nullptr;
  return new TTune{number};
}

void FreeTune(TTune* tune) {
  if (tune == nullptr) return;
  PageFreeTune(tune->Number);
  delete tune;
}

bool PlayTune(TTune* tune, int plays) { return tune != nullptr && PagePlayTune(tune->Number, plays) != 0; }

void HaltTune() { PageHaltTune(); }

bool TunePlaying() { return PageTunePlaying() != 0; }
