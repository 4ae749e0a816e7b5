#include <emscripten.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/MoCatalog.h"
#include "platform/Texts.h"

namespace {

// The page carries both catalogs in its data, at the paths the desktop build uses beside the game.
std::string CatalogFile(TLanguage language) {
  return std::string("/locale/") + LanguageCode(language) + "/LC_MESSAGES/velmora.mo";
}

// The catalog in use; none until a language is chosen.
std::unique_ptr<TMoCatalog>& Catalog() {
  static std::unique_ptr<TMoCatalog> catalog;
  return catalog;
}

EM_JS(void, BrowserLanguage, (char* out, int size), { stringToUTF8(navigator.language || "", out, size); });

}  // namespace

const char* Text(const char* id) {
  const auto& catalog = Catalog();
  if (!catalog) return id;
  const std::string* text = catalog->Find(id);
  return text != nullptr && !text->empty() ? text->c_str() : id;
}

TLanguage PlayerLanguage() {
  // A language tag is a few letters ("ko-KR"); a longer one is cut, its language part kept.
  char language[64] = {};
  BrowserLanguage(language, sizeof language);
  return LanguageOfLocale(language);
}

void UseLanguage(TLanguage language) {
  auto read = TMoCatalog::Read(CatalogFile(language));
  Catalog() = read ? std::make_unique<TMoCatalog>(std::move(*read)) : nullptr;
}

// The page's browser draws the box's text with its own fonts, which hold any script.
TLanguage UsePlayerLanguage() {
  const TLanguage language = PlayerLanguage();
  UseLanguage(language);
  return language;
}
