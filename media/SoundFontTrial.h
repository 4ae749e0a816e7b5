#pragma once
// FluidSynth loads a damaged soundfont as no instruments at all, and says so in its own lines at
// every tune: the game asks it first, once, whether it can read the file.
#include <string>

// Whether FluidSynth reads the soundfont at `path` (its instruments; the samples stay on disk for
// the trial). Says nothing on stderr. True when the mixer's FluidSynth cannot be reached: the
// mixer then goes its own way.
bool FluidSynthReadsSoundFont(const std::string& path);
