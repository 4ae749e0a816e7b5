// Renders the map with the sheet the way the game paints its first screen (the view on
// person 1, lit around the three persons, the rest dark), or the whole world fully lit and
// shrunk to a quarter: preview_map <Vuro1.bmp> <Map.Dat> <out.png> [first|world]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/AssetMath.h"
#include "tools/IndexedImage.h"
#include "tools/IsoCanvas.h"
#include "platform/PngImage.h"
#include "world/SheetLayout.h"

namespace {

// Reads the map's cell bytes into a TWorldView, finds the persons, lights the cells around them
// and hands the view to one of two painters. Both painters stack a cell's tile from the ground up,
// put a person on top, and go from the back row to the front so that nearer pictures cover farther
// ones. FirstScreen skips or darkens cells by Light, so LightArea has to run before it; World
// ignores Light. Either way main gets back one canvas to write.
constexpr int N = 100;

struct TWorldView {
  std::vector<std::uint8_t> Cells;
  std::vector<std::uint8_t> Light = std::vector<std::uint8_t>(static_cast<std::size_t>(N) * N, 0);
  // A cell is five bytes side by side, so a map row is 500 bytes. Layer 0 is the terrain kind, 1
  // the height, 2 the person number. The cell must lie inside the map.
  int Byte(int layer, int x, int y) const { return Cells[asset::Index(x * 5 + layer, y, 500)]; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < N && y < N; }
  // Packs kind * 4 + edge bits, which the painters split again with / 4 and % 4. Bit 1 means the
  // neighbour at y - 1 has another height, bit 2 the one at x + 1; a neighbour outside the map
  // sets nothing. Kind 3 with only x + 1 differing gives 14.
  int Tile(int x, int y) const {
    const int h = Byte(1, x, y);
    int t = Byte(0, x, y) * 4;
    if (Inside(x, y - 1) && Byte(1, x, y - 1) != h) t += 1;
    if (Inside(x + 1, y) && Byte(1, x + 1, y) != h) t += 2;
    return t;
  }
  void LightArea(int px, int py) {
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        const int d = (x - px) * (x - px) + (y - py) * (y - py);
        std::uint8_t& l = Light[asset::Index(x, y, N)];
        // Squared distance: offset (5, 3) gives 34, full light; (6, 2) gives 40, the dim rim; (6,
        // 3) gives 45 and is left alone. The rim replaces only 0, so it cannot dim a cell another
        // person has fully lit.
        if (d <= 34) l = 2;
        else if (d <= 44 && l == 0) l = 1;
      }
  }
};

// The game's 5-6-5 darkening: halves (or three quarters) each colour field on its own.
std::uint32_t Darken(std::uint32_t rgba, bool half) {
  const std::uint32_t r = rgba >> 27, g = (rgba >> 18) & 63u, b = (rgba >> 11) & 31u;
  const std::uint32_t w = (r << 11) | (g << 5) | b;
  // The mask clears the bit that each field's shift pushes into the field below it. A red of 31
  // becomes 15.
  std::uint32_t d = (w >> 1) & 0x7BEFu;
  // A quarter on top of the half, 15 + 7 = 22 for a red of 31, so no field carries into the next.
  if (!half) d = (d + ((w >> 2) & 0x39E7u)) & 0xFFFFu;
  const std::uint32_t R = d >> 11, G = (d >> 5) & 63u, B = d & 31u;
  // Repeating the top bits in the low ones stretches the fields back to 8 bits: 31 would give 255,
  // and 22 gives 181.
  return (((R << 3) | (R >> 2)) << 24) | (((G << 2) | (G >> 4)) << 16) | (((B << 3) | (B >> 2)) << 8) | 0xFFu;
}

// The anchor is the bottom centre of the picture. Mode 0 copies, 1 halves and any other value
// gives three quarters; palette index 0 is transparent.
void DrawShaded(TCanvas& c, const TIndexedImage& sheet, const sheet::TArea& a, int ax, int ay, int mode) {
  const int left = ax - (a.W + 1) / 2, top = ay - a.H;
  for (int y = 0; y < a.H; ++y)
    for (int x = 0; x < a.W; ++x) {
      if (sheet.At(a.X + x, a.Y + y) == 0) continue;
      const std::uint32_t rgba = sheet.Rgba(a.X + x, a.Y + y);
      c.Set(left + x, top + y, mode == 0 ? rgba : Darken(rgba, mode == 1));
    }
}

