#pragma once
// Every text the game shows or prints goes through here, keyed by its id as it stands in the
// code, so that the player's language can replace it. Until a language is chosen, a text is
// its id.
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/Language.h"

const char* Text(const char* id);
// The text of `id` with values in its printf-style places (see FillText): write the sentence
// whole, "The map file \"%s\" is damaged", never glued from pieces.
std::string Text(const char* id, std::initializer_list<std::string_view> values);

// The player's language: the locale on the desktop, the browser's language in the page.
TLanguage PlayerLanguage();

// From now on Text answers in `language`. Call it before any other thread starts.
void UseLanguage(TLanguage language);

// The player's language, or English when no installed face holds every character of its
// texts, so that no message comes up as empty boxes. Returns the one chosen.
TLanguage UsePlayerLanguage();
