#pragma once
// A surface's device context: its pixels plus text output in the surface's format.
// Given out by TSurface::GetDC, usable until ReleaseDC. A surface keeps one context, so font,
// colours and brush stay selected from one GetDC to the next.
#include <cstdint>
#include <string>
#include <string_view>

#include "display/PixelFormat.h"

class TFontCache;
struct TFontHandle;

struct TRgb {
  std::uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const TRgb&, const TRgb&) = default;
};

class TDeviceContext {
public:
  TDeviceContext(void* pixels, std::int32_t pitch, std::uint32_t width, std::uint32_t height,
                 const TPixelFormat& format, const TPaletteEntry* palette, TFontCache& fonts);

  int BitsPerPixel() const { return static_cast<int>(Format.RGBBitCount); }
  void* Pixels() const { return PixelData; }
  std::int32_t Pitch() const { return RowPitch; }
  std::uint32_t Width() const { return PixelWidth; }
  std::uint32_t Height() const { return PixelHeight; }
  const TPixelFormat& PixelFormat() const { return Format; }

  // Font by face name (fontconfig picks the closest installed face), point size at 96 dpi.
  // False when no font could be opened; text output then writes nothing.
  bool SelectFont(std::string_view faceName, int pointSize);
  // Family of the face actually opened ("Liberation Sans" for "Arial"), empty when none.
  std::string FontFamily() const;
  // Line height of the selected font in pixels (0 when none).
  int FontHeight() const;
  void SetTextColor(TRgb color) { TextColor = color; }
  // Opaque solid brush: text cells are filled with this colour first.
  void SetBrush(TRgb color) {
    BrushColor = color;
    BrushOpaque = true;
  }
  // Clear brush: only the glyphs are drawn, blended over what is there.
  void ClearBrush() { BrushOpaque = false; }

  // Writes UTF-8 text with its top-left corner at (x, y), clipped to the surface.
  // False when there is no font or the text could not be rendered.
  bool TextOut(std::int32_t x, std::int32_t y, std::string_view utf8);
  // Width and height in pixels the text would take, {0, 0} without a font.
  bool TextExtent(std::string_view utf8, int& width, int& height) const;

private:
  friend class TSurface;
  // The surface's memory moves on a flip; the context keeps its font, colours and brush.
  void Rebind(void* pixels, const TPaletteEntry* palette) {
    PixelData = pixels;
    Palette = palette;
  }

  void* PixelData;
  std::int32_t RowPitch;
  std::uint32_t PixelWidth, PixelHeight;
  TPixelFormat Format;
  const TPaletteEntry* Palette;  // 8-bit surfaces only; nullptr maps colours to 3-3-2
  TFontCache& Fonts;
  TFontHandle* Font = nullptr;
  TRgb TextColor{0, 0, 0};
  TRgb BrushColor{255, 255, 255};
  bool BrushOpaque = true;
};
