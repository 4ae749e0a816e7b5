/*
 * Fills values into a translated pattern in one pass from left to right, copying what is no place
 * as it stands. Inserted values are not scanned again, so a "%s" inside a value stays text.
 */
#include "platform/TextFill.h"

#include <cstddef>
#include <vector>

#include "platform/Texts.h"

namespace {
bool IsConversion(char c) { return c == 's' || c == 'u' || c == 'd'; }
}  // namespace

std::string FillText(std::string_view pattern, std::initializer_list<std::string_view> values) {
  const std::vector<std::string_view> given(values);
  std::string out;
  std::size_t next = 0;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c != '%' || i + 1 == pattern.size()) {
      out += c;
      ++i;
      continue;
    }
    if (pattern[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    if (IsConversion(pattern[i + 1])) {
      if (next < given.size()) out += given[next];
      // Counts on even when the values have run out. Numbered places leave it alone: "%2$s %s"
      // with a and b gives "b a".
      ++next;
      i += 2;
      continue;
    }
    // "%N$s": digits, a dollar sign and a conversion.
    std::size_t j = i + 1;
    std::size_t number = 0;
    // The bound stops after four digits at most, so a long run cannot overflow number.
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && number < 1000) {
      number = number * 10 + static_cast<std::size_t>(pattern[j] - '0');
      ++j;
    }
    if (j > i + 1 && j + 1 < pattern.size() && pattern[j] == '$' && IsConversion(pattern[j + 1])) {
      if (number >= 1 && number <= given.size()) out += given[number - 1];
      i = j + 2;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

std::string Text(const char* id, std::initializer_list<std::string_view> values) { return FillText(Text(id), values); }
