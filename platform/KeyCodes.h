#pragma once
// SDL's keys, buttons and pointer in the game's terms.
#include <cstdint>

#include "platform/Types.h"

struct SDL_Keysym;
struct SDL_Window;

// The virtual-key code of a key, 0 for keys the game has no code for.
std::int32_t VirtualKey(const SDL_Keysym& key);
// VK_LBUTTON, VK_RBUTTON or the middle button's code; 0 for others.
std::int32_t MouseButtonKey(std::uint8_t button);
// The pointer in the game's screen pixels, read afresh: the scaled display's logical pixels in
// full screen (beyond its edges over the black bars), the client area's pixels in a window.
// Motion events carry the same coordinates already.
TPoint GamePointer(SDL_Window* window);
// A pointer position in game pixels with the screen's last pixel row and column standing for
// the game's, also where the screen is too small and the picture is scaled down.
TPoint ReachEdges(SDL_Window* window, TPoint logical);
