#pragma once
// Installed faces found through fontconfig.
#include <optional>
#include <string>
#include <string_view>

struct TFontFile {
  std::string Path;
  int Index = 0;           // face within the file
  bool CoversAll = false;  // holds every character asked for
};

// fontconfig's best installed face for a name: "Arial" gives Liberation Sans here.
std::optional<TFontFile> MatchFontName(const std::string& name);

// The scalable sans face ranked best among those that hold every character of the UTF-8 `text`;
// when no face holds them all, the one that holds the most, with CoversAll false.
std::optional<TFontFile> MatchFontCovering(std::string_view text);
