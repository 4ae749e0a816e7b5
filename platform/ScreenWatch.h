#pragma once
// The screen under the game's window as its X server has it now. SDL 2.26 keeps the display's
// size from its own start and sends no event when the player changes the resolution; the X
// server resizes its root window with the screen and tells whoever listens to it.
#include "platform/Types.h"

struct SDL_Window;
union SDL_Event;

// The size of the screen that holds the window, now: the root window's where it is the only
// display, else the display's bounds as SDL has them. {0, 0} when neither can be told.
TPoint ScreenSizeNow(SDL_Window* window);
// Whether a window manager looks after the windows. Without one (a bare X server) a request
// for full screen does nothing at all.
bool ScreenHasWindowManager(SDL_Window* window);
// Lays the window over the whole screen and raises it, as a window manager does for full screen.
void CoverScreen(SDL_Window* window);
// From now on a change of the screen's size comes through the event queue: see IsScreenChange.
void WatchScreen(SDL_Window* window);
// The screen changed under the window: a new size, or a monitor came or went.
bool IsScreenChange(const SDL_Event& event);
