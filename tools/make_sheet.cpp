// Writes the sprite sheet: make_sheet <out Vuro1.bmp>
#include <cstdio>
#include <exception>

#include "tools/CursorArt.h"
#include "tools/IndexedImage.h"
#include "tools/PersonArt.h"
#include "world/SheetLayout.h"
#include "tools/SheetPalette.h"
#include "tools/TerrainArt.h"

// Paints terrain, persons and cursors in turn into one image that shares their palette, then saves
// it as a BMP; exit code 2 means wrong usage, 1 a failure while painting or writing.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sheet <Vuro1.bmp>\n");
    return 2;
  }
  try {
    const TSheetPalette palette;
    TIndexedImage sheet(sheet::Width, sheet::Height);
    sheet.Colours = palette.Colours;
    terrain::TTerrainArt(palette).Paint(sheet);
    person::TPersonArt(palette).Paint(sheet);
    cursor::TCursorArt(palette).Paint(sheet);
    // Reached only after all three painters return, so an exception from one leaves an existing
    // output file untouched.
    if (!WriteBmp8(argv[1], sheet)) {
      std::fprintf(stderr, "make_sheet: cannot write %s\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_sheet: %s\n", e.what());
    return 1;
  }
  return 0;
}
