#pragma once
// The shape of a terrain tile (60 x 45): a top-face diamond on rows 3..30 whose copies, moved
// by the cell steps (30, +-14) and (60, 0), cover the ground without gaps or overlaps, and two
// side faces 14 rows deep below its lower edges. Textures are defined on that period, so they
// run on unbroken from one cell into the next.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "tools/AssetMath.h"
#include "world/SheetLayout.h"

namespace tile {

constexpr int FaceTop = 3;
constexpr int FaceRows = iso::CellH;
constexpr int SideDepth = 14;
constexpr int SidePeriod = iso::StepHeight;  // stacked tiles are this many rows apart

// Half width of face row y (tile row); 0 outside the face.
constexpr int FaceHalf(int y) {
  const int r = y - FaceTop;
  if (r < 0 || r >= FaceRows) return 0;
  return r < FaceRows / 2 ? 2 * (r + 1) : 2 * (FaceRows - r);
}

constexpr bool InFace(int x, int y) {
  const int half = FaceHalf(y);
  return half > 0 && x >= 30 - half && x < 30 + half;
}

// Last face row above column x (the lower edge); columns 0, 1, 58, 59 hold no face pixel
// and start their side one row under the left and right tips.
constexpr int EdgeRow(int x) {
  const int c = x < 30 ? x : 59 - x;
  return FaceTop + (c < 2 ? 13 : (c + 26) / 2);
}

// Moves a point by whole cell steps into the face; false if none does (never for sane input).
inline bool WrapIntoFace(int& x, int& y) {
  for (int b = -4; b <= 4; ++b)
    for (int a = -4; a <= 4; ++a) {
      const int tx = x + 60 * a + 30 * b, ty = y + 14 * b;
      if (InFace(tx, ty)) {
        x = tx;
        y = ty;
        return true;
      }
    }
  return false;
}

// Squared distance between two points of the ground, the shortest way round the cell period.
inline double FaceDistance2(double ax, double ay, double bx, double by) {
  double best = 1e18;
  for (int b = -2; b <= 2; ++b)
    for (int a = -2; a <= 2; ++a) {
      const double dx = ax - bx + 60 * a + 30 * b, dy = ay - by + 14 * b;
      best = std::min(best, dx * dx + dy * dy * 2.0);
    }
  return best;
}

// A smooth wave that repeats exactly with the cell period: m whole waves per 60 columns and
// n half waves per 14 rows, m and n of the same parity.
inline double FaceWave(int x, int y, int m, int n, double phase) {
  return asset::Cosine(2.0 * asset::Pi * (m * x / 60.0 + n * y / 28.0) + phase);
}

// Ordered noise: the 2 x 1 clusters of a domain ranked by farthest-point sampling, so that
// every threshold level is spread evenly. Gives a threshold in [0, 1) per cluster.
template <typename Distance2>
std::vector<double> SpreadRanks(const std::vector<std::pair<double, double>>& points, Distance2 distance2,
                                std::uint32_t seed) {
  const std::size_t n = points.size();
  std::vector<double> nearest(n, 1e18), rank(n, -1.0);
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t pick = n;
    double far = -1.0;
    std::uint32_t tie = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (rank[i] >= 0) continue;
      const std::uint32_t h = asset::Hash(seed, static_cast<std::uint32_t>(i));
      if (nearest[i] > far + 1e-9 || (nearest[i] > far - 1e-9 && h < tie)) {
        pick = i;
        far = nearest[i];
        tie = h;
      }
    }
    rank[pick] = (static_cast<double>(k) + 0.5) / static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) {
      const double d = distance2(points[pick].first, points[pick].second, points[i].first, points[i].second);
      nearest[i] = std::min(nearest[i], d);
    }
  }
  return rank;
}

// Thresholds for the face (by tile pixel) and the sides (by column along the side and row
// within the 13-row period).
class TDither {
public:
  TDither() : Face(std::size_t{60} * 45, 0.0), Side(std::size_t{30} * SidePeriod, 0.0) {
    std::vector<std::pair<double, double>> points;
    std::vector<std::pair<int, int>> cells;
    for (int y = 0; y < 45; ++y)
      for (int x = 0; x < 60; x += 2)
        if (InFace(x, y)) {
          points.emplace_back(x + 1.0, y);
          cells.emplace_back(x, y);
        }
    auto face = SpreadRanks(points, FaceDistance2, 11);
    for (std::size_t i = 0; i < cells.size(); ++i)
      for (int dx = 0; dx < 2; ++dx) Face[asset::Index(cells[i].first + dx, cells[i].second, 60)] = face[i];
    points.clear();
    for (int r = 0; r < SidePeriod; ++r)
      for (int u = 0; u < 30; u += 2) points.emplace_back(u + 1.0, r);
    auto side = SpreadRanks(
        points,
        [](double ax, double ay, double bx, double by) {
          double dx = std::fabs(ax - bx), dy = std::fabs(ay - by);
          dx = std::min(dx, 30.0 - dx);
          dy = std::min(dy, static_cast<double>(SidePeriod) - dy);
          return dx * dx + dy * dy * 2.0;
        },
        23);
    for (std::size_t i = 0; i < points.size(); ++i) {
      const int u = static_cast<int>(points[i].first) - 1, r = static_cast<int>(points[i].second);
      for (int dx = 0; dx < 2; ++dx) Side[asset::Index(u + dx, r, 30)] = side[i];
    }
  }

  double AtFace(int x, int y) const { return Face[asset::Index(x, y, 60)]; }
  double AtSide(int u, int r) const { return Side[asset::Index(u, r, 30)]; }

private:
  std::vector<double> Face;
  std::vector<double> Side;
};

}  // namespace tile
