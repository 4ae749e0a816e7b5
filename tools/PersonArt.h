#pragma once
// The adventurer: 12 frames of 54 x 70, four facings by three walk pictures (contact left,
// passing, contact right). The figure is put together from drawn parts in material letters;
// shading is worked out afterwards from each material's runs, lit from the upper left, so the
// right-facing mirrors keep the same light. A one-pixel dark outline goes round the figure.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/AssetMath.h"
#include "tools/IndexedImage.h"
#include "world/SheetLayout.h"
#include "tools/SheetPalette.h"

namespace person {

struct TPart {
  std::vector<std::string_view> Rows;
};

// Facing the viewer, turned to the left (a down-left step).
inline const TPart HeadFront{{
    "....hhhhh...",
    "..hhhhhhhhh.",
    ".hhhhhhhhhhh",
    ".hhhhhhhhhhh",
    "hhhhHhhhhhhh",
    "hhshhhhshHhh",
    "hssshsssshhh",
    "hsssssssshHh",
    "hswesswesssh",
    "hsweswwessHh",
    ".sssssssshhh",
    ".sssmmmsshh.",
    "..ssssss....",
}};

inline const TPart HeadBack{{
    "...hhhhhh...",
    "..hhhHhhhhh.",
    ".hhhHhhhHhhh",
    ".hhHhhhHhhhh",
    "hhhHhhhHhhhh",
    "hhHhhhHhhhHh",
    "hhHhhhHhhhHh",
    "shHhhhHhhhHh",
    "sshhhHhhhHhh",
    "sshhhHhhhHhh",
    ".shhhhhhhhhh",
    "..hhhhhhhhh.",
    "...hhhhhhh..",
}};

inline const TPart TorsoFront{{
    ".....vvv......",
    "...ccsssscc...",
    "..ctcvsvgcctt.",
    ".tttttvtttlttt",
    ".ttttttttlttt.",
    ".tttttttltttt.",
    ".ttttttlttttt.",
    ".tttttlttttt..",
    "..ttttltttt...",
    "..bbbbgbbbbb..",
    "..tttGtttttt..",
    "..tttttttttt..",
    ".ttttttttttt..",
    ".tttttttttttt.",
    ".ttTtttttTttt.",
    ".TTTTTTTTTTTT.",
}};

inline const TPart TorsoBack{{
    ".....hhh......",
    "...ccccccc....",
    "..ccccccccc...",
    ".ccccccccccc..",
    ".cccccCccccc..",
    ".ccccCcccCcc..",
    ".ccccCcccCccc.",
    ".ccccCccccCcc.",
    "..cccCccccCcc.",
    "..cccCccccCcc.",
    "..cccCccccCccc",
    "..ccccCcccCccc",
    ".cccccCccccCcc",
    ".ccccccCcccCcc",
    ".ccccccCccccCc",
    ".ccccccCccccCc",
    ".ccccccCccccCc",
    "..cccccCcccCcc",
    "..ccccCccccCc.",
    "...cccCcccCc..",
    "...CCCCCCCCC..",
}};

// The cape behind the front view: seen past the shoulder and the far hip.
inline const TPart CapeFront{{
    "...ccccccccccc....",
    "...cccccccccccc...",
    "...ccccccccccccc..",
    "...cccccccccccccc.",
    "...cccccccccccccc.",
    "...cccccccccccccCc",
    "...cccccccccccccCc",
    "...ccccccccccccCcc",
    "...ccccccccccccCcc",
    "...cccccccccccCccc",
    "...cccccccccccCccc",
    "...ccccccccccCcccc",
    "...ccccccccccCcccc",
    "....cccccccccCcccc",
    "....ccccccccCccccc",
    "....ccccccccCcccc.",
    ".....cccccccCcccc.",
    "......cccccCcccc..",
    "........cccCccc...",
    "..........CCCC....",
}};

inline const TPart ArmNear{{
    ".aa",
    "aaa",
    "aaa",
    "aaa",
    "aaa",
    "aaa",
    "aaa",
    "lll",
    "sss",
    "ss.",
}};

inline const TPart ArmFar{{
    "AA.",
    "AAA",
    "AAA",
    "AAA",
    "AAA",
    "AAA",
    "AAA",
    "LLL",
    "SSS",
    ".SS",
}};

// Boots (the foot points to the left); the lifted one stands on its toe.
inline const TPart BootDown{{
    ".kkkk",
    ".kkkk",
    ".kkkk",
    ".kkkk",
    ".kkkk",
    "kkkkk",
    "KKKKK",
}};

inline const TPart BootLifted{{
    ".QQQQ",
    ".QQQQ",
    ".QQQQ",
    ".QQQQ",
    "..QQQ",
    "..KKK",
}};

struct TPose {
  int LeftDX, LeftLift;  // leg on the viewer's left; a lift above 0 raises the heel
  int RightDX, RightLift;
  int NearArmDY, FarArmDY;
  int Bob;  // body raised by this many rows
  int CapeDX;
};

// Contact with the left foot forward, passing, contact with the right foot forward.
constexpr std::array<TPose, 3> Poses{{
    {-1, 0, 1, 2, -2, 1, 0, 0},
    {0, 0, 0, 3, 0, 0, 1, 1},
    {1, 2, -1, 0, 1, -2, 0, 0},
}};

// Materials: a shading ramp and its middle shade, or a fixed colour.
struct TMaterial {
  const TRamp* Ramp;
  int Base;
  bool Shaded;
};

class TPersonArt {
public:
  explicit TPersonArt(const TSheetPalette& palette) : Pal(palette) {}

