#pragma once
// Draws sheet sprites the way the game does, into an RGBA picture: tiles and persons by their
// bottom-centre anchor, tile columns stacked 13 pixels a step, water 13 pixels lower, cells
// painted row by row from the back. Used by the preview tools.
#include <cstdint>
#include <vector>

#include "tools/IndexedImage.h"
#include "world/SheetLayout.h"

struct TCanvas {
  int W = 0, H = 0;
  std::vector<std::uint32_t> Px;

  TCanvas(int width, int height, std::uint32_t background)
      : W(width), H(height), Px(static_cast<std::size_t>(width) * height, background) {}

  void Set(int x, int y, std::uint32_t c) {
    if (x >= 0 && y >= 0 && x < W && y < H) Px[static_cast<std::size_t>(y) * W + x] = c;
  }

  // Copies a sheet area with its top-left at (left, top), leaving out index 0.
  void Draw(const TIndexedImage& sheet, const sheet::TArea& a, int left, int top) {
    for (int y = 0; y < a.H; ++y)
      for (int x = 0; x < a.W; ++x)
        if (sheet.At(a.X + x, a.Y + y) != 0) Set(left + x, top + y, sheet.Rgba(a.X + x, a.Y + y));
  }

  // The game's bottom-centre placement.
  void DrawAnchored(const TIndexedImage& sheet, const sheet::TArea& a, int ax, int ay) {
    Draw(sheet, a, ax - (a.W + 1) / 2, ay - a.H);
  }

  TCanvas Magnified(int k) const {
    TCanvas out(W * k, H * k, 0);
    for (int y = 0; y < out.H; ++y)
      for (int x = 0; x < out.W; ++x) out.Px[static_cast<std::size_t>(y) * out.W + x] = Px[static_cast<std::size_t>(y / k) * W + x / k];
    return out;
  }
};

// A small map for previews: terrain kind, height and an optional person frame per cell.
struct TMiniMap {
  struct TCell {
    int Kind = 3;
    int Height = 0;
    int PersonDirection = -1;  // -1 nobody
    int PersonFrame = 0;
    bool Selected = false;
  };
  int W, H;
  std::vector<TCell> Cells;

  TMiniMap(int width, int height) : W(width), H(height), Cells(static_cast<std::size_t>(width) * height) {}
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < W && y < H; }
  TCell& At(int x, int y) { return Cells[static_cast<std::size_t>(y) * W + x]; }
  const TCell& At(int x, int y) const { return Cells[static_cast<std::size_t>(y) * W + x]; }

  // Edge bits as the map gives them: 1 when (x, y - 1) differs in height, 2 when (x + 1, y) does.
  int EdgeBits(int x, int y) const {
    const int h = At(x, y).Height;
    int bits = 0;
    if (Inside(x, y - 1) && At(x, y - 1).Height != h) bits |= 1;
    if (Inside(x + 1, y) && At(x + 1, y).Height != h) bits |= 2;
    return bits;
  }
};

// Cell (x, y) has its height-0 anchor at origin + (30 (x + y), 14 (y - x)).
inline void RenderMiniMap(TCanvas& canvas, const TIndexedImage& sheet, const TMiniMap& map, int originX, int originY) {
  for (int row = -(map.W - 1); row <= map.H - 1; ++row)
    for (int x = 0; x < map.W; ++x) {
      const int y = row + x;
      if (!map.Inside(x, y)) continue;
      const TMiniMap::TCell& cell = map.At(x, y);
      const int ax = originX + iso::HalfCellW * (x + y), ay = originY + iso::HalfCellH * (y - x);
      const sheet::TArea tile = sheet::Tile(cell.Kind, map.EdgeBits(x, y));
      const int lower = cell.Kind == sheet::WaterKind ? iso::StepHeight : 0;
      for (int k = 0; k <= cell.Height; ++k) canvas.DrawAnchored(sheet, tile, ax, ay - iso::StepHeight * k + lower);
      if (cell.PersonDirection >= 0) {
        const int px = ax, py = ay - iso::StepHeight * cell.Height - sheet::PersonLift;
        if (cell.Selected) canvas.DrawAnchored(sheet, sheet::SelectionEllipse, px + 1, py - 2);
        canvas.DrawAnchored(sheet, sheet::Person(cell.PersonDirection, cell.PersonFrame), px, py);
      }
    }
}
