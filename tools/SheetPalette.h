#pragma once
// The sheet's 256 colours: entry 0 black (transparent), then one ramp per material, each
// running from a cool shadow to a warm highlight. No other entry comes near black, so every
// colour stays non-zero in 5-6-5 and 5-5-5 and still reads when the game halves it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include "tools/AssetMath.h"
#include "tools/IndexedImage.h"

struct TRamp {
  int Base = 0;
  int Count = 1;
  // Shade 0 is the darkest; out-of-range shades are clamped.
  std::uint8_t operator()(int shade) const { return static_cast<std::uint8_t>(Base + std::clamp(shade, 0, Count - 1)); }
};

class TSheetPalette {
public:
  std::array<TRgb, 256> Colours{};

  std::uint8_t Outline = 0;
  std::array<TRamp, 6> Top;   // top faces, by terrain kind
  std::array<TRamp, 6> Side;  // side faces, by terrain kind
  TRamp Foam, Moss;
  std::array<TRamp, 4> Flowers;  // white, yellow, rose, violet
  TRamp Skin, Hair, Tunic, Cape, Leather, Trousers, Boots, Gold, Steel;
  std::uint8_t EyeWhite = 0;
  TRamp Green, Red, Yellow, Pointer;

  TSheetPalette() {
    Outline = Single({24, 20, 28});
    // Kind 0 rock, 1 sand, 2 flowered meadow, 3 grass, 4 water, 5 snow.
    Top[0] = Ramp(8, {{44, 46, 70}, {92, 94, 112}, {150, 146, 146}, {206, 198, 178}});
    Top[1] = Ramp(8, {{116, 84, 84}, {184, 148, 106}, {226, 200, 138}, {252, 238, 188}});
    Top[2] = Ramp(8, {{30, 72, 58}, {78, 132, 58}, {142, 178, 66}, {214, 226, 118}});
    Top[3] = Ramp(8, {{26, 58, 60}, {50, 100, 60}, {92, 140, 62}, {166, 188, 96}});
    Top[4] = Ramp(8, {{18, 30, 82}, {30, 70, 138}, {56, 124, 182}, {132, 204, 226}});
    Top[5] = Ramp(8, {{96, 106, 162}, {160, 178, 214}, {214, 226, 240}, {255, 253, 244}});
    Side[0] = Ramp(8, {{32, 32, 52}, {62, 62, 84}, {104, 102, 116}, {156, 150, 148}});
    Side[1] = Ramp(8, {{82, 52, 58}, {136, 94, 74}, {186, 138, 94}, {226, 188, 132}});
    Side[2] = Ramp(8, {{40, 26, 40}, {84, 52, 46}, {130, 86, 58}, {176, 128, 82}});
    Side[3] = Side[2];
    Side[4] = Ramp(8, {{16, 22, 66}, {22, 46, 108}, {36, 82, 150}, {70, 132, 190}});
    Side[5] = Ramp(8, {{54, 56, 90}, {92, 100, 136}, {140, 152, 184}, {196, 208, 232}});
    Foam = Ramp(3, {{150, 214, 230}, {200, 238, 240}, {246, 252, 246}});
    Moss = Ramp(4, {{28, 60, 48}, {58, 96, 54}, {96, 134, 64}, {140, 168, 80}});
    Flowers[0] = Ramp(2, {{178, 184, 204}, {250, 248, 236}});
    Flowers[1] = Ramp(2, {{206, 142, 40}, {255, 222, 80}});
    Flowers[2] = Ramp(2, {{164, 56, 92}, {240, 116, 140}});
    Flowers[3] = Ramp(2, {{96, 70, 164}, {170, 138, 230}});
    Skin = Ramp(5, {{112, 60, 62}, {176, 104, 86}, {226, 156, 120}, {250, 206, 166}});
    Hair = Ramp(5, {{52, 28, 36}, {96, 52, 40}, {144, 86, 48}, {196, 136, 70}});
    Tunic = Ramp(6, {{26, 44, 86}, {40, 78, 134}, {70, 124, 180}, {132, 182, 218}});
    Cape = Ramp(6, {{70, 22, 44}, {126, 34, 50}, {184, 58, 56}, {232, 112, 80}});
    Leather = Ramp(5, {{58, 34, 34}, {100, 62, 42}, {146, 100, 60}, {192, 146, 88}});
    Trousers = Ramp(4, {{46, 42, 60}, {76, 70, 84}, {116, 104, 104}, {150, 138, 126}});
    Boots = Ramp(4, {{44, 28, 34}, {82, 50, 42}, {124, 82, 56}, {164, 118, 78}});
    Gold = Ramp(3, {{150, 104, 40}, {222, 178, 68}, {255, 238, 150}});
    Steel = Ramp(3, {{90, 96, 120}, {162, 170, 186}, {230, 234, 240}});
    EyeWhite = Single({236, 232, 222});
    Green = Ramp(3, {{22, 92, 46}, {84, 214, 72}, {182, 255, 130}});
    Red = Ramp(3, {{120, 22, 34}, {234, 54, 50}, {255, 150, 126}});
    Yellow = Ramp(3, {{150, 112, 22}, {252, 214, 56}, {255, 250, 176}});
    Pointer = Ramp(4, {{150, 156, 180}, {208, 214, 228}, {255, 255, 255}, {255, 244, 190}});
    // The unused rest: a soft grey ramp, so no entry but 0 is black.
    const int rest = 256 - Next;
    if (rest > 0) Ramp(rest, {{60, 58, 66}, {200, 196, 190}});
    for (int i = 1; i < 256; ++i) {
      const TRgb& c = Colours[static_cast<std::size_t>(i)];
      if (std::max({c.R, c.G, c.B}) < 16) throw std::logic_error("palette entry too dark");
    }
  }

private:
  int Next = 1;

  std::uint8_t Single(TRgb colour) {
    if (Next > 255) throw std::logic_error("palette full");
    Colours[static_cast<std::size_t>(Next)] = colour;
    return static_cast<std::uint8_t>(Next++);
  }

  // Piecewise linear through the key colours, evenly spaced.
  TRamp Ramp(int count, std::initializer_list<TRgb> keys) {
    const std::vector<TRgb> k(keys);
    TRamp ramp{Next, count};
    for (int i = 0; i < count; ++i) {
      const double t = count == 1 ? 0.0 : static_cast<double>(i) / (count - 1) * static_cast<double>(k.size() - 1);
      const auto at = std::min(static_cast<std::size_t>(t), k.size() - 2);
      const double f = t - static_cast<double>(at);
      auto mix = [&](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(asset::RoundToInt(asset::Lerp(a, b, f)));
      };
      Single({mix(k[at].R, k[at + 1].R), mix(k[at].G, k[at + 1].G), mix(k[at].B, k[at + 1].B)});
    }
    return ramp;
  }
};
