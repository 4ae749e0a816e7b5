#pragma once
// The message box's own window and the loop that keeps it up until it is closed.
#include <SDL.h>

#include <string>

#include "platform/MessageBoxView.h"

// The largest box that fits on `display` with room for the window manager's frame.
TBoxLimits BoxLimitsOn(int display);

// Shows the box in front of `parent` (or the focused window, if any) on its display, and
// returns once Enter, Escape, the OK button or the window's close button has closed it. Other
// windows' window events and a quit that arrive meanwhile are queued again afterwards.
// False when the box could not be made, whatever the video driver; nothing was shown then.
bool RunMessageBox(const std::string& text, const std::string& caption, SDL_Window* parent);
