#pragma once
// Paints the 24 terrain tiles: kind 0 rock, 1 sand, 2 flowered meadow, 3 grass, 4 water,
// 5 snow; edge bit 1 puts a rim on the top-left edge of the face, bit 2 on the top-right.
// Light comes from the upper left: top face brightest, left side mid, right side darkest.
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "tools/AssetMath.h"
#include "tools/IndexedImage.h"
#include "world/SheetLayout.h"
#include "tools/SheetPalette.h"
#include "tools/TileShape.h"

namespace terrain {

struct TTile {
  std::array<std::uint8_t, std::size_t{60} * 45> P{};
  std::uint8_t At(int x, int y) const { return P[asset::Index(x, y, 60)]; }
  void Set(int x, int y, std::uint8_t c) {
    if (x >= 0 && y >= 0 && x < 60 && y < 45) P[asset::Index(x, y, 60)] = c;
  }
};

// A small picture in characters; '.' leaves the ground as it is, other characters name shades.
struct TStamp {
  std::array<std::string_view, 5> Rows;
  int OriginX, OriginY;  // the stamp's foot
};

constexpr TStamp Tuft{{".l.l.", ".m.m.", "d.md.", "", ""}, 2, 2};
constexpr TStamp TuftSmall{{"l.l", "md.", "", "", ""}, 1, 1};
constexpr TStamp Pebble{{".lm", "lmd", ".dd", "", ""}, 1, 2};
constexpr TStamp PebbleSmall{{"lm", "md", "", "", ""}, 0, 1};
constexpr TStamp Flower{{"ll", "ld", "s.", "", ""}, 0, 2};
constexpr TStamp FlowerSmall{{"l", "s", "", "", ""}, 0, 1};
constexpr TStamp Wave{{".llll.", "d....d", "", "", ""}, 2, 0};
constexpr TStamp WaveSmall{{"lll", "", "", "", ""}, 1, 0};
constexpr TStamp Glint{{"ll", "", "", "", ""}, 0, 0};

class TTerrainArt {
public:
  explicit TTerrainArt(const TSheetPalette& palette) : Pal(palette) {}

  void Paint(TIndexedImage& sheet) const {
    for (int kind = 0; kind < sheet::Kinds; ++kind) {
      TTile base;
      PaintFace(kind, base);
      PaintSides(kind, base);
      for (int bits = 0; bits < sheet::EdgeVariants; ++bits) {
        TTile tile = base;
        PaintRims(kind, bits, tile);
        const sheet::TArea area = sheet::Tile(kind, bits);
        for (int y = 0; y < 45; ++y)
          for (int x = 0; x < 60; ++x) sheet.Set(area.X + x, area.Y + y, tile.At(x, y));
      }
    }
  }

private:
  const TSheetPalette& Pal;
  tile::TDither Dither;

  static std::uint32_t Seed(int kind, int salt) { return asset::Hash(static_cast<std::uint32_t>(kind), static_cast<std::uint32_t>(salt), 0xA11CEu); }

  // Ramp level of a continuous value, dithered by the face threshold.
  std::uint8_t FaceShade(const TRamp& ramp, double v, int x, int y) const {
    return ramp(static_cast<int>(std::floor(v + Dither.AtFace(x, y))));
  }

  // A smooth field from a few low waves of the cell period.
  struct TWave {
    int M, N;
    double Amplitude;
  };
  static double Field(int kind, int x, int y, std::initializer_list<TWave> waves) {
    double sum = 0.0;
    int i = 0;
    for (const TWave& w : waves) {
      const double phase = 2.0 * asset::Pi * asset::Hash01(Seed(kind, 100 + i++));
      sum += w.Amplitude * tile::FaceWave(x, y, w.M, w.N, phase);
    }
    return sum;
  }

  // Feature spots spread over the face, at least minDistance apart round the period.
  static std::vector<std::pair<int, int>> Spots(int kind, int salt, int count, double minDistance) {
    std::vector<std::pair<int, int>> spots;
    asset::TLcg rng(Seed(kind, salt));
    for (int attempt = 0; attempt < 4000 && static_cast<int>(spots.size()) < count; ++attempt) {
      int x = static_cast<int>(rng.Uniform() * 60), y = tile::FaceTop + static_cast<int>(rng.Uniform() * 28);
      if (!tile::WrapIntoFace(x, y)) continue;
      bool free = true;
      for (auto [sx, sy] : spots) free = free && tile::FaceDistance2(x, y, sx, sy) >= minDistance * minDistance;
      if (free) spots.emplace_back(x, y);
    }
    return spots;
  }

