#pragma once
// Fonts opened for a device's text output, kept until the device goes.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TFontHandle {
  std::string Face;    // as asked for
  int PointSize = 0;
  void* Font = nullptr;  // TTF_Font*, kept opaque so this header stays free of SDL
  std::string Family;  // what fontconfig actually gave
  int Height = 0;
};

class TFontCache {
public:
  TFontCache() = default;
  ~TFontCache();
  TFontCache(const TFontCache&) = delete;
  TFontCache& operator=(const TFontCache&) = delete;

  // The face fontconfig matches for faceName at pointSize (96 dpi); nullptr when none opens.
  TFontHandle* Open(std::string_view faceName, int pointSize);

private:
  std::vector<std::unique_ptr<TFontHandle>> Fonts;
  bool TtfStarted = false;
};
