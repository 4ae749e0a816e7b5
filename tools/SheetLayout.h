#pragma once
// Where the game finds its pictures on the 640 x 480 sprite sheet.
#include <cstdint>

namespace sheet {

struct TArea {
  int X, Y, W, H;
};

constexpr int Width = 640;
constexpr int Height = 480;

constexpr int Kinds = 6;
constexpr int EdgeVariants = 4;
constexpr int WaterKind = 4;
constexpr int TileW = 60;
constexpr int TileH = 45;
constexpr TArea Tile(int kind, int edgeBits) { return {60 * edgeBits, 45 * kind + 2, TileW, TileH}; }

constexpr int Directions = 4;
constexpr int WalkFrames = 3;
constexpr int PersonW = 54;
constexpr int PersonH = 70;
constexpr TArea Person(int direction, int frame) { return {251 + 55 * frame, 1 + 71 * direction, PersonW, PersonH}; }

constexpr TArea SelectionEllipse{416, 0, 37, 15};
constexpr TArea Arrow(int frame) { return {417 + 18 * frame, 16, 18, 18}; }
constexpr TArea RedDiamond{453, 16, 64, 23};
constexpr TArea YellowDiamond{517, 16, 64, 23};

// The game draws tiles and persons by their bottom centre: a tile 30 left of and 45 above
// its anchor, a person frame 27 left and 70 above, 20 pixels above the tile anchor.
constexpr int TileAnchorDX = 30;
constexpr int TileAnchorDY = 45;
constexpr int PersonAnchorDX = 27;
constexpr int PersonAnchorDY = 70;
constexpr int PersonLift = 20;
constexpr int StepHeight = 13;

}  // namespace sheet
