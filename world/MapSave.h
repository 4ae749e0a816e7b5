#pragma once
// What Ctrl+S keeps of the world: the map in Map.Dat's layout, as the player sees it now.
#include <cstdint>
#include <vector>

#include "world/GameSystem.h"

// The grid byte for byte (terrain, heights, explored and light as they stand), each person's
// mark where it stands and the cells that steps under way have reserved given back: a saved
// walk starts again from the cell its person stood on, and no reservation outlives it to block
// a cell for ever.
std::vector<std::uint8_t> MapAsItStands(const TSystem& g);
