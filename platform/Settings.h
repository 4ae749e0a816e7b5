#pragma once
// Built-in settings, fixed at build time (CMake options of the same names).
#include <cstdint>

#ifndef VELMORA_FULLSCREEN
#define VELMORA_FULLSCREEN 1
#endif
#ifndef VELMORA_USE_800X600
#define VELMORA_USE_800X600 0
#endif
#ifndef VELMORA_SHOW_HUD
#define VELMORA_SHOW_HUD 0
#endif
#ifndef VELMORA_USE_SYSTEM_MEMORY
#define VELMORA_USE_SYSTEM_MEMORY 1
#endif

// A borderless desktop-sized window showing the game scaled, instead of a normal window.
constexpr bool FullScreen = VELMORA_FULLSCREEN;
// An 800 x 600 display instead of 640 x 480.
constexpr bool Use800x600 = VELMORA_USE_800X600;
// The game's screen in pixels, by that setting.
constexpr std::uint16_t BuiltScreenWidth = Use800x600 ? 800 : 640;
constexpr std::uint16_t BuiltScreenHeight = Use800x600 ? 600 : 480;
// Draw the frame-rate text and derive the walk pacing from the measured rate.
constexpr bool ShowHud = VELMORA_SHOW_HUD;
// Ask for the back buffer and the sprite sheet in system memory.
constexpr bool UseSystemMemory = VELMORA_USE_SYSTEM_MEMORY;

// General MIDI soundfonts, tried in this order; the first that the synthesizer reads is used.
constexpr const char* SoundFontPaths[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};
