#include "world/MoveOrder.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

#include "platform/KeyState.h"
#include "world/GameSystem.h"
#include "world/SearchPath.h"

namespace {
// Far-off targets (which have no path anyway) are pulled in so the difference cannot overflow.
std::int32_t WindowOffset(std::int32_t target, std::int32_t origin) {
  const std::int64_t offset = static_cast<std::int64_t>(target) - origin;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(offset, -1000, 1000));
}
}  // namespace

bool MoveOrder(std::int32_t number, TPoint target) {
  if (number < 1 || number > 3 || !GameSystem || !GameSystem->Persons[number] || !GameSystem->Map) return false;
  // Use up earlier presses, so the person's own cancel test reacts only to later ones.
  KeyState(VK_ESCAPE);
  KeyState(VK_RBUTTON);

  TPerson& person = *GameSystem->Persons[number];
  const TMap& map = *GameSystem->Map;
  const TPoint origin{person.X - MoveWindow / 2, person.Y - MoveWindow / 2};

  std::array<std::uint8_t, MoveWindowCells> window{};
  for (int r = 0; r < MoveWindow; ++r)
    for (int c = 0; c < MoveWindow; ++c)
      if (!map.CanStep(person.X, person.Y, origin.X + c, origin.Y + r)) window[static_cast<std::size_t>(r) * MoveWindow + c] = 1;
  // The person's own number blocks its cell, but the search must start from an open cell.
  window[(MoveWindow / 2) * MoveWindow + MoveWindow / 2] = 0;

  std::string path;
  {
    auto search = std::make_unique<TSearchPath>(MoveWindow, MoveWindow, window.data());
    search->GetPath({MoveWindow / 2, MoveWindow / 2}, {WindowOffset(target.X, origin.X), WindowOffset(target.Y, origin.Y)},
                    path);
  }
  if (path.empty()) return false;
  person.AtWill = false;
  person.Path = std::move(path);
  return true;
}
