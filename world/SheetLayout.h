#pragma once
// Where the pictures lie on the 640 x 480 sprite sheet and the cell geometry they are drawn to.
// The game, the asset generators and the tests all read these numbers here, so a picture
// moved on the sheet is moved for all of them at once.
#include <cstdint>

#include "platform/Types.h"

namespace sheet {

struct TArea {
  int X, Y, W, H;
  friend bool operator==(const TArea&, const TArea&) = default;
};

constexpr int Width = 640;
constexpr int Height = 480;

constexpr int Kinds = 6;
constexpr int EdgeVariants = 4;
constexpr int TileCount = Kinds * EdgeVariants;
constexpr int WaterKind = 4;
constexpr int TileW = 60;
constexpr int TileH = 45;
constexpr TArea Tile(int kind, int edgeBits) { return {TileW * edgeBits, TileH * kind + 2, TileW, TileH}; }

constexpr int Directions = 4;
constexpr int WalkFrames = 3;
constexpr int PersonFrames = Directions * WalkFrames;
constexpr int PersonW = 54;
constexpr int PersonH = 70;
constexpr TArea Person(int direction, int frame) { return {251 + 55 * frame, 1 + 71 * direction, PersonW, PersonH}; }

constexpr TArea SelectionEllipse{416, 0, 37, 15};
constexpr TArea Arrow(int frame) { return {417 + 18 * frame, 16, 18, 18}; }
constexpr TArea RedDiamond{453, 16, 64, 23};
constexpr TArea YellowDiamond{517, 16, 64, 23};

// Tiles and persons are drawn by their bottom centre; a person's stands this far above the
// anchor of the top tile of its cell.
constexpr int PersonLift = 20;

// The blitters' rectangle of an area: Right and Bottom exclusive.
constexpr TRect Rect(const TArea& a) { return {a.X, a.Y, a.X + a.W, a.Y + a.H}; }

}  // namespace sheet

namespace iso {

// A cell is a diamond CellW x CellH; X + 1 moves it HalfCellW right and HalfCellH up,
// Y + 1 HalfCellW right and HalfCellH down.
constexpr std::int32_t HalfCellW = 30;
constexpr std::int32_t HalfCellH = 14;
constexpr std::int32_t CellW = 2 * HalfCellW;
constexpr std::int32_t CellH = 2 * HalfCellH;
// Every height level lifts a tile this much; water sits one level low.
constexpr std::int32_t StepHeight = 13;
// The highest level editing raises a cell to. A stored height above it is kept but drawn at it:
// a file of 255s would otherwise stack 256 tiles in every column.
constexpr std::uint8_t MaxHeight = 9;

}  // namespace iso
