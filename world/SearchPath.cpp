#include "world/SearchPath.h"

TSearchPath::TSearchPath(std::uint16_t width, std::uint16_t height, const std::uint8_t* cells)
    : GridWidth(width > MaxSide ? MaxSide : width), GridHeight(height > MaxSide ? MaxSide : height) {
  for (int y = 0; y < GridHeight; ++y)
    for (int x = 0; x < GridWidth; ++x) Grid[At(x, y)] = cells[static_cast<std::size_t>(y) * width + x];
}

bool TSearchPath::CanEnter(std::int32_t x, std::int32_t y) const {
  return x >= 0 && x < GridWidth && y >= 0 && y < GridHeight && Grid[At(x, y)] != 1 && Marks[At(x, y)] == 0;
}

void TSearchPath::Visit(std::int32_t x, std::int32_t y, std::uint8_t mark) {
  if (!CanEnter(x, y)) return;
  Marks[At(x, y)] = mark;
  QueuePush(x);
  QueuePush(y);
}

std::vector<std::uint8_t> TSearchPath::Search(TPoint start, TPoint goal) {
  std::vector<std::uint8_t> steps;
  // A goal two or more cells outside every possible grid has no open neighbour, and
  // refusing it here keeps the neighbour arithmetic far from overflow.
  if (goal.X < -1 || goal.X > MaxSide || goal.Y < -1 || goal.Y > MaxSide) return steps;

  QueueInit();
  for (int x = 0; x < GridWidth; ++x)
    for (int y = 0; y < GridHeight; ++y) Marks[At(x, y)] = 0;
  // The goal is not judged by CanEnter: a blocked goal is still a goal. Outside the storage
  // its mark cannot be kept, but CanEnter never lets the search back onto it anyway.
  if (InStorage(goal.X, goal.Y)) Marks[At(goal.X, goal.Y)] = 5;
  QueuePush(goal.X);
  QueuePush(goal.Y);

  while (!QueueEmpty()) {
    const std::int32_t x = QueuePop();
    const std::int32_t y = QueuePop();
    if (x == start.X && y == start.Y) {
      TPoint at = start;
      while (at != goal) {
        const std::uint8_t mark = Marks[At(at.X, at.Y)];
        steps.push_back(mark);
        switch (mark) {
          case 1: --at.Y; break;
          case 4: ++at.Y; break;
          case 2: --at.X; break;
          case 3: ++at.X; break;
          default: return {};  // cannot happen: every reached cell carries a direction
        }
      }
      return steps;
    }
    Visit(x, y - 1, 4);
    Visit(x - 1, y, 3);
    Visit(x + 1, y, 2);
    Visit(x, y + 1, 1);
  }
  return steps;
}

void TSearchPath::GetPath(TPoint start, TPoint goal, std::string& path) {
  const std::vector<std::uint8_t> steps = Search(start, goal);
  std::string result;
  result.reserve(steps.size());
  for (std::uint8_t mark : steps) {
    switch (mark) {
      case 1: result += '4'; break;
      case 4: result += '6'; break;
      case 2: result += '2'; break;
      case 3: result += '8'; break;
      default: break;
    }
  }
  path = std::move(result);
}
