#pragma once

// While the game runs, the desktop's screen saver stays off.
void SetScreenSaverRunning(bool running);
