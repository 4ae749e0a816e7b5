#pragma once
// The mouse pointer as the game sees it, fed by the platform's event loop.
#include "platform/Types.h"

// Position in the game's screen pixels.
TPoint GetCursorPos();
void CursorTableMove(TPoint position);

// The pointer is over the client area and the window has the focus: only then does it push the
// view at the edges. A window's edge is its client area's outermost pixel; beyond it lies the
// desktop, whose pointer belongs to other windows. A full-screen window covers the desktop.
bool CursorOverActiveClient();
// Feeding side: the pointer entered (true) or left the client area; the window gained or lost
// the focus. Both start true, for a display that reports neither (tests, headless hosts).
void CursorTableEnter(bool inside);
void CursorTableSetFocus(bool focused);
