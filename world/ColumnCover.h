#pragma once
// Which terrain tiles the columns painted after them hide whole, so that a mountain's inner
// tiles are not painted only to be painted over. Told from the tiles' own pixels on the sheet:
// a tile is left out only when every pixel it would write is written again, opaquely, by the
// tiles above it in its column or by the three columns in front (down left, down right, down),
// so the picture stays the same pixel for pixel.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Types.h"

class TSurface;
class TTile;

class TColumnCover {
 public:
  // A column as the scene paints it: its tile's mask group (-1: not known, covers nothing),
  // whether its tiles write every pixel of their mask, and the levels of its lowest and top
  // tile (water sits one level low: -1).
  // Plain, so the scene's table of them costs nothing to set up.
  struct TColumn {
    std::int32_t Group;
    bool Opaque;
    std::int32_t Low, Top;
  };
  // No column: nothing painted there.
  static constexpr TColumn None{-1, false, 0, -1};

  // The masks of these tiles on that sheet, made again only when the sheet's pixels changed.
  void Prepare(TSurface* sheet, const std::array<std::unique_ptr<TTile>, 24>& tiles);
  std::int32_t GroupOf(std::size_t tile) const { return tile < Groups.size() ? Groups[tile] : -1; }
  // Whether the tile at `level` of `column` is hidden by the columns painted after it.
  bool Hidden(const TColumn& column, std::int32_t level, const TColumn& downLeft, const TColumn& downRight,
              const TColumn& down);

 private:
  static constexpr std::size_t Cases = 4 * 5 * 9 * 5 * 9 * 4 * 9;
  using TMask = std::vector<std::uint64_t>;  // a row of bits per tile row
  bool Covered(std::int32_t group, std::size_t key) const;

  const TSurface* Sheet = nullptr;
  std::uint64_t SheetStamp = 0;
  std::array<TRect, 24> Rects{};
  std::array<std::int32_t, 24> Groups{};
  std::vector<TMask> Masks;
  // Per group, per case: 0 not yet known, 1 hidden, 2 shows.
  std::vector<std::vector<std::uint8_t>> Answers;
};
