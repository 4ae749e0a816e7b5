/*
 * Holds one process-wide table that the event side fills and KeyState reads. Losing the focus only
 * masks the answers, and the table goes on recording.
 */
#include "platform/KeyState.h"

#include <array>

namespace {
struct TKeyTable {
  std::array<bool, 256> Down{};
  std::array<bool, 256> Pressed{};
  bool Focused = true;
};

TKeyTable& Table() {
  static TKeyTable table;
  return table;
}

bool InRange(std::int32_t code) { return code >= 0 && code < 256; }
}  // namespace

std::uint16_t KeyState(std::int32_t code) {
  TKeyTable& t = Table();
  if (!t.Focused || !InRange(code)) return 0;
  std::uint16_t state = 0;
  if (t.Down[code]) state |= 0x8000;
  if (t.Pressed[code]) state |= 0x0001;
  t.Pressed[code] = false;
  return state;
}

void KeyTableDown(std::int32_t code) {
  if (!InRange(code)) return;
  Table().Down[code] = true;
  Table().Pressed[code] = true;
}

void KeyTableUp(std::int32_t code) {
  // Pressed stays set, so a tap that ends before the next query still shows there as 0x0001, and
  // as 0 in the one after.
  if (InRange(code)) Table().Down[code] = false;
}

void KeyTableSetFocus(bool focused) { Table().Focused = focused; }

void KeyTableReset() { Table() = TKeyTable{}; }

void KeyTableReleaseAll() { Table().Down.fill(false); }