  void Paint(TIndexedImage& sheet) const {
    for (int d = 0; d < sheet::Directions; ++d)
      for (int f = 0; f < sheet::WalkFrames; ++f) {
        TGrid grid = Compose(d >= 2, Poses[static_cast<std::size_t>(f)]);
        if (d == 1 || d == 3) grid = Mirror(grid);
        const std::vector<std::uint8_t> pixels = Shade(grid);
        const sheet::TArea area = sheet::Person(d, f);
        for (int y = 0; y < H; ++y)
          for (int x = 0; x < W; ++x) sheet.Set(area.X + x, area.Y + y, pixels[asset::Index(x, y, W)]);
      }
  }

  static constexpr int W = sheet::PersonW;
  static constexpr int H = sheet::PersonH;
  static constexpr int FeetRow = 61;  // soles; the outline lies on row 62
  static constexpr int Left = 14;     // figure's local column 0 (centred on columns 26/27)
  static constexpr int Top = FeetRow - 43;

private:
  const TSheetPalette& Pal;

  using TGrid = std::array<char, std::size_t{W} * H>;

  static void Put(TGrid& g, const TPart& part, int x, int y) {
    for (int r = 0; r < static_cast<int>(part.Rows.size()); ++r) {
      const std::string_view row = part.Rows[static_cast<std::size_t>(r)];
      for (int c = 0; c < static_cast<int>(row.size()); ++c) {
        const int px = Left + x + c, py = Top + y + r;
        if (row[static_cast<std::size_t>(c)] != '.' && px >= 0 && py >= 0 && px < W && py < H)
          g[asset::Index(px, py, W)] = row[static_cast<std::size_t>(c)];
      }
    }
  }

  static void Leg(TGrid& g, int x, int hipY, int lift, char trousers) {
    const int bottom = 43 - lift;
    const TPart& boot = lift > 0 ? BootLifted : BootDown;
    const int bootTop = bottom - static_cast<int>(boot.Rows.size()) + 1;
    static const TPart cloth{{std::string_view("pppp")}}, clothFar{{std::string_view("PPPP")}};
    for (int y = hipY; y < bootTop; ++y) Put(g, trousers == 'p' ? cloth : clothFar, x, y);
    Put(g, boot, x - 1, bootTop);
  }