  static void Stamp(TTile& tile, const TStamp& stamp, int x, int y, const std::function<std::uint8_t(char)>& colour) {
    for (int r = 0; r < static_cast<int>(stamp.Rows.size()); ++r)
      for (int c = 0; c < static_cast<int>(stamp.Rows[static_cast<std::size_t>(r)].size()); ++c) {
        const char code = stamp.Rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
        if (code == '.') continue;
        int px = x + c - stamp.OriginX, py = y + r - stamp.OriginY;
        if (tile::WrapIntoFace(px, py)) tile.Set(px, py, colour(code));
      }
  }

  void PaintFace(int kind, TTile& t) const {
    const TRamp& top = Pal.Top[static_cast<std::size_t>(kind)];
    auto fill = [&](const std::function<double(int, int)>& value) {
      for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 60; ++x)
          if (tile::InFace(x, y)) t.Set(x, y, FaceShade(top, value(x, y), x, y));
    };
    auto shades = [](const TRamp& ramp, int dark, int mid, int light) {
      return [=](char code) { return ramp(code == 'd' ? dark : code == 'm' ? mid : light); };
    };
    switch (kind) {
      case 0: PaintRock(t); break;
      case 1: {
        fill([&](int x, int y) {
          const double ripple = tile::FaceWave(x, y, 3, 5, 0.7) + 0.5 * tile::FaceWave(x, y, 6, 10, 2.1);
          return 4.45 + 0.35 * ripple + Field(kind, x, y, {{1, 1, 0.25}, {2, 0, 0.2}, {1, -3, 0.15}});
        });
        int i = 0;
        for (auto [x, y] : Spots(kind, 1, 3, 16)) {
          if (i++ == 2) Stamp(t, FlowerSmall, x, y, [&](char c) { return c == 's' ? top(3) : Pal.Flowers[0](1); });
          else Stamp(t, PebbleSmall, x, y, shades(top, 2, 3, 6));
        }
        break;
      }
      case 2: {
        fill([&](int x, int y) {
          return 4.0 + Field(kind, x, y, {{1, 1, 0.4}, {1, -1, 0.35}, {2, 0, 0.3}, {0, 2, 0.25}, {3, 1, 0.2}});
        });
        for (auto [x, y] : Spots(kind, 2, 4, 12)) Stamp(t, TuftSmall, x, y, shades(top, 1, 2, 6));
        int i = 0;
        for (auto [x, y] : Spots(kind, 3, 15, 7)) {
          const double pick = asset::Hash01(Seed(kind, 200 + i++));
          const TRamp& petal = Pal.Flowers[pick < 0.36 ? 0 : pick < 0.72 ? 1 : pick < 0.86 ? 2 : 3];
          Stamp(t, i % 3 == 0 ? FlowerSmall : Flower, x, y,
                [&](char c) { return c == 's' ? top(1) : c == 'd' ? petal(0) : petal(1); });
        }
        break;
      }
      case 3: {
        fill([&](int x, int y) {
          return 3.5 + Field(kind, x, y, {{1, 1, 0.14}, {1, -1, 0.14}, {2, 0, 0.12}, {0, 2, 0.1}, {3, -1, 0.1}});
        });
        int i = 0;
        for (auto [x, y] : Spots(kind, 4, 5, 13)) Stamp(t, i++ % 3 == 0 ? Tuft : TuftSmall, x, y, shades(top, 2, 2, 5));
        break;
      }
      case 4: {
        fill([&](int x, int y) {
          return 2.7 + Field(kind, x, y, {{0, 2, 0.35}, {1, 3, 0.3}, {2, 0, 0.2}, {1, -3, 0.2}});
        });
        // Ripple crests: thin runs where a slow swell peaks, broken up by a cross wave.
        for (int y = 0; y < 45; ++y)
          for (int x = 0; x < 60; ++x) {
            if (!tile::InFace(x, y)) continue;
            const double swell = tile::FaceWave(x, y, 1, 5, 0.3) + 0.45 * tile::FaceWave(x, y, 2, -4, 1.1);
            const double breakup = tile::FaceWave(x, y, 3, 1, 2.4) + 0.6 * tile::FaceWave(x, y, 5, -3, 0.2);
            if (swell > 1.05 && breakup > 0.1) t.Set(x, y, breakup > 0.9 ? Pal.Foam(0) : top(5));
            else if (swell > 0.8 && swell <= 1.05 && breakup > 0.4) t.Set(x, y, top(4));
            else if (swell < -1.15 && breakup < -0.2) t.Set(x, y, top(1));
          }
        for (auto [x, y] : Spots(kind, 5, 1, 20)) Stamp(t, Glint, x, y, [&](char) { return Pal.Foam(0); });
        break;
      }
      default: {
        fill([&](int x, int y) {
          return 5.0 + Field(kind, x, y, {{1, 1, 0.55}, {2, 0, 0.4}, {1, -3, 0.3}, {0, 2, 0.25}});
        });
        for (auto [x, y] : Spots(kind, 6, 6, 10)) t.Set(x, y, Pal.Foam(2));
        for (auto [x, y] : Spots(kind, 7, 4, 12)) Stamp(t, WaveSmall, x, y, [&](char) { return top(3); });
        break;
      }
    }
  }

