#pragma once
// Run-length coded palette pixels (8 or 4 bits an index) expanded into index rows.
#include <cstdint>
#include <span>

// Expands `codes` into `indices`: width x height, top row first, while the codes run from the
// bottom row up. Runs, deltas and line ends that reach past a row or the picture are clipped;
// pixels the codes skip keep what `indices` held. False when the codes stop before their
// end-of-bitmap code. With an empty `indices` the codes are only checked, nothing is written.
bool ExpandRle(std::span<const std::uint8_t> codes, int bitsPerIndex, int width, int height,
               std::span<std::uint8_t> indices);
