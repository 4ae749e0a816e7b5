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
// The pointer in the game's screen pixels, read afresh: in full screen the scaled picture's
// pixels (beyond its edges over the black bars), in a window the client area's pixels.
TPoint GamePointer(SDL_Window* window);
// Whether the pointer is over the window's client area now, read afresh: a window that changed
// size or mode under a resting pointer may have left it outside.
bool PointerOverWindow(SDL_Window* window);
// A motion event's point in game pixels (in a page, where a finger means one its whole CSS
// pixels cannot give, that one).
TPoint MotionToGame(SDL_Window* window, TPoint point);
// A window pixel (as mouse events carry them) in the game's screen pixels, through the fit the
// window's presenter published (see ScreenFit.h).
TPoint WindowPointToGame(SDL_Window* window, TPoint point);
