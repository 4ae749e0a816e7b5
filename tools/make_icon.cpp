// Writes the program icon from the sheet's adventurer:
// make_icon <Vuro1.bmp> <out 64 x 64 png> <out 128 x 128 png>
// A rounded badge: sky over a snowy peak, the sheet's grass below, the adventurer in the
// middle in his selection ring. The large icon is the small one doubled, pixel for pixel.
#include <cmath>
#include <cstdio>

#include "tools/AssetMath.h"
#include "tools/IndexedImage.h"
#include "tools/IsoCanvas.h"
#include "platform/PngImage.h"
#include "world/SheetLayout.h"
#include "tools/TileShape.h"

namespace {

constexpr int Size = 64;
constexpr int Horizon = 38;

std::uint32_t Rgb(int r, int g, int b) {
  return (static_cast<std::uint32_t>(r) << 24) | (static_cast<std::uint32_t>(g) << 16) | (static_cast<std::uint32_t>(b) << 8) | 0xFFu;
}

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t) {
  std::uint32_t out = 0xFFu;
  for (int shift = 24; shift >= 8; shift -= 8) {
    const double ca = (a >> shift) & 0xFFu, cb = (b >> shift) & 0xFFu;
    out |= static_cast<std::uint32_t>(asset::RoundToInt(ca + (cb - ca) * t)) << shift;
  }
  return out;
}

// Inside the badge: a square with corners rounded by radius r, inset by `inset`.
bool InBadge(int x, int y, double inset, double r) {
  const double lo = inset + r, hi = Size - 1 - inset - r;
  const double cx = x < lo ? lo : (x > hi ? hi : x), cy = y < lo ? lo : (y > hi ? hi : y);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

TCanvas Icon(const TIndexedImage& sheet) {
  TCanvas c(Size, Size, 0);
  const std::uint32_t outline = Rgb(24, 20, 28);
  const sheet::TArea grass = sheet::Tile(3, 0);
  for (int y = 0; y < Size; ++y)
    for (int x = 0; x < Size; ++x) {
      if (!InBadge(x, y, 1, 11)) continue;
      if (!InBadge(x, y, 3, 9)) {
        c.Set(x, y, outline);
        continue;
      }
      std::uint32_t colour;
      if (y < Horizon) {
        colour = Mix(Rgb(118, 170, 222), Rgb(248, 228, 188), static_cast<double>(y) / Horizon);
        // A snowy peak on the horizon, lit from the left.
        const int peak = 16 + std::abs(x - 44) * 3 / 4;
        if (y >= peak) colour = x < 44 - (y - peak) / 3 ? Rgb(244, 246, 250) : Rgb(170, 182, 214);
        if (y >= 28 + std::abs(x - 44) / 3 && y >= peak) colour = x < 44 ? Rgb(132, 128, 138) : Rgb(96, 94, 114);
      } else {
        // The sheet's own grass, wrapped round its cell period.
        int tx = x, ty = y;
        tile::WrapIntoFace(tx, ty);
        colour = sheet.Rgba(grass.X + tx, grass.Y + ty);
        if (y == Horizon) colour = Mix(colour, Rgb(40, 70, 56), 0.5);
      }
      c.Set(x, y, colour);
    }
  // The adventurer facing down-left, standing in his ring, feet on row 55.
  const int ax = 32, ay = 55 + 9;
  c.DrawAnchored(sheet, sheet::SelectionEllipse, ax + 1, ay - 2);
  c.DrawAnchored(sheet, sheet::Person(0, 1), ax, ay);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_icon <Vuro1.bmp> <velmora.png> <velmora-128.png>\n");
    return 2;
  }
  TIndexedImage sheet;
  if (!ReadBmp8(argv[1], sheet) || sheet.Width != sheet::Width || sheet.Height != sheet::Height) {
    std::fprintf(stderr, "make_icon: cannot read %s\n", argv[1]);
    return 1;
  }
  const TCanvas small = Icon(sheet);
  const TCanvas large = small.Magnified(2);
  if (!WritePng(argv[2], small.W, small.H, small.Px) || !WritePng(argv[3], large.W, large.H, large.Px)) {
    std::fprintf(stderr, "make_icon: cannot write the icons\n");
    return 1;
  }
  return 0;
}
