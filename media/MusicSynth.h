#pragma once
// The synthesizer behind the music player: FluidSynth inside the mixer on the desktop, the
// page's own SoundFont synthesizer in a browser. One tune plays at a time.
#include <cstdint>
#include <span>
#include <string>

using Mix_Music = struct _Mix_Music;

// Whether there is a soundfont at `path` for the synthesizer.
bool SoundFontExists(const std::string& path);
// Whether the synthesizer reads that soundfont: a damaged one gives no instruments. Says nothing.
bool SoundFontLoads(const std::string& path);
// A tune made from the Standard MIDI File `file` with that soundfont; nullptr when refused.
// The bytes must outlive the tune.
Mix_Music* LoadTune(std::span<const std::uint8_t> file, const std::string& soundFont);
void FreeTune(Mix_Music* tune);
// plays: the first play and the repeats, -1 for endless. Starts at once in place of any other tune.
bool PlayTune(Mix_Music* tune, int plays);
// Silent from the next mixed buffer on.
void HaltTune();
