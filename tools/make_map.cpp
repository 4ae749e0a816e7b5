// Writes the world map: make_map <out Map.Dat>
// 100 x 100 cells of five bytes (terrain, height, occupant, explored, light), row by row.
// The world: a village green in the middle where the three persons start, a river from the
// foot of the mountains down to a lake with a sandy beach, a snowy range of two peaks of
// height 9 with a mountain tarn under each (where all six kinds meet), a mesa with cliffs,
// rolling hills, boulder fields and flower meadows.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "tools/AssetMath.h"

namespace {

constexpr int N = 100;
enum : std::uint8_t { Rock = 0, Sand = 1, Meadow = 2, Grass = 3, Water = 4, Snow = 5 };

struct TPoint2 {
  double X, Y;
};

struct TWorld {
  std::array<std::uint8_t, std::size_t{N} * N> Kind{};
  std::array<int, std::size_t{N} * N> Height{};
  std::array<std::uint8_t, std::size_t{N} * N> Person{};
  std::uint8_t& K(int x, int y) { return Kind[asset::Index(x, y, N)]; }
  int& H(int x, int y) { return Height[asset::Index(x, y, N)]; }
};

double Distance(double x, double y, TPoint2 p) { return std::sqrt((x - p.X) * (x - p.X) + (y - p.Y) * (y - p.Y)); }

// Smooth value noise in 0..1 with features about `scale` cells across.
double Noise(double x, double y, double scale, std::uint32_t seed) {
  const double gx = x / scale, gy = y / scale;
  const int ix = static_cast<int>(std::floor(gx)), iy = static_cast<int>(std::floor(gy));
  const double fx = asset::SmoothStep(0, 1, gx - ix), fy = asset::SmoothStep(0, 1, gy - iy);
  auto at = [&](int a, int b) { return asset::Hash01(static_cast<std::uint32_t>(a + 1000), static_cast<std::uint32_t>(b + 1000), seed); };
  return asset::Lerp(asset::Lerp(at(ix, iy), at(ix + 1, iy), fx), asset::Lerp(at(ix, iy + 1), at(ix + 1, iy + 1), fx), fy);
}

// Distance from a point to a polyline.
double DistanceToPath(double x, double y, const std::vector<TPoint2>& path) {
  double best = 1e9;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const TPoint2 a = path[i], b = path[i + 1];
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    const double t = std::clamp(((x - a.X) * dx + (y - a.Y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    best = std::min(best, Distance(x, y, {a.X + t * dx, a.Y + t * dy}));
  }
  return best;
}

// Lowers cells until no two neighbours differ by more than one step, so every slope can be walked.
void LimitSlopes(TWorld& w) {
  for (bool changed = true; changed;) {
    changed = false;
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        int limit = w.H(x, y);
        if (x > 0) limit = std::min(limit, w.H(x - 1, y) + 1);
        if (x + 1 < N) limit = std::min(limit, w.H(x + 1, y) + 1);
        if (y > 0) limit = std::min(limit, w.H(x, y - 1) + 1);
        if (y + 1 < N) limit = std::min(limit, w.H(x, y + 1) + 1);
        if (limit < w.H(x, y)) {
          w.H(x, y) = limit;
          changed = true;
        }
      }
  }
}

constexpr TPoint2 PeakA{82, 16}, PeakB{90, 33};
constexpr TPoint2 TarnA{77.5, 20.5}, TarnB{86.5, 38.5};
constexpr TPoint2 Mesa{20, 26};
constexpr TPoint2 Lake{26, 76};
constexpr TPoint2 Pond{85, 57};

void RaiseLand(TWorld& w) {
  const std::array<std::array<double, 4>, 5> hills{{
      {72, 70, 3.6, 5.5},  // x, y, height, radius
      {83, 81, 4.8, 6.5},
      {63, 86, 2.6, 4.5},
      {45.5, 46.5, 2.4, 2.6},  // the hillock beside the green
      {12, 58, 3.4, 5.0},
  }};
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      double h = 0;
      // The range: two peaks on a ridge, steep enough to need the slope limit.
      const double ridge = 10.4 - 0.62 * std::min(Distance(x, y, PeakA), Distance(x, y, PeakB)) +
                           1.2 * (Noise(x, y, 7, 5) - 0.5);
      h = std::max(h, ridge);
      for (const auto& hill : hills) {
        const double d = Distance(x, y, {hill[0], hill[1]}) / hill[3];
        h = std::max(h, hill[2] * (1.0 - d * d) + 0.6 * (Noise(x, y, 4, 9) - 0.5));
      }
      // Highlands along the two far edges frame the horizon.
      const double edge = std::max(5.8 * (1.0 - y / 13.0), 4.6 * (x - 87) / 12.0) + 1.6 * (Noise(x, y, 5, 13) - 0.5);
      h = std::max(h, edge);
      // Gentle swells over the lowland, kept off the green and the lake.
      const double swell = Noise(x, y, 9, 3);
      if (swell > 0.72 && Distance(x, y, {50, 50}) > 9 && Distance(x, y, Lake) > 17) h = std::max(h, (swell - 0.72) * 9);
      w.H(x, y) = std::clamp(static_cast<int>(std::floor(h)), 0, 9);
    }
  LimitSlopes(w);
}

// Cliffs, made after the slopes are limited: a mesa with a flat top of 5, sheer towards the
// viewer with a stair at its back, and a shoulder of the range breaking off above the river.
void CutCliffs(TWorld& w) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      const double d = Distance(x, y, Mesa);
      if (d <= 5.2) w.H(x, y) = 5;
      else if (x > Mesa.X && std::fabs(y - Mesa.Y) <= 1.5 && x - Mesa.X <= 10)
        w.H(x, y) = std::max(w.H(x, y), 5 - static_cast<int>(x - Mesa.X - 5));
    }
  for (int y = 24; y <= 28; ++y)
    for (int x = 73; x <= 81; ++x) w.H(x, y) = std::min(w.H(x, y), 3);
}

