#pragma once
// Modal messages for the player, shown by SDL; the text goes to stderr when no box can be shown.
#include <string>

// An error box with one OK button; returns when it has been closed.
void ShowMessageBox(const std::string& text, const std::string& caption);

// The short alert that goes with an error message.
void MessageBeep();
