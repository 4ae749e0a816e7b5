#pragma once
// Installed faces found through fontconfig.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct TFontFile {
  std::string Path;
  int Index = 0;           // face within the file
  bool CoversAll = false;  // holds every character asked for
};

// Whether a face fontconfig names can be used: its file may be damaged since fontconfig looked.
using TFaceLoads = std::function<bool(const TFontFile&)>;

// fontconfig's best installed face for a name: "Arial" gives Liberation Sans here. With `loads`,
// the best of those it takes, a damaged file passed over for the next match.
std::optional<TFontFile> MatchFontName(const std::string& name, const TFaceLoads& loads = {});

// The scalable sans face ranked best among those that hold every character of the UTF-8 `text`;
// when no face holds them all, the one that holds the most, with CoversAll false. With `loads`,
// only faces it takes count.
std::optional<TFontFile> MatchFontCovering(std::string_view text, const TFaceLoads& loads = {});
