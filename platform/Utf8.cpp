/*
 * Decodes one character at a time, and builds drawable text by looping over that decoder. Any
 * failure consumes a single byte, so decoding resumes at the next one and always makes progress.
 */
#include "platform/Utf8.h"

namespace {

constexpr bool IsContinuation(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

}  // namespace

TUtf8Char FirstChar(std::string_view text) {
  if (text.empty()) return {};
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80u) return {lead, 1};
  std::size_t size = 0;
  char32_t code = 0;
  char32_t least = 0;  // smaller codes in this many bytes are overlong
  if ((lead & 0xE0u) == 0xC0u) {
    // The lead byte gives the length and the top bits; each later byte adds six. E2 82 AC starts
    // as 2, becomes 0x82, then 0x20AC.
    size = 2, code = lead & 0x1Fu, least = 0x80;
  } else if ((lead & 0xF0u) == 0xE0u) {
    size = 3, code = lead & 0x0Fu, least = 0x800;
  } else if ((lead & 0xF8u) == 0xF0u) {
    size = 4, code = lead & 0x07u, least = 0x10000;
  } else {
    return {InvalidChar, 1};
  }
  if (text.size() < size) return {InvalidChar, 1};
  for (std::size_t i = 1; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!IsContinuation(byte)) return {InvalidChar, 1};
    code = (code << 6u) | (byte & 0x3Fu);
  }
  // C0 80 decodes to 0, below the 0x80 minimum for two bytes, and so is refused.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {InvalidChar, 1};
  return {code, size};
}

std::string PrintableText(std::string_view text) {
  std::string out;
  // Enough for the whole result, since no character is replaced by something longer than itself.
  out.reserve(text.size());
  while (!text.empty()) {
    const TUtf8Char c = FirstChar(text);
    // A malformed byte decodes to InvalidChar too, but takes one byte where U+FFFD takes three.
    const bool malformed = c.Code == InvalidChar && c.Size == 1;
    if (c.Code == '\n') {
      out += '\n';
    } else if (c.Code == '\t') {
      out += ' ';
    } else if (c.Code == '\r') {
      // dropped: "\r\n" is one break
    } else if (malformed || c.Code < 0x20 || c.Code == 0x7F || (c.Code >= 0x80 && c.Code < 0xA0)) {
      // One mark per character: a two-byte control such as U+0085 becomes a single "?".
      out += '?';
    } else {
      out.append(text.substr(0, c.Size));
    }
    text.remove_prefix(c.Size);
  }
  return out;
}
