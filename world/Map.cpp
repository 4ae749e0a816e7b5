#include "world/Map.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "platform/ExeFolder.h"
#include "platform/Random.h"
#include "platform/RegularFile.h"
#include "platform/Texts.h"
#include "world/GameSystem.h"
#include "world/Person.h"

namespace {
// 7r^2/10 rounded to the nearest integer, halves to even.
std::int64_t BrightLimit(std::int64_t radius) {
  const std::int64_t n = 7 * radius * radius;
  std::int64_t q = n / 10;
  const std::int64_t rem = n % 10;
  if (rem > 5 || (rem == 5 && q % 2 != 0)) ++q;
  return q;
}
}  // namespace

TMap::TMap() : TMap(ExeFolder() + "Map.Dat") {}

TMap::TMap(const std::string& path, TMapFileRule rule) {
  if (LoadFromFile(path)) return;
  if (rule == TMapFileRule::Kept) {
    switch (PathKind(path)) {
      case TPathKind::Nothing: break;
      case TPathKind::RegularFile: throw std::runtime_error(Text("The map file \"%s\" cannot be read.", {path}));
      case TPathKind::Other: throw std::runtime_error(Text("The map file \"%s\" is not a regular file.", {path}));
    }
  }
  Generate();
}

bool TMap::LoadFromFile(const std::string& path) {
  // A FIFO, device or folder of that name is no map at all: opening it must not wait for a writer.
  const auto bytes = ReadRegularFile(path, MapBytes);
  if (!bytes) return false;
  LoadFromBytes(*bytes, path);
  return true;
}

void TMap::LoadFromBytes(std::span<const std::uint8_t> bytes, const std::string& origin) {
  if (bytes.size() < MapBytes)
    throw std::runtime_error(Text("The map file \"%s\" is damaged: it holds %u bytes where %u are needed.",
                                  {origin, std::to_string(bytes.size()), std::to_string(MapBytes)}));
  std::copy_n(bytes.begin(), MapBytes, Cells.begin());

  if (GameSystem) {
    for (int n = 1; n <= 3; ++n) {
      TPerson* person = GameSystem->Persons[n].get();
      if (!person) continue;
      for (int y = 0; y < MapSize; ++y)
        for (int x = 0; x < MapSize; ++x)
          if (Cells[Index(Occupant, x, y)] == n) {
            person->X = x;
            person->Y = y;
          }
    }
  }
}

void TMap::Generate() {
  Randomize();
  for (int y = 0; y < MapSize; ++y)
    for (int x = 0; x < MapSize; ++x) {
      const std::int32_t a = Random(100);
      const std::uint8_t kind = a <= 80 ? 3 : a <= 92 ? 2 : a <= 96 ? 1 : 0;
      const std::int32_t range = Random(100) < 5 ? 5 : 1;
      const auto height = static_cast<std::uint8_t>(Random(range));
      Cells[Index(Terrain, x, y)] = kind;
      Cells[Index(Height, x, y)] = height;
      Cells[Index(Occupant, x, y)] = 0;
    }
}

void TMap::SetCell(int layer, std::int32_t x, std::int32_t y, std::uint8_t value) {
  if (!OnMap(x, y) || layer < 0 || layer >= CellLayers) return;
  Cells[Index(layer, x, y)] = value;
}

void TMap::ClearLight() {
  // Every frame, so a block of 16 cells at a time: the compiler makes the masking a few vector
  // steps, where a store to every fifth byte is ten thousand.
  constexpr std::size_t Block = std::size_t{16} * CellLayers;
  static_assert(MapBytes % Block == 0);
  static constexpr auto Keep = [] {
    std::array<std::uint8_t, Block> keep{};
    for (std::size_t i = 0; i < Block; ++i) keep[i] = i % CellLayers == Light ? 0 : 0xFF;
    return keep;
  }();
  for (std::size_t at = 0; at < MapBytes; at += Block)
    for (std::size_t i = 0; i < Block; ++i) Cells[at + i] &= Keep[i];
}

void TMap::LightArea(std::int32_t x, std::int32_t y, std::int32_t radius) {
  // Beyond a million cells the reach is all the same to a 100 x 100 grid, and the squares stay
  // far inside 64 bits.
  const std::int64_t reach = std::min<std::int64_t>(std::abs(static_cast<std::int64_t>(radius)), 1 << 20);
  const std::int64_t bright = BrightLimit(reach);
  const std::int64_t dim = reach * reach - 5;
  // Both limits lie within reach squared, so nothing outside the box around (x, y) is lit.
  const std::int64_t left = std::max<std::int64_t>(0, std::int64_t{x} - reach);
  const std::int64_t right = std::min<std::int64_t>(MapSize - 1, std::int64_t{x} + reach);
  const std::int64_t top = std::max<std::int64_t>(0, std::int64_t{y} - reach);
  const std::int64_t bottom = std::min<std::int64_t>(MapSize - 1, std::int64_t{y} + reach);
  for (std::int64_t cy = top; cy <= bottom; ++cy) {
    const std::int64_t dy = cy - y;
    for (std::int64_t cx = left; cx <= right; ++cx) {
      const std::int64_t dx = cx - x;
      const std::int64_t d = dx * dx + dy * dy;
      const std::size_t cell = Index(0, static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy));
      if (d <= bright) {
        Cells[cell + Light] = 2;
        Cells[cell + Explored] = 1;
      } else if (d <= dim) {
        if (Cells[cell + Light] == 0) Cells[cell + Light] = 1;
        Cells[cell + Explored] = 1;
      }
    }
  }
}
