#include "media/BmpRle.h"

#include <algorithm>
#include <cstddef>

namespace {

using TBytes = std::span<const std::uint8_t>;

// The second byte after a zero count.
constexpr std::uint8_t EndOfLine = 0;
constexpr std::uint8_t EndOfBitmap = 1;
constexpr std::uint8_t Delta = 2;

std::uint8_t Nibble(std::uint8_t byte, int i) { return i % 2 != 0 ? byte & 0x0F : byte >> 4; }

// Clipped writing: the cursor stops at the picture's edge, so no run or delta can move it out
// (or overflow it), and only pixels inside are written.
struct TCanvas {
  std::span<std::uint8_t> Indices;
  int Width = 0;
  int Height = 0;
  int X = 0;
  int Row = 0;  // counted from the bottom

  template <class TIndexOf>
  void Run(int count, TIndexOf indexOf) {
    if (!Indices.empty() && Row < Height) {
      const std::size_t rowStart = static_cast<std::size_t>(Height - 1 - Row) * static_cast<std::size_t>(Width);
      const int inside = std::min(count, Width - X);
      for (int i = 0; i < inside; ++i) Indices[rowStart + static_cast<std::size_t>(X + i)] = indexOf(i);
    }
    X = std::min(X + count, Width);
  }
  void NextLine() {
    X = 0;
    Row = std::min(Row + 1, Height);
  }
  void Move(int dx, int dy) {
    X = std::min(X + dx, Width);
    Row = std::min(Row + dy, Height);
  }
};

}  // namespace

bool ExpandRle(TBytes codes, int bitsPerIndex, int width, int height, std::span<std::uint8_t> indices) {
  if ((bitsPerIndex != 4 && bitsPerIndex != 8) || width <= 0 || height <= 0) return false;
  if (!indices.empty() && indices.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return false;
  const bool wholeBytes = bitsPerIndex == 8;
  TCanvas canvas{indices, width, height};
  std::size_t at = 0;
  const auto left = [&] { return codes.size() - at; };
  while (left() >= 2) {
    const std::uint8_t count = codes[at];
    const std::uint8_t value = codes[at + 1];
    at += 2;
    if (count != 0) {
      // Encoded run: one index repeated, or two alternating from one byte's nibbles.
      canvas.Run(count, [&](int i) { return wholeBytes ? value : Nibble(value, i); });
    } else if (value == EndOfLine) {
      canvas.NextLine();
    } else if (value == EndOfBitmap) {
      return true;
    } else if (value == Delta) {
      if (left() < 2) return false;
      canvas.Move(codes[at], codes[at + 1]);
      at += 2;
    } else {
      // Absolute run: `value` indices as stored, padded to a whole 16-bit word.
      const std::size_t bytes = wholeBytes ? value : (value + 1) / 2;
      const std::size_t padded = bytes + bytes % 2;
      if (left() < padded) return false;
      const TBytes run = codes.subspan(at, bytes);
      canvas.Run(value, [&](int i) { return wholeBytes ? run[static_cast<std::size_t>(i)] : Nibble(run[static_cast<std::size_t>(i / 2)], i); });
      at += padded;
    }
  }
  return false;
}
