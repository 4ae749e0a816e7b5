// Writes the program icon from the sheet's adventurer, once per size:
// make_icon <Vuro1.bmp> <out folder> <size>...   (writes <out folder>/velmora-<size>.png)
// A rounded badge drawn at 64 x 64: sky over a snowy peak, the sheet's grass below, the
// adventurer in the middle in his selection ring. Whole multiples of 64 repeat its pixels, so
// the pixel art stays crisp; smaller sizes average the pixels each one covers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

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

// Each output pixel is the alpha-weighted mean of the part of the design it covers, so the
// transparent corners do not darken the badge's rim.
TCanvas Reduced(const TCanvas& c, int size) {
  TCanvas out(size, size, 0);
  const double step = static_cast<double>(c.W) / size;
  for (int oy = 0; oy < size; ++oy)
    for (int ox = 0; ox < size; ++ox) {
      double sum[4] = {0, 0, 0, 0};
      for (int y = static_cast<int>(oy * step); y < std::ceil((oy + 1) * step); ++y)
        for (int x = static_cast<int>(ox * step); x < std::ceil((ox + 1) * step); ++x) {
          const double wy = std::min<double>(y + 1, (oy + 1) * step) - std::max<double>(y, oy * step);
          const double wx = std::min<double>(x + 1, (ox + 1) * step) - std::max<double>(x, ox * step);
          const std::uint32_t p = c.Px[static_cast<std::size_t>(y) * c.W + x];
          const double a = (p & 0xFFu) / 255.0 * wx * wy;
          for (int k = 0; k < 3; ++k) sum[k] += ((p >> (24 - 8 * k)) & 0xFFu) * a;
          sum[3] += a;
        }
      std::uint32_t px = static_cast<std::uint32_t>(asset::RoundToInt(sum[3] / (step * step) * 255));
      if (sum[3] > 0)
        for (int k = 0; k < 3; ++k) px |= static_cast<std::uint32_t>(asset::RoundToInt(sum[k] / sum[3])) << (24 - 8 * k);
      out.Set(ox, oy, px);
    }
  return out;
}

TCanvas Sized(const TCanvas& design, int size) {
  return size % Size == 0 ? design.Magnified(size / Size) : Reduced(design, size);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_icon <Vuro1.bmp> <out folder> <size>...\n");
    return 2;
  }
  TIndexedImage sheet;
  if (!ReadBmp8(argv[1], sheet) || sheet.Width != sheet::Width || sheet.Height != sheet::Height) {
    std::fprintf(stderr, "make_icon: cannot read %s\n", argv[1]);
    return 1;
  }
  const TCanvas design = Icon(sheet);
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 1 || (size > Size && size % Size != 0)) {
      std::fprintf(stderr, "make_icon: %s is not a size below %d or a multiple of it\n", argv[i], Size);
      return 2;
    }
    const TCanvas icon = Sized(design, size);
    const std::string out = std::string(argv[2]) + "/velmora-" + std::to_string(size) + ".png";
    if (!WritePng(out, icon.W, icon.H, icon.Px)) {
      std::fprintf(stderr, "make_icon: cannot write %s\n", out.c_str());
      return 1;
    }
  }
  return 0;
}
