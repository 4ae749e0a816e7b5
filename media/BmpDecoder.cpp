#include "media/BmpDecoder.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace {

using TBytes = std::span<const std::uint8_t>;

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::uint32_t BiRgb = 0;
constexpr std::uint32_t BiBitFields = 3;

// Callers check the span is long enough first.
std::uint16_t U16(TBytes d, std::size_t at) {
  return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}
std::uint32_t U32(TBytes d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at]) | (static_cast<std::uint32_t>(d[at + 1]) << 8) |
         (static_cast<std::uint32_t>(d[at + 2]) << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}
std::int32_t S32(TBytes d, std::size_t at) { return static_cast<std::int32_t>(U32(d, at)); }

bool HasFileHeader(TBytes d) { return d.size() >= 2 && d[0] == 'B' && d[1] == 'M'; }

struct TChannel {
  std::uint32_t Mask = 0;
  int Shift = 0;
  int Bits = 0;
};

TChannel MakeChannel(std::uint32_t mask) {
  TChannel c;
  c.Mask = mask;
  if (mask == 0) return c;
  c.Shift = std::countr_zero(mask);
  c.Bits = static_cast<int>(std::bit_width(mask >> c.Shift));  // a gappy mask still keeps values below 2^Bits
  return c;
}

std::uint8_t Extract(const TChannel& c, std::uint32_t pixel) {
  if (c.Mask == 0) return 0;
  const std::uint64_t v = (pixel & c.Mask) >> c.Shift;
  if (c.Bits >= 8) return static_cast<std::uint8_t>((v >> (c.Bits - 8)) & 0xFF);
  const std::uint64_t top = (std::uint64_t{1} << c.Bits) - 1;
  return static_cast<std::uint8_t>(std::min<std::uint64_t>((v * 255 + top / 2) / top, 255));
}

std::uint32_t ReadPixelBits(TBytes row, int x, int bits) {
  switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    case 8: return row[x];
    case 16: return U16(row, static_cast<std::size_t>(x) * 2);
    case 24: {
      const std::size_t at = static_cast<std::size_t>(x) * 3;
      return row[at] | (row[at + 1] << 8) | (static_cast<std::uint32_t>(row[at + 2]) << 16);
    }
    default: return U32(row, static_cast<std::size_t>(x) * 4);
  }
}

}  // namespace

