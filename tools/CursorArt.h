#pragma once
// The small sprites: the green selection ring, the two arrow-pointer frames (tip on the
// top-left pixel) and the red and yellow cell outlines.
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/IndexedImage.h"
#include "world/SheetLayout.h"
#include "tools/SheetPalette.h"

namespace cursor {

// o outline, w white, g grey shade on the far side, s shine (second frame only).
inline const std::vector<std::string_view> ArrowShape{
    "o.................",
    "oo................",
    "owo...............",
    "owwo..............",
    "owwwo.............",
    "owwwwo............",
    "owwwwwo...........",
    "owwwwwgo..........",
    "owwwwwwgo.........",
    "owwwwwwwgo........",
    "owwwwwwwwgo.......",
    "owwwwwggoooo......",
    "owwogwwgo.........",
    "owoo.owwgo........",
    "ooo..owwgo........",
    "o.....owwgo.......",
    "......owwgo.......",
    "......ooooo.......",
};

class TCursorArt {
public:
  explicit TCursorArt(const TSheetPalette& palette) : Pal(palette) {}

  void Paint(TIndexedImage& sheet) const {
    PaintRing(sheet);
    for (int frame = 0; frame < 2; ++frame) PaintArrow(sheet, frame);
    PaintDiamond(sheet, sheet::RedDiamond, Pal.Red);
    PaintDiamond(sheet, sheet::YellowDiamond, Pal.Yellow);
  }

private:
  const TSheetPalette& Pal;

  // A ring round the feet: dark edge, bright body, lighter on its upper-left arc.
  void PaintRing(TIndexedImage& sheet) const {
    const sheet::TArea a = sheet::SelectionEllipse;
    auto inside = [](double x, double y, double rx, double ry) {
      const double dx = (x - 18.0) / rx, dy = (y - 7.0) / ry;
      return dx * dx + dy * dy <= 1.0;
    };
    for (int y = 0; y < a.H; ++y)
      for (int x = 0; x < a.W; ++x) {
        const double cx = x, cy = y;
        if (!inside(cx, cy, 18.6, 7.6) || inside(cx, cy, 14.2, 4.6)) continue;
        const bool edge = !inside(cx, cy, 17.4, 6.5) || inside(cx, cy, 15.3, 5.4);
        std::uint8_t c = Pal.Green(1);
        if (edge) c = Pal.Green(0);
        else if (cy < 7.0 && cx < 18.0) c = Pal.Green(2);
        sheet.Set(a.X + x, a.Y + y, c);
      }
  }

  void PaintArrow(TIndexedImage& sheet, int frame) const {
    const sheet::TArea a = sheet::Arrow(frame);
    for (int y = 0; y < a.H; ++y)
      for (int x = 0; x < a.W; ++x) {
        const char code = ArrowShape[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
        if (code == '.') continue;
        std::uint8_t c = Pal.Outline;
        if (code == 'w') c = Pal.Pointer(2);
        if (code == 'g') c = Pal.Pointer(0);
        // The second frame: a warm glint running down the arrow's lit edge.
        if (frame == 1 && code == 'w' && (x == 1 || x == 2) && y >= 3 && y <= 9) c = Pal.Pointer(3);
        if (frame == 0 && code == 'w' && x + y >= 14) c = Pal.Pointer(1);
        sheet.Set(a.X + x, a.Y + y, c);
      }
  }

  // Outline through (0, 11), (30, 0), (60, 11), (30, 22), two pixels wide inwards.
  static void PaintDiamond(TIndexedImage& sheet, const sheet::TArea& a, const TRamp& ramp) {
    for (int x = 0; x <= 60; ++x) {
      const int c = x <= 30 ? x : 60 - x;
      const int up = static_cast<int>(std::lround(11.0 - 11.0 * c / 30.0));
      const int down = 22 - up;
      sheet.Set(a.X + x, a.Y + up, ramp(1));
      sheet.Set(a.X + x, a.Y + down, ramp(1));
      if (down - up > 2) {
        sheet.Set(a.X + x, a.Y + up + 1, ramp(x < 30 ? 2 : 0));
        sheet.Set(a.X + x, a.Y + down - 1, ramp(0));
      }
    }
  }
};

}  // namespace cursor
