/*
 * Remembers which blocks of a pixel area were touched and turns them into rectangles. Reset sizes
 * the grid and clears it, Mark sets blocks, and the two queries read them. Marked and MarksInRow
 * must stay in step with Marks, because MarkedEighths relies on the first and Rects skips rows by
 * the second.
 */
#include "world/DirtyGrid.h"

#include <algorithm>

void TDirtyGrid::Reset(std::int32_t width, std::int32_t height) {
  Width = std::max(width, 0);
  Height = std::max(height, 0);
  // Rounded up so that a partial block at the edge still counts.
  Columns = (Width + Block - 1) / Block;
  Rows = (Height + Block - 1) / Block;
  Marks.assign(static_cast<std::size_t>(Columns) * static_cast<std::size_t>(Rows), 0);
  MarksInRow.assign(static_cast<std::size_t>(Rows), 0);
  Marked = 0;
}

void TDirtyGrid::Mark(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  // 64-bit: a far-off picture's corner plus its size need not fit.
  const std::int64_t left = std::max<std::int64_t>(x, 0), top = std::max<std::int64_t>(y, 0);
  // The right and bottom edges are exclusive, hence the - 1 in the loops: a rectangle ending
  // exactly on a block border leaves the next block alone.
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + width, Width);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + height, Height);
  if (left >= right || top >= bottom) return;
  for (std::int64_t row = top / Block; row <= (bottom - 1) / Block; ++row)
    for (std::int64_t column = left / Block; column <= (right - 1) / Block; ++column) {
      std::uint8_t& mark = Marks[static_cast<std::size_t>(row * Columns + column)];
      // Counted before the mark is set, so marking a block again changes no count.
      Marked += mark == 0;
      MarksInRow[static_cast<std::size_t>(row)] += mark == 0;
      mark = 1;
    }
}

std::int32_t TDirtyGrid::MarkedEighths() const {
  const std::int64_t blocks = std::int64_t{Columns} * Rows;
  // Rounded up, so one marked block of ten gives (8 + 9) / 10 = 1, not 0.
  return blocks == 0 ? 0 : static_cast<std::int32_t>((Marked * 8 + blocks - 1) / blocks);
}

std::vector<TRect> TDirtyGrid::Rects() const {
  const auto marked = [&](std::int32_t row, std::int32_t column) {
    return Marks[static_cast<std::size_t>(row) * static_cast<std::size_t>(Columns) + static_cast<std::size_t>(column)] != 0;
  };
  std::vector<TRect> rects;
  // The rectangles that reached the row above, by where their run starts there.
  std::vector<std::size_t> open, still;
  for (std::int32_t row = 0; row < Rows; ++row) {
    still.clear();
    if (MarksInRow[static_cast<std::size_t>(row)] == 0) {
      // Nothing may grow across an empty row.
      open.clear();
      continue;
    }
    const std::int32_t top = row * Block, bottom = std::min(top + Block, Height);
    for (std::int32_t column = 0; column < Columns;) {
      if (!marked(row, column)) {
        ++column;
        continue;
      }
      const std::int32_t start = column;
      while (column < Columns && marked(row, column)) ++column;
      const TRect run{start * Block, top, std::min(column * Block, Width), bottom};
      // A run extends a rectangle from the row above only if both edges match. Indices are kept
      // because push_back can move the rectangles.
      const auto same = std::find_if(open.begin(), open.end(), [&](std::size_t i) {
        return rects[i].Left == run.Left && rects[i].Right == run.Right;
      });
      if (same != open.end()) {
        rects[*same].Bottom = bottom;
        still.push_back(*same);
      } else {
        still.push_back(rects.size());
        rects.push_back(run);
      }
    }
    open.swap(still);
  }
  return rects;
}
