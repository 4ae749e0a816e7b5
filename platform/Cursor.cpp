#include "platform/Cursor.h"

namespace {
TPoint& Position() {
  static TPoint position{320, 240};
  return position;
}
}  // namespace

TPoint GetCursorPos() { return Position(); }
void CursorTableMove(TPoint position) { Position() = position; }
