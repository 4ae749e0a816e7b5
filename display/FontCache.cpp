#include "display/FontCache.h"

#include <SDL_ttf.h>

#include "platform/FontMatch.h"

namespace {

constexpr unsigned Dpi = 96;

}  // namespace

TFontCache::~TFontCache() {
  // Fonts are closed before TTF_Quit because they depend on the running library.
  for (auto& font : Fonts)
    if (font->Font != nullptr) TTF_CloseFont(static_cast<TTF_Font*>(font->Font));
  Fonts.clear();
  if (TtfStarted) TTF_Quit();
}

TFontHandle* TFontCache::Open(std::string_view faceName, int pointSize) {
  for (auto& font : Fonts)
    if (font->Face == faceName && font->PointSize == pointSize) return font->Font != nullptr ? font.get() : nullptr;

  auto handle = std::make_unique<TFontHandle>();
  handle->Face = std::string(faceName);
  handle->PointSize = pointSize;
  // Failures are cached too, so a missing face is not searched for every frame.
  if (!TtfStarted && TTF_Init() == 0) TtfStarted = true;
  // The first face of fontconfig's ranking that opens: a damaged file gives way to the next.
  TTF_Font* font = nullptr;
  const auto opens = [&](const TFontFile& face) {
    font = TTF_OpenFontIndexDPI(face.Path.c_str(), pointSize, face.Index, Dpi, Dpi);
    return font != nullptr;
  };
  if (TtfStarted && pointSize > 0 && MatchFontName(handle->Face, opens) && font != nullptr) {
    handle->Font = font;
    const char* family = TTF_FontFaceFamilyName(font);
    handle->Family = family != nullptr ? family : "";
    handle->Height = TTF_FontHeight(font);
  }
  Fonts.push_back(std::move(handle));
  return Fonts.back()->Font != nullptr ? Fonts.back().get() : nullptr;
}
