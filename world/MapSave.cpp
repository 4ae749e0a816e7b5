/*
 * Copies the live grid and lifts step reservations from the copy alone, so walks under way keep
 * theirs in the map.
 */
#include "world/MapSave.h"

std::vector<std::uint8_t> MapAsItStands(const TSystem& g) {
  if (!g.Map) return {};
  const auto grid = g.Map->Bytes();
  std::vector<std::uint8_t> bytes(grid.begin(), grid.end());
  for (int n = 1; n <= 3; ++n) {
    const TPerson* person = g.Persons[static_cast<std::size_t>(n)].get();
    if (!person || !person->Moving) continue;
    const std::int32_t x = person->X + person->StepX;
    const std::int32_t y = person->Y + person->StepY;
    if (!TMap::OnMap(x, y)) continue;
    std::uint8_t& mark = bytes[TMap::Index(Occupant, x, y)];
    // Person 2 gives back only 102; any other mark on that cell stays.
    if (mark == n + 100) mark = 0;
  }
  return bytes;
}
