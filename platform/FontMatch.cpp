#include "platform/FontMatch.h"

#include <fontconfig/fontconfig.h>

#include <memory>

#include "platform/Utf8.h"

namespace {

struct TPatternFree {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct TCharSetFree {
  void operator()(FcCharSet* set) const { FcCharSetDestroy(set); }
};
struct TFontSetFree {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
using TPattern = std::unique_ptr<FcPattern, TPatternFree>;
using TCharSet = std::unique_ptr<FcCharSet, TCharSetFree>;
using TFontSet = std::unique_ptr<FcFontSet, TFontSetFree>;

bool FileOf(const FcPattern* found, TFontFile& file) {
  FcChar8* path = nullptr;
  if (FcPatternGetString(found, FC_FILE, 0, &path) != FcResultMatch || path == nullptr) return false;
  file.Path = reinterpret_cast<const char*>(path);
  if (FcPatternGetInteger(found, FC_INDEX, 0, &file.Index) != FcResultMatch) file.Index = 0;
  return true;
}

TCharSet CharsOf(std::string_view text) {
  TCharSet chars(FcCharSetCreate());
  if (!chars) return chars;
  while (!text.empty()) {
    const TUtf8Char c = FirstChar(text);
    FcCharSetAddChar(chars.get(), c.Code);
    text.remove_prefix(c.Size);
  }
  return chars;
}

}  // namespace

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_WITH_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VELMORA_WITH_ASAN)
// fontconfig's parser of its own configuration leaks a block once per process; not ours to fix.
// It lives beside the lookups so that every program using fontconfig through us links it.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the sanitizer looks the hook up by this name
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

std::optional<TFontFile> MatchFontName(const std::string& name, const TFaceLoads& loads) {
  TPattern pattern(FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str())));
  if (!pattern) return std::nullopt;
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  TFontFile file;
  if (!loads) {
    const TPattern found(FcFontMatch(nullptr, pattern.get(), &result));
    if (!found || !FileOf(found.get(), file)) return std::nullopt;
    return file;
  }
  // The same ranking, best first, down to the first face that loads.
  const TFontSet sorted(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
  if (!sorted) return std::nullopt;
  for (int i = 0; i < sorted->nfont; ++i)
    if (FileOf(sorted->fonts[i], file) && loads(file)) return file;
  return std::nullopt;
}

std::optional<TFontFile> MatchFontCovering(std::string_view text, const TFaceLoads& loads) {
  const TCharSet wanted = CharsOf(text);
  TPattern pattern(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif")));
  if (!wanted || !pattern) return std::nullopt;
  // fontconfig weighs coverage above the family, so faces holding the text come first.
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  const TFontSet sorted(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
  if (!sorted) return std::nullopt;

  // The ranking is a preference, not a promise: check each face's own characters.
  std::optional<TFontFile> best;
  FcChar32 bestCount = 0;
  for (int i = 0; i < sorted->nfont; ++i) {
    const FcPattern* face = sorted->fonts[i];
    FcBool scalable = FcFalse;
    if (FcPatternGetBool(face, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) continue;
    FcCharSet* has = nullptr;
    if (FcPatternGetCharSet(face, FC_CHARSET, 0, &has) != FcResultMatch || has == nullptr) continue;
    const FcChar32 count = FcCharSetIntersectCount(wanted.get(), has);
    if (best && count <= bestCount) continue;
    TFontFile file;
    if (!FileOf(face, file) || (loads && !loads(file))) continue;
    file.CoversAll = FcCharSetIsSubset(wanted.get(), has) != FcFalse;
    best = std::move(file);
    bestCount = count;
    if (best->CoversAll) break;
  }
  return best;
}
