// The page's canvas has no server to move its pixels: every frame is sent as it changed.
#include "display/WindowScroll.h"

TWindowScroll::~TWindowScroll() = default;

bool TWindowScroll::Possible() { return false; }

void TWindowScroll::Move(const TRect& /*area*/, TPoint /*by*/) {}

bool TWindowScroll::MovedWhole() { return true; }
