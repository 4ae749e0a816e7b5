#pragma once
// Breadth-first search from the goal over a grid of passability bytes (1 blocked), giving
// the shortest four-direction walk from the start as a path string of "2", "4", "6", "8".
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Types.h"

class TSearchPath {
 public:
  static constexpr int MaxSide = 100;

  // Cells are taken row by row: the byte of (x, y) at position y * width + x.
  TSearchPath(std::uint16_t width, std::uint16_t height, const std::uint8_t* cells);

  void GetPath(TPoint start, TPoint goal, std::string& path);
  // Marks from the start to the goal in walking order; empty for no path or start = goal.
  std::vector<std::uint8_t> Search(TPoint start, TPoint goal);
  bool CanEnter(std::int32_t x, std::int32_t y) const;

  std::uint16_t GridWidth = 0;
  std::uint16_t GridHeight = 0;
  // Indexed column first: (x, y) at x * 100 + y.
  std::array<std::uint8_t, MaxSide * MaxSide> Grid{};
  // 0 not reached, 1..4 the direction one step nearer the goal, 5 the goal.
  std::array<std::uint8_t, MaxSide * MaxSide> Marks{};

 private:
  static bool InStorage(std::int32_t x, std::int32_t y) { return x >= 0 && x < MaxSide && y >= 0 && y < MaxSide; }
  static std::size_t At(std::int32_t x, std::int32_t y) { return static_cast<std::size_t>(x) * MaxSide + y; }

  void QueueInit() { QueueHead = QueueTail = 0; }
  void QueuePush(std::int32_t value) { Queue[QueueTail++] = value; }
  std::int32_t QueuePop() { return Queue[QueueHead++]; }
  bool QueueEmpty() const { return QueueHead == QueueTail; }
  void Visit(std::int32_t x, std::int32_t y, std::uint8_t mark);

  // Every cell is queued at most once (two values each), plus the goal, which may lie outside.
  std::array<std::int32_t, 2 * MaxSide * MaxSide + 2> Queue;
  std::size_t QueueHead = 0;
  std::size_t QueueTail = 0;
};
