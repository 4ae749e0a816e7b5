#pragma once
// The scaled copy of a frame into a window surface, its pixels converted in the same pass:
// nearest neighbour, so a whole factor repeats every pixel factor x factor times.
#include <cstdint>
#include <vector>

#include "display/PixelTable.h"
#include "platform/ScreenFit.h"

// Which game column and rows each pixel of the fit's area shows.
class TScaleMap {
public:
  explicit TScaleMap(const TScreenFit& fit);
  std::int32_t Width() const { return static_cast<std::int32_t>(Columns.size()); }
  // The area's rows [First(row), End(row)) show game row row; empty for rows scaled away.
  std::int32_t First(std::int32_t row) const { return RowStarts[static_cast<std::size_t>(row)]; }
  std::int32_t End(std::int32_t row) const { return RowStarts[static_cast<std::size_t>(row) + 1]; }
  std::int32_t GameHeight() const { return static_cast<std::int32_t>(RowStarts.size()) - 1; }
  std::int32_t GameWidth() const { return Game; }
  // The whole factor, or 0 when the scale is not one.
  std::int32_t Whole() const { return Factor; }
  std::int32_t Column(std::int32_t x) const { return Columns[static_cast<std::size_t>(x)]; }
  // The area's first column showing game column column or one right of it (Width() past the last).
  std::int32_t FirstColumn(std::int32_t column) const;

private:
  std::vector<std::int32_t> Columns;
  std::vector<std::int32_t> RowStarts;
  std::int32_t Factor = 0;
  std::int32_t Game = 0;
};

// Source rows: 16-bit values or 8-bit indices looked up in a table, or, without a table, pixels
// already in the window surface's format.
struct TScaleSource {
  const std::uint8_t* Pixels = nullptr;
  std::int32_t Pitch = 0;
  const TPixelTable* Table = nullptr;
  int IndexBytes = 2;  // 1 or 2, with a table
};

// Draws game rows [firstRow, endRow), columns [firstColumn, endColumn) into the area of a
// surface of surfaceBytes (2, 3 or 4) a pixel: area points at the area's first pixel,
// areaPitch is the surface's row pitch. Their box in the area is map's First and FirstColumn.
void ScaledCopy(const TScaleSource& source, int surfaceBytes, const TScaleMap& map, std::uint8_t* area,
               std::int32_t areaPitch, std::int32_t firstRow, std::int32_t endRow, std::int32_t firstColumn,
               std::int32_t endColumn);
