#include "display/PagePointer.h"

bool ShowPagePointer(TSurface* /*sheet*/, const TRect* /*picture*/, TPoint /*offset*/) { return false; }
