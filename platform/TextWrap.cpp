#include "platform/TextWrap.h"

#include <algorithm>

#include "platform/Utf8.h"

namespace {

std::string_view TrimTrailing(std::string_view text, std::string_view what) {
  const std::size_t end = text.find_last_not_of(what);
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

// Bytes of the longest run of whole characters at the front of `word` that fits, never less
// than one character.
std::size_t FittingPrefix(std::string_view word, int width, const TMeasure& measure) {
  std::size_t fits = FirstChar(word).Size;
  for (std::size_t next = fits; next < word.size(); ) {
    next += FirstChar(word.substr(next)).Size;
    if (measure(word.substr(0, next)) > width) break;
    fits = next;
  }
  return fits;
}

// `line` shortened by whole characters until it and the ellipsis fit.
std::string WithEllipsis(std::string_view line, int width, const TMeasure& measure) {
  std::vector<std::size_t> ends;  // byte length after each character
  for (std::size_t at = 0; at < line.size(); ) {
    at += FirstChar(line.substr(at)).Size;
    ends.push_back(at);
  }
  for (;;) {
    const std::string_view kept = TrimTrailing(line.substr(0, ends.empty() ? 0 : ends.back()), " ");
    std::string candidate = std::string(kept) + std::string(Ellipsis);
    if (kept.empty() || measure(candidate) <= width) return candidate;
    ends.pop_back();
  }
}

class TWrapper {
 public:
  // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the order of WrapText's own
  TWrapper(int width, std::size_t room, const TMeasure& measure) : Width(width), Room(room), Measure(measure) {}

  // False once more lines than there is room for have been made; nothing more is needed then.
  bool Paragraph(std::string_view text) {
    std::string current;
    bool any = false;
    while (!Full()) {
      const std::size_t start = text.find_first_not_of(' ');
      if (start == std::string_view::npos) break;
      text.remove_prefix(start);
      std::string_view word = text.substr(0, text.find(' '));
      text.remove_prefix(word.size());
      any = true;
      if (!current.empty()) {
        std::string candidate = current + ' ' + std::string(word);
        if (Measure(candidate) <= Width) {
          current = std::move(candidate);
          continue;
        }
        Lines.push_back(std::move(current));
        current.clear();
      }
      while (!Full() && Measure(word) > Width) {
        const std::size_t size = FittingPrefix(word, Width, Measure);
        Lines.emplace_back(word.substr(0, size));
        word.remove_prefix(size);
      }
      current = std::string(word);
    }
    if (!current.empty() || !any) Lines.push_back(std::move(current));
    return !Full();
  }

  std::vector<std::string> Finish() {
    if (Full()) {
      Lines.resize(Room);
      Lines.back() = WithEllipsis(Lines.back(), Width, Measure);
    }
    return std::move(Lines);
  }

 private:
  bool Full() const { return Lines.size() > Room; }

  int Width;
  std::size_t Room;
  const TMeasure& Measure;
  std::vector<std::string> Lines;
};

}  // namespace

std::vector<std::string> WrapText(std::string_view text, int width, std::size_t maxLines, const TMeasure& measure) {
  TWrapper wrapper(width, std::max<std::size_t>(maxLines, 1), measure);
  // Trailing breaks would only add empty lines at the bottom of the box.
  text = TrimTrailing(text, " \n");
  for (;;) {
    const std::size_t end = text.find('\n');
    if (!wrapper.Paragraph(text.substr(0, end)) || end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return wrapper.Finish();
}
