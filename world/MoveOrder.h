#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/Types.h"

constexpr int MoveWindow = 50;
constexpr std::size_t MoveWindowCells = std::size_t{MoveWindow} * MoveWindow;

// Sends person `number` walking to `target` along a path searched over the 50 x 50 cells
// around it. True when an order was given.
bool MoveOrder(std::int32_t number, TPoint target);
