#pragma once
// Walking UTF-8 text one character at a time, whatever bytes it holds.
#include <cstddef>
#include <string>
#include <string_view>

struct TUtf8Char {
  char32_t Code = 0;
  std::size_t Size = 0;  // bytes it takes; 0 only for empty text
};

// The character at the front of `text`. A byte that starts no well-formed sequence (stray,
// overlong, surrogate, past U+10FFFF, cut short) is one character of its own, code InvalidChar.
TUtf8Char FirstChar(std::string_view text);
inline constexpr char32_t InvalidChar = 0xFFFD;

// `text` with malformed bytes, NUL and other control characters turned into "?", tabs into
// spaces and "\r" dropped, so every character left can be drawn; line breaks stay.
std::string PrintableText(std::string_view text);
