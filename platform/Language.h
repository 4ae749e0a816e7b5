#pragma once
// Which of the game's two languages a player gets: Korean locales get Korean, every other
// locale (C included) English.
#include <string_view>

enum class TLanguage { English, Korean };

// "ko", "ko_KR", "ko_KR.UTF-8", "ko_KR.eucKR@euro" are Korean; anything else is English.
TLanguage LanguageOfLocale(std::string_view locale);

// The locale messages take, as the C library picks it: the first non-empty of LC_ALL,
// LC_MESSAGES and LANG (null for unset).
std::string_view MessagesLocale(const char* lcAll, const char* lcMessages, const char* lang);

// The code a catalog's folder is named by: "en" or "ko".
const char* LanguageCode(TLanguage language);