void Wet(TWorld& w, const std::vector<TPoint2>& river) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      const double lake = Distance(x, y, Lake) / (10.5 + 3.0 * (Noise(x, y, 5, 21) - 0.5));
      const double stream = DistanceToPath(x, y, river);
      const double pond = Distance(x, y, Pond) / 3.3;
      const bool water = lake < 1.0 || stream < 1.05 || pond < 1.0;
      const bool shore = lake < 1.0 + 2.2 / 10.5 || pond < 1.45 || (stream < 2.0 && Noise(x, y, 3, 33) > 0.55);
      if (water) {
        w.K(x, y) = Water;
        w.H(x, y) = 0;
      } else if (shore && w.H(x, y) <= 1) {
        w.K(x, y) = Sand;
        w.H(x, y) = 0;
      }
    }
  // A sandy ford across the river below the green.
  for (int y = 50; y <= 51; ++y)
    for (int x = 53; x <= 58; ++x)
      if (w.K(x, y) == Water) w.K(x, y) = Sand;
  LimitSlopes(w);
}

// Ground by height and place: snow on the tops, rock on the steep and high, flowers in patches.
void Cover(TWorld& w) {
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      std::uint8_t& k = w.K(x, y);
      if (k == Water || k == Sand) continue;
      const int h = w.H(x, y);
      int steep = 0;
      const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
      for (int i = 0; i < 4; ++i) {
        const int nx = x + dx[i], ny = y + dy[i];
        if (nx >= 0 && ny >= 0 && nx < N && ny < N) steep = std::max(steep, std::abs(w.H(nx, ny) - h));
      }
      const double flowers = Noise(x, y, 5, 41), stones = Noise(x, y, 3, 57), rough = Noise(x, y, 14, 61);
      if (h >= 8) k = Snow;
      else if (h >= 6 || steep >= 2 || (stones > 0.62 && rough > 0.66) || (h >= 2 && stones > 0.75)) k = Rock;
      else if (flowers > 0.72 || (h >= 3 && flowers > 0.55)) k = Meadow;
      else k = Grass;
    }
}

// A pool below a peak, ringed by snow, rock, grass, flowers and a little beach; the 3 x 3
// cells round the pool's top-right corner hold all six kinds.
void Tarn(TWorld& w, TPoint2 centre) {
  static constexpr const char* pattern[] = {
      "SSSRR",
      "SSRGM",
      "RWWMG",
      "RWWDG",
      "GMDDG",
  };
  const int left = static_cast<int>(centre.X) - 2, top = static_cast<int>(centre.Y) - 2;
  int floor = 9;
  for (int y = top; y < top + 5; ++y)
    for (int x = left; x < left + 5; ++x) floor = std::min(floor, w.H(x, y));
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) {
      const char c = pattern[j][i];
      const int x = left + i, y = top + j;
      w.K(x, y) = c == 'S' ? Snow : c == 'R' ? Rock : c == 'G' ? Grass : c == 'M' ? Meadow : c == 'D' ? Sand : Water;
      w.H(x, y) = floor + ((c == 'S' || c == 'R') ? 1 : 0);
    }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_map <Map.Dat>\n");
    return 2;
  }
  TWorld w;
  w.Kind.fill(Grass);
  RaiseLand(w);
  const std::vector<TPoint2> river{{70, 35}, {64, 39}, {59, 43}, {56.5, 47}, {55.5, 53}, {51, 58}, {44, 62}, {37, 66}, {30, 72}};
  Wet(w, river);
  CutCliffs(w);
  Cover(w);
  Tarn(w, TarnA);
  Tarn(w, TarnB);
  // The village green: flat grass and a flower patch round the three start cells.
  for (int y = 46; y <= 54; ++y)
    for (int x = 46; x <= 53; ++x)
      if (w.K(x, y) != Water && w.K(x, y) != Sand && Distance(x, y, {49.5, 50.5}) < 4.2) {
        w.H(x, y) = 0;
        w.K(x, y) = (Distance(x, y, {47.5, 49}) < 1.6) ? Meadow : Grass;
      }
  w.Person[50 * N + 50] = 1;
  w.Person[49 * N + 52] = 2;
  w.Person[52 * N + 48] = 3;

  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(N * N * 5), 0);
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      const std::size_t at = asset::Index(x * 5, y, 500);
      bytes[at] = w.K(x, y);
      bytes[at + 1] = static_cast<std::uint8_t>(w.H(x, y));
      bytes[at + 2] = w.Person[asset::Index(x, y, N)];
    }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "make_map: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
