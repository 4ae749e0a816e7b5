#pragma once
// Modal messages for the player, in a box of our own that draws any script (Korean too); the
// text goes to stderr when no box can be shown.
#include <string>

struct SDL_Window;

// An error box with one OK button, in front of `parent` (by default the window that has the
// focus); returns when it has been closed.
void ShowMessageBox(const std::string& text, const std::string& caption, SDL_Window* parent = nullptr);

// The short alert that goes with an error message.
void MessageBeep();
