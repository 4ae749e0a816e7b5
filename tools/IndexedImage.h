/*
 * Holds a picture of palette indices and converts it to and from an 8-bit BMP file. Pixels are
 * kept top row first, so both the writer and the reader flip the rows. Reads outside the picture
 * give index 0 and writes there are dropped, so drawing code can run over the edges. The reader
 * checks the headers and sizes before it touches the caller's picture.
 */
#pragma once
// An 8-bit picture with a 256-colour table, and its Windows BMP form (40-byte info header,
// rows stored bottom-up, each padded to four bytes).
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct TRgb {
  std::uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const TRgb&, const TRgb&) = default;
};

struct TIndexedImage {
  int Width = 0;
  int Height = 0;
  // Must hold Width * Height entries: the bounds checks look at the dimensions, not at the
  // vector's size.
  std::vector<std::uint8_t> Pixels;  // row-major from the top
  std::array<TRgb, 256> Colours{};

  TIndexedImage() = default;
  TIndexedImage(int width, int height) : Width(width), Height(height), Pixels(static_cast<std::size_t>(width) * height, 0) {}

  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
  std::uint8_t At(int x, int y) const { return Inside(x, y) ? Pixels[static_cast<std::size_t>(y) * Width + x] : 0; }
  void Set(int x, int y, std::uint8_t index) {
    if (Inside(x, y)) Pixels[static_cast<std::size_t>(y) * Width + x] = index;
  }
  // 0xRRGGBBAA with index 0 fully transparent.
  std::uint32_t Rgba(int x, int y) const {
    const std::uint8_t i = At(x, y);
    if (i == 0) return 0;
    const TRgb& c = Colours[i];
    // Widened first, since shifting a promoted int by 24 could reach its sign bit. Red 0x12, green
    // 0x34 and blue 0x56 give 0x123456FF.
    return (std::uint32_t{c.R} << 24) | (std::uint32_t{c.G} << 16) | (std::uint32_t{c.B} << 8) | 0xFFu;
  }
};

namespace bmp_detail {
inline void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  Put16(b, v & 0xFFFFu);
  Put16(b, v >> 16);
}
// Builds the value from the highest byte down: bytes 34 12 give 0x1234. It does no bounds check,
// so the caller must test the size first.
inline std::uint32_t Get(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | b[at + static_cast<std::size_t>(k)];
  return v;
}
}  // namespace bmp_detail

inline bool WriteBmp8(const std::string& path, const TIndexedImage& image) {
  using namespace bmp_detail;
  // Rounds up to a multiple of four: width 5 gives 8, width 8 stays 8.
  const int stride = (image.Width + 3) / 4 * 4;
  const std::uint32_t pixelBytes = static_cast<std::uint32_t>(stride) * static_cast<std::uint32_t>(image.Height);
  constexpr std::uint32_t headers = 14 + 40 + 256 * 4;
  std::vector<std::uint8_t> b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, headers + pixelBytes);
  Put32(b, 0);
  Put32(b, headers);
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(image.Width));
  Put32(b, static_cast<std::uint32_t>(image.Height));
  Put16(b, 1);   // planes
  Put16(b, 8);   // bits per pixel
  Put32(b, 0);   // no compression
  Put32(b, pixelBytes);
  Put32(b, 2835);  // 72 dpi
  Put32(b, 2835);
  Put32(b, 256);  // colours used
  Put32(b, 0);    // all important
  // The table stores blue first and ends each entry with a zero byte.
  for (const TRgb& c : image.Colours) b.insert(b.end(), {c.B, c.G, c.R, 0});
  for (int y = image.Height - 1; y >= 0; --y) {
    for (int x = 0; x < stride; ++x) b.push_back(x < image.Width ? image.At(x, y) : 0);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return static_cast<bool>(out);
}

// Reads what WriteBmp8 writes (8 bpp, uncompressed, bottom-up); false for anything else.
inline bool ReadBmp8(const std::string& path, TIndexedImage& image) {
  using namespace bmp_detail;
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The size test comes first because the reads after it are unchecked; a file that cannot be
  // opened gives an empty buffer and fails here.
  if (b.size() < 54 + 1024 || b[0] != 'B' || b[1] != 'M' || Get(b, 14, 4) != 40 || Get(b, 28, 2) != 8 ||
      Get(b, 30, 4) != 0)
    return false;
  const auto width = static_cast<std::int32_t>(Get(b, 18, 4));
  const auto height = static_cast<std::int32_t>(Get(b, 22, 4));
  const std::uint32_t offset = Get(b, 10, 4);
  // A negative height, which marks a top-down BMP, is refused here.
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return false;
  const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4 * 4;
  if (offset < 54 + 1024 || b.size() < offset + stride * static_cast<std::size_t>(height)) return false;
  // Replaced after the last check, so a false result leaves the caller's picture as it was.
  image = TIndexedImage(width, height);
  for (int i = 0; i < 256; ++i) {
    const std::size_t at = 54 + static_cast<std::size_t>(i) * 4;
    image.Colours[static_cast<std::size_t>(i)] = TRgb{b[at + 2], b[at + 1], b[at]};
  }
  // With height 3, picture row 0 comes from file row 2.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.Set(x, y, b[offset + static_cast<std::size_t>(height - 1 - y) * stride + static_cast<std::size_t>(x)]);
  return true;
}
