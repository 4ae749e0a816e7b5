#pragma once
// In the page the pointer's picture is the browser's own pointer over the canvas, so that the
// arrow's every-frame animation changes no pixel of the picture: a changed canvas is a frame the
// browser composites, which costs a core where it has no GPU. The desktop draws it in the frame.
#include "display/DirectDraw.h"
#include "platform/Types.h"

// `picture` on `sheet` (colour 0 see-through), its top-left `offset` from the pointer's hot spot;
// nullptr: no pointer this frame. False when the frame must draw the picture itself.
bool ShowPagePointer(TSurface* sheet, const TRect* picture, TPoint offset);
