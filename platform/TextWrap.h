#pragma once
// Message text broken into lines that fit a width, measured by whoever draws them.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The width in pixels that `line` takes when drawn.
using TMeasure = std::function<int(std::string_view line)>;

// Ends the last line kept when the text has more lines than room.
inline constexpr std::string_view Ellipsis = "\u2026";

// The lines of `text` ("\n" starts a new one), each at most `width` wide: broken at spaces, and
// inside a word too long for a line of its own, never inside a UTF-8 sequence. With more than
// `maxLines` lines (at least one), the last line kept ends in Ellipsis. A line always takes at
// least one character, so a width narrower than any character still ends.
std::vector<std::string> WrapText(std::string_view text, int width, std::size_t maxLines, const TMeasure& measure);
