#include "platform/FontMatch.h"

#include <algorithm>

namespace {
// A page has no installed faces: it carries the one that fontconfig gives for "Arial" on the
// desktop, Liberation Sans.
constexpr const char* PageFace = "/fonts/LiberationSans-Regular.ttf";
}  // namespace

std::optional<TFontFile> MatchFontName(const std::string&, const TFaceLoads& loads) {
  const TFontFile face{PageFace, 0, false};
  if (loads && !loads(face)) return std::nullopt;
  return face;
}

std::optional<TFontFile> MatchFontCovering(std::string_view text, const TFaceLoads& loads) {
  // It holds Latin, Greek and Cyrillic; only plain ASCII is sure.
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  const TFontFile face{PageFace, 0, ascii};
  if (loads && !loads(face)) return std::nullopt;
  return face;
}