  // Offset from a point of the ground to another, the short way round the cell period.
  static std::pair<double, double> Offset(double x, double y, double cx, double cy) {
    double bx = 1e9, by = 1e9;
    for (int b = -2; b <= 2; ++b)
      for (int a = -2; a <= 2; ++a) {
        const double dx = x - cx + 60 * a + 30 * b, dy = y - cy + 14 * b;
        if (dx * dx + 4 * dy * dy < bx * bx + 4 * by * by) {
          bx = dx;
          by = dy;
        }
      }
    return {bx, by};
  }

  // Rock: grey gravel strewn with boulders, each lit on its upper left and casting a short
  // shadow to the lower right.
  void PaintRock(TTile& t) const {
    const TRamp& top = Pal.Top[0];
    const auto spots = Spots(0, 9, 4, 12);
    const double sizes[] = {7.5, 5.0, 4.0, 3.0};
    for (int y = 0; y < 45; ++y)
      for (int x = 0; x < 60; ++x) {
        if (!tile::InFace(x, y)) continue;
        const double grain = asset::Hash01(static_cast<std::uint32_t>(x / 2), static_cast<std::uint32_t>(y), 5);
        double v = 3.1 + Field(0, x, y, {{1, 1, 0.25}, {2, 0, 0.2}, {3, -1, 0.2}});
        if (grain > 0.86) v += 1.4;
        else if (grain < 0.1) v -= 1.2;
        for (std::size_t i = 0; i < spots.size(); ++i) {
          const double rx = sizes[i], ry = rx * 0.62;
          const auto [dx, dy] = Offset(x + 0.5, y + 0.5, spots[i].first, spots[i].second);
          const double ax = std::fabs(dx / rx), ay = std::fabs(dy / ry);
          const double n = std::max(ax + ay * 0.55, ay + ax * 0.4);  // a blunt, many-sided stone
          const auto [sx, sy] = Offset(x + 0.5 - 2.0, y + 0.5 - 1.0, spots[i].first, spots[i].second);
          const double shadow = (sx / rx) * (sx / rx) + (sy / ry) * (sy / ry);
          if (n <= 1.0) {
            // Flat facets: the top catches the light, the left is mid, the lower right dark.
            const double lit = -(0.55 * dx / rx + 0.83 * dy / ry);
            const int level = lit > 0.3 ? 6 : lit > -0.2 ? 4 : 2;
            t.Set(x, y, top(n > 0.82 && lit < -0.2 ? 1 : level));
            v = -100;
            break;
          }
          if (shadow <= 1.0) v = std::min(v, 1.6);
        }
        if (v > -100) t.Set(x, y, FaceShade(top, v, x, y));
      }
    for (auto [x, y] : Spots(0, 10, 1, 14)) Stamp(t, TuftSmall, x, y, [&](char c) { return Pal.Moss(c == 'd' ? 0 : c == 'm' ? 1 : 2); });
  }

