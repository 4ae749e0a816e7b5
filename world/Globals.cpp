/*
 * Holds the start values of the shared pacing and display settings.
 */
#include "world/Globals.h"

std::int32_t WalkFrame = 6;
std::int32_t FaceCount = 2;
std::uint16_t ScreenWidth = 640;
std::uint16_t ScreenHeight = 480;
std::uint16_t BytesPerPixel = 2;
