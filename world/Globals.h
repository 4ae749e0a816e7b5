#pragma once
// Display and pacing values shared by the whole game.
#include <cstdint>

// Frames one step from cell to cell takes; the HUD may retune it from the frame rate.
extern std::int32_t WalkFrame;
// Walk ticks between two walk pictures.
extern std::int32_t FaceCount;

// The display the game draws for (640 x 480, or 800 x 600); set once at start.
extern std::uint16_t ScreenWidth;
extern std::uint16_t ScreenHeight;
// Bytes per display pixel: 2 in full screen, the desktop's in a window.
extern std::uint16_t BytesPerPixel;

// A divisor that never divides by zero, for pacing values that may round down to 0.
inline std::int32_t SafeDivisor(std::int32_t value) { return value < 1 ? 1 : value; }