  // A highlighted lip with a dark line inside it along each marked back edge.
  void PaintRims(int kind, int bits, TTile& t) const {
    const TRamp& top = Pal.Top[static_cast<std::size_t>(kind)];
    const std::uint8_t lipLeft = kind == 4 ? Pal.Foam(1) : top(7);
    const std::uint8_t lipRight = kind == 4 ? Pal.Foam(0) : top(6);
    const std::uint8_t crease = top(kind == 5 ? 2 : 1);
    for (int y = tile::FaceTop; y < tile::FaceTop + tile::FaceRows / 2; ++y) {
      const int half = tile::FaceHalf(y), left = 30 - half, right = 29 + half;
      if (bits & 1) {
        t.Set(left, y, lipLeft);
        t.Set(left + 1, y, lipLeft);
        t.Set(left + 2, y, crease);
        t.Set(left + 3, y, crease);
      }
      if (bits & 2) {
        t.Set(right, y, lipRight);
        t.Set(right - 1, y, lipRight);
        t.Set(right - 2, y, crease);
        t.Set(right - 3, y, crease);
      }
    }
  }

  // Change of a side's brightness with the row r of the 13-row period and the column u.
  double Strata(int kind, int u, int r) const {
    const double wobble = 0.5 * asset::Cosine(2.0 * asset::Pi * u / 30.0 + kind) +
                          0.3 * asset::Cosine(2.0 * asset::Pi * 2 * u / 30.0 + 2.0 * kind);
    switch (kind) {
      case 0: {  // layers of rock split by the odd crack
        if (r == 0) return -1.6;
        const double boundary = 6.5 + 1.2 * wobble;
        const bool upper = r < boundary;
        const int crack = upper ? (u + 30 - 8) % 30 : (u + 30 - 22) % 30;
        if (std::fabs(r - boundary) < 0.5) return -1.3;
        if (crack == 0) return -1.4;
        if (crack == 1) return 0.7;
        if (r == 1 || (!upper && r - boundary < 1.5)) return 0.7;  // each layer's lit top
        return upper ? 0.1 : -0.25;
      }
      case 1: {  // soft sandstone layers
        const double layer = r + 0.8 * wobble;
        if (r == 0) return -1.0;
        return layer < 4 ? 0.5 : layer < 8 ? -0.2 : layer < 10.5 ? 0.6 : -0.5;
      }
      case 4: return r == 0 ? -0.4 : 0.0;  // water: no bands
      case 5: {  // icy rock with snow ledges
        if (r == 0) return -1.4;
        if (r <= 2) return 2.4;
        return (r + wobble) < 8 ? 0.0 : -0.5;
      }
      default: {  // earth under grass: dark topsoil, brown, lighter clay
        if (r == 0) return -1.4;
        const double layer = r + 0.9 * wobble;
        return layer < 3.5 ? -0.7 : layer < 8.5 ? 0.0 : 0.55;
      }
    }
  }

  void PaintSides(int kind, TTile& t) const {
    const TRamp& side = Pal.Side[static_cast<std::size_t>(kind)];
    for (int x = 0; x < 60; ++x) {
      const bool left = x < 30;
      const int u = left ? x : x - 30;
      for (int s = 1; s <= tile::SideDepth; ++s) {
        const int y = tile::EdgeRow(x) + s;
        const int r = (s - 1) % tile::SidePeriod;
        double v = (left ? 4.2 : 2.2) + Strata(kind, u, r);
        if (kind == sheet::WaterKind) v = (left ? 3.4 : 2.0) - 0.12 * s;  // deep water, darker below
        const auto level = static_cast<int>(std::floor(v + Dither.AtSide(u, r)));
        std::uint8_t c = side(level);
        if (s == 1) c = TopLip(kind, u, left, c);
        t.Set(x, y, c);
      }
    }
  }

  // The row right under the face shows only on the top tile of a column.
  std::uint8_t TopLip(int kind, int u, bool left, std::uint8_t fallback) const {
    switch (kind) {
      case 2:
      case 3: return Pal.Top[static_cast<std::size_t>(kind)](left ? 2 : 1);
      case 5: return Pal.Top[5](left ? 6 : 4);
      case 1: return Pal.Top[1](left ? 5 : 3);
      default: return (u % 7 == 3) ? Pal.Moss(1) : fallback;
    }
  }
};

}  // namespace terrain
