#pragma once
// The synthesizer behind the music player: FluidSynth driven by our own sequencer into the
// mixer's music hook on the desktop, the page's own SoundFont synthesizer in a browser. One tune
// plays at a time.
#include <cstdint>
#include <span>
#include <string>

// One tune ready to play; opaque here so that users of the music player need neither SDL nor
// FluidSynth.
struct TTune;

// FluidSynth holds a soundfont's samples whole: TimGM6mb's 6 MB fit beside the largest footstep
// and tune in the game's 200 MB, FluidR3_GM's 145 MB would not.
constexpr std::uint64_t MaxSoundFontBytes = 48ULL << 20;

// Whether there is a soundfont at `path` for the synthesizer.
bool SoundFontExists(const std::string& path);
// Its size in bytes; 0 when it cannot be told.
std::uint64_t SoundFontBytes(const std::string& path);
// Whether the synthesizer reads that soundfont: a damaged one gives no instruments. Says nothing.
bool SoundFontLoads(const std::string& path);
// A tune made from the Standard MIDI File `file` (checked, in ticks per quarter note) with that
// soundfont; nullptr when refused. The bytes are played from where they are and must outlive it.
TTune* LoadTune(std::span<const std::uint8_t> file, const std::string& soundFont);
// Halts it first when it plays.
void FreeTune(TTune* tune);
// plays: the first play and the repeats, -1 for endless. Starts at once in place of any other tune.
bool PlayTune(TTune* tune, int plays);
// Silent from the next mixed buffer on.
void HaltTune();
// Whether a tune is playing its plays: false once halted or past the end of its last.
bool TunePlaying();