std::optional<TBmpImage> DecodeBmp(TBytes data) {
  TBytes dib = data;
  std::optional<std::uint32_t> pixelOffset;  // from the start of `data`
  if (HasFileHeader(data)) {
    if (data.size() < FileHeaderSize) return std::nullopt;
    pixelOffset = U32(data, 10);
    dib = data.subspan(FileHeaderSize);
  }
  if (dib.size() < InfoHeaderSize) return std::nullopt;
  const std::uint32_t headerSize = U32(dib, 0);
  if (headerSize < InfoHeaderSize || headerSize > dib.size()) return std::nullopt;

  const std::int64_t width = S32(dib, 4);
  const std::int64_t rawHeight = S32(dib, 8);
  const int bits = U16(dib, 14);
  const std::uint32_t compression = U32(dib, 16);
  const std::uint32_t colorsUsed = U32(dib, 32);
  if (U16(dib, 12) != 1) return std::nullopt;
  if (width <= 0 || width > MaxBmpSide || rawHeight == 0 || rawHeight < -MaxBmpSide || rawHeight > MaxBmpSide)
    return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
  const bool bitFields = compression == BiBitFields;
  if (compression != BiRgb && !(bitFields && (bits == 16 || bits == 32))) return std::nullopt;

  const bool bottomUp = rawHeight > 0;
  const std::int64_t height = bottomUp ? rawHeight : -rawHeight;

  // Bit-field masks live in a V4/V5 header, or right after a plain 40-byte one.
  std::size_t afterHeader = headerSize;
  TChannel red, green, blue;
  if (bits == 16 || bits == 32) {
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (bitFields) {
      std::size_t at = InfoHeaderSize;
      if (headerSize == InfoHeaderSize) {
        if (dib.size() < InfoHeaderSize + 12) return std::nullopt;
        afterHeader += 12;
      } else if (headerSize < InfoHeaderSize + 12) {
        return std::nullopt;
      }
      for (auto& m : masks) m = U32(dib, at), at += 4;
    }
    red = MakeChannel(masks[0]);
    green = MakeChannel(masks[1]);
    blue = MakeChannel(masks[2]);
  }

  // True-colour images may carry an optional table too; it only moves a bare DIB's pixels.
  std::size_t tableCount = bits <= 8 || !pixelOffset ? colorsUsed : 0;
  if (bits <= 8 && tableCount == 0) tableCount = std::size_t{1} << bits;
  tableCount = std::min<std::size_t>(tableCount, MaxBmpColors);
  if (afterHeader + tableCount * 4 > dib.size()) return std::nullopt;

  TBmpImage image;
  image.Width = static_cast<int>(width);
  image.Height = static_cast<int>(height);
  image.BitCount = bits;
  if (bits <= 8) {
    image.Table.reserve(tableCount);
    for (std::size_t i = 0; i < tableCount; ++i) {
      const std::size_t at = afterHeader + i * 4;
      image.Table.push_back({dib[at + 2], dib[at + 1], dib[at]});
    }
  }

  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
  const std::uint64_t need = stride * static_cast<std::uint64_t>(height);
  const TBytes base = pixelOffset ? data : dib;
  const std::uint64_t start = pixelOffset ? *pixelOffset : afterHeader + tableCount * 4;
  if (start > base.size() || need > base.size() - start) return std::nullopt;
  const TBytes pixels = base.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(need));

  const std::size_t count = static_cast<std::size_t>(width * height);
  image.Pixels.resize(count);
  if (bits <= 8) image.Indices.resize(count);
  for (std::int64_t r = 0; r < height; ++r) {
    const TBytes row = pixels.subspan(static_cast<std::size_t>(r * static_cast<std::int64_t>(stride)),
                                      static_cast<std::size_t>(stride));
    const std::int64_t y = bottomUp ? height - 1 - r : r;
    const std::size_t base = static_cast<std::size_t>(y * width);
    for (int x = 0; x < image.Width; ++x) {
      const std::uint32_t v = ReadPixelBits(row, x, bits);
      TBmpColor& out = image.Pixels[base + x];
      if (bits <= 8) {
        image.Indices[base + x] = static_cast<std::uint8_t>(v);
        if (v < image.Table.size()) out = image.Table[v];  // an index past the table reads as black
      } else if (bits == 24) {
        out = {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
      } else {
        out = {Extract(red, v), Extract(green, v), Extract(blue, v)};
      }
    }
  }
  return image;
}

TPaletteColors DefaultPaletteColors() {
  TPaletteColors colors{};
  for (int i = 0; i < MaxBmpColors; ++i)
    colors[i] = {static_cast<std::uint8_t>(((i >> 5) & 7) * 255 / 7), static_cast<std::uint8_t>(((i >> 2) & 7) * 255 / 7),
                 static_cast<std::uint8_t>((i & 3) * 255 / 3), 0};
  return colors;
}

namespace {
std::size_t PaletteCount(int bits, std::uint32_t colorsUsed, std::size_t tableBytes) {
  if (bits > 8) return 0;
  std::size_t n = colorsUsed != 0 ? colorsUsed : std::size_t{1} << bits;
  return std::min({n, static_cast<std::size_t>(MaxBmpColors), tableBytes / 4});
}
}  // namespace

int ReadResourcePalette(TBytes data, TPaletteColors& colors) {
  const TBytes dib = HasFileHeader(data) && data.size() >= FileHeaderSize ? data.subspan(FileHeaderSize) : data;
  if (dib.size() < InfoHeaderSize) return 0;
  const std::uint32_t headerSize = U32(dib, 0);
  if (headerSize < InfoHeaderSize || headerSize > dib.size()) return 0;
  const std::size_t n = PaletteCount(U16(dib, 14), U32(dib, 32), dib.size() - headerSize);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = headerSize + i * 4;
    colors[i] = {dib[at + 2], dib[at + 1], dib[at], 0};
  }
  return static_cast<int>(n);
}

int ReadFilePalette(TBytes file, TPaletteColors& colors) {
  constexpr std::size_t tableAt = FileHeaderSize + InfoHeaderSize;
  if (file.size() < tableAt || U32(file, FileHeaderSize) != InfoHeaderSize) return 0;
  const std::size_t tableBytes = std::min<std::size_t>(file.size() - tableAt, std::size_t{MaxBmpColors} * 4);
  const std::size_t n = PaletteCount(U16(file, FileHeaderSize + 14), U32(file, FileHeaderSize + 32), tableBytes);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t at = tableAt + i * 4;
    colors[i] = {file[at + 2], file[at + 1], file[at], file[at + 3]};
  }
  return static_cast<int>(n);
}
