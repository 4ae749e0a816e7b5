#include "platform/Language.h"

TLanguage LanguageOfLocale(std::string_view locale) {
  // The language part ends at the territory, codeset or modifier; a browser writes "ko-KR".
  const std::string_view language = locale.substr(0, locale.find_first_of("_.@-"));
  return language == "ko" ? TLanguage::Korean : TLanguage::English;
}

std::string_view MessagesLocale(const char* lcAll, const char* lcMessages, const char* lang) {
  for (const char* value : {lcAll, lcMessages, lang})
    if (value != nullptr && *value != '\0') return value;
  return "C";
}

const char* LanguageCode(TLanguage language) { return language == TLanguage::Korean ? "ko" : "en"; }
