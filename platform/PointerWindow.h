#pragma once
// A see-through child window over the whole of a game window on an X server, showing a pointer
// of the server's own making: SDL sets the pointer of its windows whenever the mouse comes or
// goes, never this one's. Input passes through it to the window below.
struct SDL_Window;

// `cursor` (an X cursor of the window's connection) over `window`; 0: the window's own pointer
// shows. False, and nothing done, where the window is not on an X server.
bool ShowOverWindow(SDL_Window* window, unsigned long cursor);
