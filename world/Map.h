#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/Types.h"
#include "world/SheetLayout.h"

constexpr int MapSize = 100;
constexpr int CellLayers = 5;
constexpr std::size_t MapBytes = MapSize * MapSize * CellLayers;  // 50,000

// Layers of a cell.
constexpr int Terrain = 0;
constexpr int Height = 1;
constexpr int Occupant = 2;
constexpr int Explored = 3;
constexpr int Light = 4;

using sheet::WaterKind;
// Drawn for terrain bytes outside 0..5, which have no tiles.
constexpr int FallbackKind = 3;
using iso::MaxHeight;

// How a map file that is there but cannot be read whole counts. The shipped map's folder, FIFO
// or unreadable file is no map at all (a random grid); a map the player kept is the player's
// work, and anything at its path but a whole map is damaged, so that nothing saves over it
// unasked.
enum class TMapFileRule { Shipped, Kept };

class TMap {
 public:
  struct TEmpty {};

  // Loads Map.Dat from the executable's folder, or makes a random grid when it cannot be opened.
  TMap();
  // Loads the given file instead, or makes a random grid when there is none; a file that is
  // there but no whole map throws (see TMapFileRule).
  explicit TMap(const std::string& path, TMapFileRule rule = TMapFileRule::Shipped);
  // A zero-filled grid, for tools and tests.
  explicit TMap(TEmpty) {}

  // False when the path names no readable regular file (grid untouched); a FIFO, device or
  // folder never blocks and counts as missing. Throws when the file holds fewer than 50,000
  // bytes. Places the persons of GameSystem from the Occupant layer.
  bool LoadFromFile(const std::string& path);
  // Map.Dat's layout: the first 50,000 bytes are the grid, the rest is ignored. Throws, naming
  // `origin`, for fewer; places the persons as LoadFromFile does.
  void LoadFromBytes(std::span<const std::uint8_t> bytes, const std::string& origin);
  // The grid as Map.Dat holds it, byte for byte.
  std::span<const std::uint8_t, MapBytes> Bytes() const { return Cells; }
  void Generate();

  // Layer 0 gives the tile index: Terrain * 4 + edge bits (1: Y - 1 differs in height, 2: X + 1).
  std::uint8_t GetCell(int layer, std::int32_t x, std::int32_t y) const;
  // The height a cell is drawn at: stored heights above the editor's top show at it, the byte
  // kept, as terrain kinds above the last show as one.
  std::uint8_t DrawnHeight(std::int32_t x, std::int32_t y) const { return std::min(GetCell(Height, x, y), MaxHeight); }
  void SetCell(int layer, std::int32_t x, std::int32_t y, std::uint8_t value);
  // Up at most one level, down any, never onto a person or a cell a person is stepping onto.
  bool CanStep(std::int32_t fromX, std::int32_t fromY, std::int32_t toX, std::int32_t toY) const {
    if (!OnMap(toX, toY)) return false;
    const int fromHeight = OnMap(fromX, fromY) ? Cells[Index(Height, fromX, fromY)] : 0;
    if (Cells[Index(Height, toX, toY)] > fromHeight + 1) return false;
    const std::uint8_t who = Cells[Index(Occupant, toX, toY)];
    return !((who >= 1 && who <= 3) || (who >= 101 && who <= 103));
  }
  void ClearLight();
  void LightArea(std::int32_t x, std::int32_t y, std::int32_t radius);

  // Unscrolled ground-plane conversions around GameSystem's ViewCellX/ViewCellY.
  TPoint ScreenToMap(TPoint point) const;
  TPoint MapToScreen(TPoint cell) const;

  static bool OnMap(std::int32_t x, std::int32_t y) { return x >= 0 && x < MapSize && y >= 0 && y < MapSize; }
  static std::size_t Index(int layer, std::int32_t x, std::int32_t y) {
    return static_cast<std::size_t>(y) * MapSize * CellLayers + static_cast<std::size_t>(x) * CellLayers + layer;
  }

  std::array<std::uint8_t, MapBytes> Cells{};
};

// Inline: the scene asks for several layers of every cell it shows, every frame.
inline std::uint8_t TMap::GetCell(int layer, std::int32_t x, std::int32_t y) const {
  if (!OnMap(x, y)) return 0;
  if (layer == Terrain) {
    std::uint8_t kind = Cells[Index(Terrain, x, y)];
    if (kind > 5) kind = FallbackKind;
    const std::uint8_t h = Cells[Index(Height, x, y)];
    auto tile = static_cast<std::uint8_t>(kind * 4);
    if (OnMap(x, y - 1) && Cells[Index(Height, x, y - 1)] != h) tile += 1;
    if (OnMap(x + 1, y) && Cells[Index(Height, x + 1, y)] != h) tile += 2;
    return tile;
  }
  if (layer < 0 || layer >= CellLayers) return 0;
  return Cells[Index(layer, x, y)];
}
