#pragma once
// Rectangles that cover what changed in a frame without covering much that did not: two changes
// far apart on the same rows (the two edges of a light moved by a cell) are sent as two, while
// changes close together are sent as one, as each rectangle sent costs a request of its own.
#include <cstddef>
#include <cstdint>
#include <vector>

// Bits [left, right) of a row's stretches, right at most 64.
std::uint64_t TilesBetween(std::size_t left, std::size_t right);

// A changed row: bit t for its bytes [t * tile, (t + 1) * tile) that changed.
struct TRowTiles {
  std::int32_t Y = 0;
  std::uint64_t Tiles = 0;
};

// Rows [FirstRow, EndRow) of the rows given (some of them may have changed elsewhere only) and
// their stretches [TileLeft, TileRight).
struct TTilePlace {
  std::size_t FirstRow = 0, EndRow = 0;
  std::size_t TileLeft = 0, TileRight = 0;
  std::size_t Changed = 0;  // changed stretches in it, over all its rows
};

class TTilePlaces {
 public:
  // From changed rows top to bottom: places that hold every changed stretch, rows closer than
  // joinGap allowed to share one.
  void Build(const std::vector<TRowTiles>& rows, std::int32_t joinGap, std::size_t tileBytes);
  std::vector<TTilePlace> Places;

 private:
  // Joins the run with the open places within reach of it if that pays; Touched then holds
  // those it was measured against.
  bool Join(const std::vector<TRowTiles>& rows, const TTilePlace& run, std::size_t reach, std::size_t tileBytes);
  std::vector<TTilePlace> Open;  // still growing downwards, their stretches apart
  std::vector<std::size_t> Touched;
};
