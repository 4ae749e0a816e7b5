// Renders the sheet's pictures as the game would place them, magnified three times:
// preview_sheet <Vuro1.bmp> <out.png>
// Top: every tile variant, every person frame and the small sprites; then a 6 x 6 patch of
// each terrain kind; then a staircase of heights 0..4 and a cliff of 5 beside a pond.
#include <cstdio>

#include "tools/IndexedImage.h"
#include "tools/IsoCanvas.h"
#include "platform/PngImage.h"
#include "world/SheetLayout.h"

namespace {

// Paints three bands onto one canvas, each below the last, and enlarges the result only at the
// end, so all positions here are in unmagnified pixels. The first band places sheet pictures at
// fixed spots; the other two fill small TMiniMap objects cell by cell and leave the drawing to
// RenderMiniMap. The bands share only the canvas and the sheet, and main sets where the lower two
// start.
constexpr std::uint32_t Background = 0x3A3E4AFFu;
constexpr int Magnify = 3;

void DrawSheetParts(TCanvas& c, const TIndexedImage& sheet) {
  // Kinds go down and edge variants across: kind 2 with bits 3 is at (202, 106). Rows are 49
  // apart, so a kind 6 would start at y 302, within the band that main begins at 300.
  for (int kind = 0; kind < sheet::Kinds; ++kind)
    for (int bits = 0; bits < sheet::EdgeVariants; ++bits)
      c.Draw(sheet, sheet::Tile(kind, bits), 10 + 64 * bits, 8 + 49 * kind);
  for (int d = 0; d < sheet::Directions; ++d)
    for (int f = 0; f < sheet::WalkFrames; ++f) c.Draw(sheet, sheet::Person(d, f), 276 + 56 * f, 4 + 72 * d);
  c.Draw(sheet, sheet::SelectionEllipse, 460, 20);
  c.Draw(sheet, sheet::Arrow(0), 510, 18);
  c.Draw(sheet, sheet::Arrow(1), 534, 18);
  c.Draw(sheet, sheet::RedDiamond, 460, 50);
  c.Draw(sheet, sheet::YellowDiamond, 460, 80);
  // A person on a tile with the ring and the cursor outline, as in the game.
  const int ax = 520, ay = 190;
  // Painting order matters from here: the tile lies under the outline, the ring under the person.
  // The ring is offset by (+1, -2) from the person's anchor.
  c.DrawAnchored(sheet, sheet::Tile(3, 0), ax, ay);
  c.Draw(sheet, sheet::YellowDiamond, ax - 30, ay - 39);
  c.DrawAnchored(sheet, sheet::SelectionEllipse, ax + 1, ay - 20 - 2);
  c.DrawAnchored(sheet, sheet::Person(0, 1), ax, ay - 20);
  c.Draw(sheet, sheet::Arrow(0), ax + 14, ay - 30);
}

void DrawPatches(TCanvas& c, const TIndexedImage& sheet, int top) {
  for (int kind = 0; kind < sheet::Kinds; ++kind) {
    TMiniMap map(6, 6);
    for (auto& cell : map.Cells) cell.Kind = kind;
    if (kind != sheet::WaterKind) {
      // Taken by reference so that the settings land in the map. Direction and frame follow the
      // kind to show different poses: kind 5 gets direction 1, frame 2.
      auto& who = map.At(2, 3);
      who.PersonDirection = kind % 4;
      who.PersonFrame = kind % 3;
      who.Selected = kind == 3;
    }
    // Two patches to a row: kind 5 goes to column 1, row 2, which is (420, 820) with top at 300.
    const int col = kind % 2, row = kind / 2;
    RenderMiniMap(c, sheet, map, 40 + col * 380, top + 110 + row * 205);
  }
}

void DrawStairsAndCliff(TCanvas& c, const TIndexedImage& sheet, int top) {
  TMiniMap stairs(7, 3);
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 3; ++y) stairs.At(x, y).Height = x < 5 ? x : 4;
  stairs.At(2, 1).PersonDirection = 3;
  stairs.At(2, 1).PersonFrame = 1;
  RenderMiniMap(c, sheet, stairs, 40, top + 170);

  TMiniMap cliff(7, 7);
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 7; ++y) {
      auto& cell = cliff.At(x, y);
      // A 3 x 3 block of height 5, whose middle cell gets its own kind below and a person.
      if (x >= 2 && x <= 4 && y >= 1 && y <= 3) cell.Height = 5;
      if (x == 3 && y == 2) cell.Kind = 5;
      // Kind 4 fills six corner cells and kind 1 borders them one cell wide. The second test also
      // matches the corner, so without the else it would overwrite kind 4.
      if (y >= 5 && x <= 2) cell.Kind = 4;
      else if (y >= 4 && x <= 3) cell.Kind = 1;
      if (x == 0 && y <= 1) cell.Kind = 0;
    }
  cliff.At(3, 2).PersonDirection = 0;
  cliff.At(5, 5).PersonDirection = 1;
  cliff.At(5, 5).PersonFrame = 2;
  RenderMiniMap(c, sheet, cliff, 370, top + 150);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: preview_sheet <Vuro1.bmp> <out.png>\n");
    return 2;
  }
  // The variable shares its name with the layout namespace; a name before :: is looked up only
  // among namespaces, types and templates, so both work.
  TIndexedImage sheet;
  // The layout's areas are fixed positions, so a sheet of another size is refused with the same
  // message.
  if (!ReadBmp8(argv[1], sheet) || sheet.Width != sheet::Width || sheet.Height != sheet::Height) {
    std::fprintf(stderr, "preview_sheet: cannot read %s\n", argv[1]);
    return 1;
  }
  TCanvas canvas(770, 1190, Background);
  DrawSheetParts(canvas, sheet);
  DrawPatches(canvas, sheet, 300);
  DrawStairsAndCliff(canvas, sheet, 920);
  const TCanvas big = canvas.Magnified(Magnify);
  if (!WritePng(argv[2], big.W, big.H, big.Px)) {
    std::fprintf(stderr, "preview_sheet: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