// The scene walk of the game at 640 x 480: 41 rows of 15 cells around the centre cell.
TCanvas FirstScreen(const TIndexedImage& sheet, TWorldView& w, int ox, int oy) {
  TCanvas c(640, 480, 0x000000FFu);
  // With these offsets the cell (ox, oy) lands at x 330, y 266, near the middle: row r = -2, k =
  // 6.
  const int hx = 7, hy = 20, cx = ox + 10, cy = oy + 5;
  int a = 1 - hx, b = -hy;
  struct TEntry { int X, Y, Who; };
  std::vector<TEntry> drawn;
  // One step along a row is x + 1 and y + 1, 60 pixels right. Each new row is 14 pixels lower and
  // starts one cell back in x or one on in y by turns, shifted by half a tile.
  for (int r = -hy; r <= hy; ++r) {
    int rowX = -30;
    if (r % 2 != 0) {
      rowX = 0;
      ++b;
    } else {
      --a;
    }
    const int rowY = (r + hy) * 14 + 14;
    for (int k = 0, u = a, v = b, sx = rowX; k < 15; ++k, ++u, ++v, sx += 60) {
      const int x = cx + u, y = cy + v;
      if (!w.Inside(x, y)) continue;
      const int light = w.Light[asset::Index(x, y, N)];
      if (light == 0) continue;  // nothing is explored yet at the start
      const int tile = w.Tile(x, y), h = w.Byte(1, x, y);
      const bool water = tile / 4 == sheet::WaterKind;
      const int mode = light == 2 || water ? 0 : 2;
      // Height h draws h + 1 tiles, and water sits one step lower than land.
      for (int s = 0; s <= h; ++s)
        DrawShaded(c, sheet, sheet::Tile(tile / 4, tile % 4), sx, rowY - iso::StepHeight * s + (water ? iso::StepHeight : 0), mode);
      const int who = w.Byte(2, x, y);
      if (who >= 1 && who <= 3) {
        const int py = rowY - iso::StepHeight * h - sheet::PersonLift;
        if (who == 1) c.DrawAnchored(sheet, sheet::SelectionEllipse, sx + 1, py - 2);
        c.DrawAnchored(sheet, sheet::Person(who - 1, 1), sx, py);
        drawn.push_back({sx, py, who});
      }
    }
  }
  // Persons show faintly through anything drawn over them: one pixel in three.
  for (const TEntry& e : drawn) {
    const sheet::TArea a2 = sheet::Person(e.Who - 1, 1);
    const int left = e.X - (a2.W + 1) / 2, top = e.Y - a2.H;
    for (int y = 0; y < a2.H; ++y)
      for (int x = 0; x < a2.W; ++x)
        if (sheet.At(a2.X + x, a2.Y + y) != 0 && ((left + x) + 2 * (top + y)) % 3 == 0)
          c.Set(left + x, top + y, sheet.Rgba(a2.X + x, a2.Y + y));
  }
  return c;
}

// Every cell lit, painted from the back row to the front, then shrunk by four.
TCanvas World(const TIndexedImage& sheet, const TWorldView& w) {
  TCanvas c(6060, 2960, 0x000000FFu);
  // row is y - x, which alone decides ay, so the smallest value is farthest back.
  for (int row = -(N - 1); row <= N - 1; ++row)
    for (int x = 0; x < N; ++x) {
      const int y = row + x;
      if (!w.Inside(x, y)) continue;
      const int ax = 30 + 30 * (x + y), ay = 1540 + 14 * (y - x);
      const int tile = w.Tile(x, y), h = w.Byte(1, x, y);
      const bool water = tile / 4 == sheet::WaterKind;
      for (int s = 0; s <= h; ++s) c.DrawAnchored(sheet, sheet::Tile(tile / 4, tile % 4), ax, ay - iso::StepHeight * s + (water ? iso::StepHeight : 0));
      const int who = w.Byte(2, x, y);
      if (who >= 1 && who <= 3) c.DrawAnchored(sheet, sheet::Person(who - 1, 1), ax, ay - iso::StepHeight * h - sheet::PersonLift);
    }
  TCanvas small(c.W / 4, c.H / 4, 0);
  for (int y = 0; y < small.H; ++y)
    for (int x = 0; x < small.W; ++x) {
      // Each small pixel is the average of 16 large ones, channel by channel; alpha is set to
      // opaque.
      std::uint32_t sum[3] = {0, 0, 0};
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
          const std::uint32_t p = c.Px[asset::Index(x * 4 + i, y * 4 + j, c.W)];
          for (int k = 0; k < 3; ++k) sum[k] += (p >> (24 - 8 * k)) & 0xFFu;
        }
      small.Set(x, y, ((sum[0] / 16) << 24) | ((sum[1] / 16) << 16) | ((sum[2] / 16) << 8) | 0xFFu);
    }
  return small;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: preview_map <Vuro1.bmp> <Map.Dat> <out.png> [first|world]\n");
    return 2;
  }
  TIndexedImage sheet;
  if (!ReadBmp8(argv[1], sheet)) {
    std::fprintf(stderr, "preview_map: cannot read %s\n", argv[1]);
    return 1;
  }
  std::ifstream in(argv[2], std::ios::binary);
  TWorldView w{std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
  // 100 x 100 cells of five bytes. A file that cannot be opened reads as empty and ends here too.
  if (w.Cells.size() < 50000) {
    std::fprintf(stderr, "preview_map: %s is too short\n", argv[2]);
    return 1;
  }
  w.Cells.resize(50000);
  // Slot 0 is unused. A person not found on the map keeps (50, 50), and if a number occurs twice
  // the last cell in reading order wins.
  int px[4] = {50, 50, 50, 50}, py[4] = {50, 50, 50, 50};
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      const int who = w.Byte(2, x, y);
      if (who >= 1 && who <= 3) {
        px[who] = x;
        py[who] = y;
      }
    }
  for (int n = 1; n <= 3; ++n) w.LightArea(px[n], py[n]);
  const bool world = argc == 5 && std::string(argv[4]) == "world";
  const TCanvas c = world ? World(sheet, w) : FirstScreen(sheet, w, px[1], py[1]);
  if (!WritePng(argv[3], c.W, c.H, c.Px)) {
    std::fprintf(stderr, "preview_map: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
