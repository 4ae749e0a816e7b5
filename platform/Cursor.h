#pragma once
// The mouse pointer as the game sees it, fed by the platform's event loop.
#include "platform/Types.h"

// Position in the game's screen pixels.
TPoint GetCursorPos();
void CursorTableMove(TPoint position);
