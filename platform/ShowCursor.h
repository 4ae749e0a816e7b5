#pragma once
// The system pointer: visible while the show count is 0 or more and the window does not hide it.

// Raises or lowers the show count; returns the new count.
int ShowCursor(bool show);
void SetWindowCursorHidden(bool hidden);
bool CursorVisible();

struct SDL_Window;
// Confines the pointer to the window, or frees it.
void ClipCursorToWindow(SDL_Window* window, bool clip);