  static TGrid Compose(bool back, const TPose& pose) {
    TGrid g;
    g.fill('.');
    const int b = -pose.Bob;
    auto legs = [&] {
      Leg(g, 14 + pose.RightDX, 26 + b, pose.RightLift, pose.RightLift > 0 ? 'P' : 'p');
      Leg(g, 8 + pose.LeftDX, 26 + b, pose.LeftLift, pose.LeftLift > 0 ? 'P' : 'p');
    };
    if (!back) {
      Put(g, CapeFront, 6 + pose.CapeDX, 13 + b);
      legs();
      Put(g, ArmFar, 19, 14 + b + pose.FarArmDY);
      Put(g, TorsoFront, 6, 12 + b);
      Put(g, ArmNear, 4, 14 + b + pose.NearArmDY);
      Put(g, HeadFront, 6, b);
    } else {
      legs();
      Put(g, ArmNear, 4, 14 + b + pose.FarArmDY);
      Put(g, ArmFar, 19, 14 + b + pose.NearArmDY);
      Put(g, TorsoBack, 6, 12 + b);
      Put(g, HeadBack, 6, b);
    }
    return g;
  }

  static TGrid Mirror(const TGrid& g) {
    TGrid m;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) m[asset::Index(x, y, W)] = g[asset::Index((W - 1 - x), y, W)];
    return m;
  }

  TMaterial Material(char code) const {
    switch (code) {
      case 'h': return {&Pal.Hair, 2, true};
      case 'H': return {&Pal.Hair, 1, false};
      case 's': return {&Pal.Skin, 2, true};
      case 'S': return {&Pal.Skin, 1, true};
      case 'v':  // neck shadow
      case 'm': return {&Pal.Skin, 1, false};
      case 'e': return {&Pal.Hair, 0, false};
      case 't':
      case 'a': return {&Pal.Tunic, 3, true};  // body and sleeve shade as separate forms
      case 'A': return {&Pal.Tunic, 2, true};
      case 'T': return {&Pal.Tunic, 1, false};
      case 'c': return {&Pal.Cape, 3, true};
      case 'C': return {&Pal.Cape, 1, false};
      case 'l': return {&Pal.Leather, 2, true};
      case 'L':
      case 'b': return {&Pal.Leather, 1, true};
      case 'g': return {&Pal.Gold, 2, false};
      case 'G': return {&Pal.Gold, 0, false};
      case 'p': return {&Pal.Trousers, 2, true};
      case 'P': return {&Pal.Trousers, 1, true};
      case 'k': return {&Pal.Boots, 2, true};
      case 'Q': return {&Pal.Boots, 1, true};
      case 'K': return {&Pal.Boots, 0, false};
      default: return {nullptr, 0, false};
    }
  }

  // Each run of one material along a row is a rounded form lit from the left; its top
  // row catches the light from above.
  std::vector<std::uint8_t> Shade(const TGrid& g) const {
    auto at = [&](int x, int y) {
      return (x < 0 || y < 0 || x >= W || y >= H) ? '.' : g[asset::Index(x, y, W)];
    };
    std::vector<std::uint8_t> out(static_cast<std::size_t>(W * H), 0);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const char code = at(x, y);
        if (code == '.') continue;
        const TMaterial m = Material(code);
        if (m.Ramp == nullptr) {
          out[asset::Index(x, y, W)] = code == 'w' ? Pal.EyeWhite : Pal.Outline;
          continue;
        }
        int shade = m.Base;
        if (m.Shaded) {
          int left = x, right = x;
          while (at(left - 1, y) == code) --left;
          while (at(right + 1, y) == code) ++right;
          const int length = right - left + 1;
          const double pos = (x - left + 0.5) / length;
          if (length >= 3 && pos < 0.3) ++shade;
          if (length >= 2 && pos > 0.7) --shade;
          if (at(x, y - 1) != code && at(x - 1, y - 1) != code) ++shade;
        }
        out[asset::Index(x, y, W)] = (*m.Ramp)(shade);
      }
    // Outline every empty pixel beside the figure.
    std::vector<std::uint8_t> outlined = out;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        if (out[asset::Index(x, y, W)] != 0) continue;
        const bool touches = (x > 0 && out[static_cast<std::size_t>(y * W + x - 1)]) ||
                             (x + 1 < W && out[asset::Index(x + 1, y, W)]) ||
                             (y > 0 && out[asset::Index(x, y - 1, W)]) ||
                             (y + 1 < H && out[asset::Index(x, y + 1, W)]);
        if (touches) outlined[asset::Index(x, y, W)] = Pal.Outline;
      }
    return outlined;
  }
};

}  // namespace person
