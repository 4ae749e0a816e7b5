/*
 * Holds the last reported pointer position and two flags in one shared table.
 */
#include "platform/Cursor.h"

namespace {
struct TCursorTable {
  TPoint Position{320, 240};
  bool Inside = true;
  bool Focused = true;
};

// Built on first use, so static initialization order does not matter.
TCursorTable& Table() {
  static TCursorTable table;
  return table;
}
}  // namespace

TPoint GetCursorPos() { return Table().Position; }
void CursorTableMove(TPoint position) { Table().Position = position; }

bool CursorOverActiveClient() { return Table().Inside && Table().Focused; }
void CursorTableEnter(bool inside) { Table().Inside = inside; }
void CursorTableSetFocus(bool focused) { Table().Focused = focused; }
