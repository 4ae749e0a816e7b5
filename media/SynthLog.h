#pragma once
// FluidSynth, the mixer's MIDI synthesizer, writes a warning line for every voice it cannot start
// and every event its queue cannot take: hundreds of thousands a second in a dense passage, and
// the writing itself holds up the audio callback. The game drops them.

// Drops FluidSynth's warnings and notes, keeping its errors; does nothing while the mixer has not
// loaded FluidSynth.
void QuietSynthWarnings();
