#pragma once
// The parts of the screen to paint again, marked in blocks and handed out as a few rectangles.
#include <cstdint>
#include <vector>

#include "platform/Types.h"

class TDirtyGrid {
 public:
  // An unmarked grid over a screen of that size.
  void Reset(std::int32_t width, std::int32_t height);
  // Every block the area touches; the parts off the screen are dropped.
  void Mark(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  void MarkAll() { Mark(0, 0, Width, Height); }
  bool Empty() const { return Marked == 0; }
  // Marked blocks in eighths of the screen's blocks, rounded up.
  std::int32_t MarkedEighths() const;
  // The marked blocks as rectangles cut to the screen: runs along each row of blocks, and a run
  // below one of the same span joined to it.
  std::vector<TRect> Rects() const;

 private:
  static constexpr std::int32_t Block = 16;
  std::int32_t Width = 0, Height = 0, Columns = 0, Rows = 0;
  std::int64_t Marked = 0;
  std::vector<std::uint8_t> Marks;
  std::vector<std::int32_t> MarksInRow;
};
