#include "display/FontCache.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

namespace {

constexpr unsigned Dpi = 96;

struct TMatch {
  std::string Path;
  int Index = 0;
};

// fontconfig's best installed face for a name: "Arial" gives Liberation Sans here.
bool MatchFace(const std::string& face, TMatch& match) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(face.c_str()));
  if (pattern == nullptr) return false;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (found == nullptr) return false;
  FcChar8* file = nullptr;
  const bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file != nullptr;
  if (ok) {
    match.Path = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(found, FC_INDEX, 0, &match.Index) != FcResultMatch) match.Index = 0;
  }
  FcPatternDestroy(found);
  return ok;
}

}  // namespace

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_WITH_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VELMORA_WITH_ASAN)
// fontconfig's parser of its own configuration leaks a block once per process; not ours to fix.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer looks the hook up by this name
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

TFontCache::~TFontCache() {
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
  TMatch match;
  if (TtfStarted && pointSize > 0 && MatchFace(handle->Face, match)) {
    TTF_Font* font = TTF_OpenFontIndexDPI(match.Path.c_str(), pointSize, match.Index, Dpi, Dpi);
    if (font != nullptr) {
      handle->Font = font;
      const char* family = TTF_FontFaceFamilyName(font);
      handle->Family = family != nullptr ? family : "";
      handle->Height = TTF_FontHeight(font);
    }
  }
  Fonts.push_back(std::move(handle));
  return Fonts.back()->Font != nullptr ? Fonts.back().get() : nullptr;
}
