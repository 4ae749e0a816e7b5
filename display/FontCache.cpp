/*
 * Finds fonts by face and size and keeps each outcome, failures included, for the cache's
 * lifetime. Open scans the kept entries first; only a miss starts SDL_ttf, asks for a match and
 * opens the file. The cache owns the returned handles, so callers must not use them after it is
 * destroyed.
 */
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
  const auto match = TtfStarted && pointSize > 0 ? MatchFontName(handle->Face) : std::nullopt;
  if (match) {
    TTF_Font* font = TTF_OpenFontIndexDPI(match->Path.c_str(), pointSize, match->Index, Dpi, Dpi);
    if (font != nullptr) {
      handle->Font = font;
      const char* family = TTF_FontFaceFamilyName(font);
      handle->Family = family != nullptr ? family : "";
      handle->Height = TTF_FontHeight(font);
    }
  }
  // Growing the vector moves only the unique_ptrs, so handles returned earlier stay valid.
  Fonts.push_back(std::move(handle));
  return Fonts.back()->Font != nullptr ? Fonts.back().get() : nullptr;
}
