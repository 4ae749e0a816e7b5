#pragma once
// Text on a surface through the surface's device context. The context is borrowed on the first
// drawing call and kept until Release: while it is out the surface cannot be flipped, blitted or
// locked, so call Release before any of those.
#include <string>
#include <string_view>

#include "display/DirectDraw.h"

class TDDCanvas {
public:
  // Throws std::runtime_error "Cannot create canvas for NIL surface" for an empty reference.
  explicit TDDCanvas(TRef<TSurface> surface);
  ~TDDCanvas();
  TDDCanvas(const TDDCanvas&) = delete;
  TDDCanvas& operator=(const TDDCanvas&) = delete;

  // Borrows the surface's context when none is held; the font and brush go with it.
  void CreateHandle();
  // Gives a borrowed context back; harmless when none is held.
  void Release();

  // Text with its top-left corner at (x, y). Throws std::runtime_error when the surface gives no
  // context; false when the font could not be opened or the text not rendered.
  bool TextOut(int x, int y, std::string_view utf8);

  void SetFont(std::string_view faceName, int pointSize);
  void SetFontColor(TRgb color);
  // Opaque solid brush: text is drawn on a box of this colour.
  void SetBrush(TRgb color);
  // Clear brush: glyphs only.
  void ClearBrush();

  const TRef<TSurface>& Surface() const { return FSurface; }
  TDeviceContext* DC() const { return FDC; }
  const std::string& FontName() const { return FFontName; }
  int FontSize() const { return FFontSize; }

private:
  void ApplyFont();
  void ApplyBrush();

  TRef<TSurface> FSurface;
  TDeviceContext* FDC = nullptr;  // borrowed from FSurface; nullptr when none is held
  std::string FFontName = "Arial";
  int FFontSize = 10;
  TRgb FFontColor{255, 255, 255};
  TRgb FBrushColor{0, 0, 0};
  bool BrushSolid = true;
};
