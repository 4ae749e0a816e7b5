/*
 * Draws text straight into a surface's pixel memory. SDL_ttf renders the string into a temporary
 * picture, which TextOut clips to the surface and writes pixel by pixel in the surface's format.
 * With an opaque brush each shade is converted once and looked up; with a clear brush the pixels
 * below are read, mixed and written back. SelectFont has to succeed before text can be measured or
 * drawn, and font, colours and brush persist between calls.
 */
#include "display/DeviceContext.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "display/FontCache.h"

namespace {

std::uint32_t RawColor(const TPixelFormat& format, const TPaletteEntry* palette, std::uint8_t r, std::uint8_t g,
                       std::uint8_t b) {
  if (!IsPaletted(format)) return PackColor(format, r, g, b);
  if (palette != nullptr) return NearestPaletteIndex(palette, r, g, b);
  // For 255, 128, 64 this gives 0xE0 | 0x10 | 0x01 = 0xF1.
  return (r & 0xE0u) | ((g >> 3) & 0x1Cu) | (b >> 6);  // 3-3-2 without a palette
}

std::uint32_t ReadPixel(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  // Puts the value together lowest byte first, so the result does not depend on the host's byte
  // order or on alignment. WritePixel is the exact inverse.
  for (int i = 0; i < bytes; ++i) v |= std::uint32_t{p[i]} << (8 * i);
  return v;
}

void WritePixel(std::uint8_t* p, int bytes, std::uint32_t v) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint8_t Mix(std::uint8_t under, std::uint8_t over, std::uint32_t alpha) {
  // Adding 127 rounds to the nearest value: 0 under 255 at alpha 128 gives 32767 / 255 = 128.
  // Alpha 0 returns under and alpha 255 returns over unchanged.
  return static_cast<std::uint8_t>((under * (255 - alpha) + over * alpha + 127) / 255);
}

// Frees the rendered picture on every way out of TextOut, early returns included.
struct TSurfaceGuard {
  SDL_Surface* Surface;
  ~TSurfaceGuard() {
    if (Surface != nullptr) SDL_FreeSurface(Surface);
  }
};

}  // namespace

TDeviceContext::TDeviceContext(void* pixels, std::int32_t pitch, std::uint32_t width, std::uint32_t height,
                               const TPixelFormat& format, const TPaletteEntry* palette, TFontCache& fonts)
    : PixelData(pixels), RowPitch(pitch), PixelWidth(width), PixelHeight(height), Format(format), Palette(palette),
      Fonts(fonts) {}

bool TDeviceContext::SelectFont(std::string_view faceName, int pointSize) {
  // A failed open also drops the font selected before, so text stays off until a later call
  // succeeds.
  Font = Fonts.Open(faceName, pointSize);
  return Font != nullptr;
}

std::string TDeviceContext::FontFamily() const { return Font != nullptr ? Font->Family : std::string(); }

int TDeviceContext::FontHeight() const { return Font != nullptr ? Font->Height : 0; }

bool TDeviceContext::TextExtent(std::string_view utf8, int& width, int& height) const {
  width = height = 0;
  if (Font == nullptr) return false;
  // A string_view need not end in a zero byte, which SDL_ttf relies on, hence the copy.
  const std::string text(utf8);
  return TTF_SizeUTF8(static_cast<TTF_Font*>(Font->Font), text.c_str(), &width, &height) == 0;
}

bool TDeviceContext::TextOut(std::int32_t x, std::int32_t y, std::string_view utf8) {
  if (Font == nullptr) return false;
  if (utf8.empty()) return true;
  auto* font = static_cast<TTF_Font*>(Font->Font);
  const std::string text(utf8);
  const SDL_Color fore{TextColor.R, TextColor.G, TextColor.B, 255};
  const SDL_Color back{BrushColor.R, BrushColor.G, BrushColor.B, 255};
  // Shaded: an 8-bit picture whose palette already blends text over the brush.
  TSurfaceGuard glyphs{BrushOpaque ? TTF_RenderUTF8_Shaded(font, text.c_str(), fore, back)
                                   : TTF_RenderUTF8_Blended(font, text.c_str(), fore)};
  if (glyphs.Surface == nullptr) return false;
  SDL_Surface* g = glyphs.Surface;

  const int bytes = BytesPerPixelOf(Format);
  // Clips in 64 bits, since x plus the picture's width could overflow 32. With x = -5 and a
  // picture 20 wide, columns 0 to 14 are written, read from picture column 5 onward.
  const std::int64_t left = std::max<std::int64_t>(x, 0), top = std::max<std::int64_t>(y, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + g->w, PixelWidth);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + g->h, PixelHeight);
  // Text wholly off the surface counts as drawn.
  if (left >= right || top >= bottom) return true;
  if (SDL_LockSurface(g) != 0) return false;
  auto* out = static_cast<std::uint8_t*>(PixelData);

  if (BrushOpaque) {
    const SDL_Palette* shades = g->format->palette;
    std::uint32_t raw[256] = {};
    // Converting per shade rather than per pixel avoids repeating the palette search across the
    // whole picture.
    for (int i = 0; i < shades->ncolors && i < 256; ++i)
      raw[i] = RawColor(Format, Palette, shades->colors[i].r, shades->colors[i].g, shades->colors[i].b);
    for (std::int64_t row = top; row < bottom; ++row) {
      const auto* in = static_cast<const std::uint8_t*>(g->pixels) + (row - y) * g->pitch;
      std::uint8_t* o = out + row * RowPitch;
      for (std::int64_t col = left; col < right; ++col) WritePixel(o + col * bytes, bytes, raw[in[col - x]]);
    }
  } else {
    // Blended: ARGB8888 coverage laid over what the surface already holds.
    const std::uint32_t textRaw = RawColor(Format, Palette, TextColor.R, TextColor.G, TextColor.B);
    for (std::int64_t row = top; row < bottom; ++row) {
      const auto* in = reinterpret_cast<const std::uint8_t*>(g->pixels) + (row - y) * g->pitch;
      std::uint8_t* o = out + row * RowPitch;
      for (std::int64_t col = left; col < right; ++col) {
        std::uint32_t argb;
        // Read as one native 32-bit value, which puts alpha in the top byte whatever the host's
        // byte order.
        std::memcpy(&argb, in + (col - x) * 4, 4);
        const std::uint32_t alpha = argb >> 24;
        if (alpha == 0) continue;
        std::uint8_t* p = o + col * bytes;
        if (IsPaletted(Format)) {
          // Palette indices cannot be mixed, so coverage is cut at half: 127 leaves the pixel
          // alone, 128 paints it in the full text colour.
          if (alpha >= 128) WritePixel(p, bytes, textRaw);
          continue;
        }
        std::uint8_t r, gr, b;
        // Only the coverage comes from the picture; the colour is taken from TextColor, as the
        // glyphs are all one colour.
        UnpackColor(Format, ReadPixel(p, bytes), r, gr, b);
        WritePixel(p, bytes,
                   PackColor(Format, Mix(r, TextColor.R, alpha), Mix(gr, TextColor.G, alpha), Mix(b, TextColor.B, alpha)));
      }
    }
  }
  SDL_UnlockSurface(g);
  return true;
}
