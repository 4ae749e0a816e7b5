/*
 * Turns the bytes of a BMP file or a bare DIB into a picture of RGB pixels, and reads colour
 * tables from the same kinds of bytes. DecodeBmp parses the header into a TInfo, refuses what
 * IsSupported does not take, then works out where masks, colour table and pixel data lie,
 * comparing lengths with the span before the row reader indexes into it. Palette pictures are
 * filled with indices first, from plain rows or run-length codes, and get their colours from the
 * table last. The palette readers share ReadInfo but skip IsSupported, so a header whose picture
 * would not decode can still yield colours.
 */
#include "media/BmpDecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdlib>

#include "media/BmpRle.h"

namespace {

using TBytes = std::span<const std::uint8_t>;

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t CoreHeaderSize = 12;  // the OS/2 form: 16-bit sizes, no compression field
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::uint32_t BiRgb = 0;
constexpr std::uint32_t BiRle8 = 1;
constexpr std::uint32_t BiRle4 = 2;
constexpr std::uint32_t BiBitFields = 3;

// Callers check the span is long enough first.
std::uint16_t U16(TBytes d, std::size_t at) {
  // Low byte first whatever the host's byte order: 34 12 reads as 0x1234.
  return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}
std::uint32_t U32(TBytes d, std::size_t at) {
  // Each byte is widened before its shift, since 0x80 or more moved up by 24 would not fit a
  // signed int.
  return static_cast<std::uint32_t>(d[at]) | (static_cast<std::uint32_t>(d[at + 1]) << 8) |
         (static_cast<std::uint32_t>(d[at + 2]) << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}
std::int32_t S32(TBytes d, std::size_t at) { return static_cast<std::int32_t>(U32(d, at)); }

// Looks at the two letters only, so callers compare the size with FileHeaderSize before skipping
// the header.
bool HasFileHeader(TBytes d) { return d.size() >= 2 && d[0] == 'B' && d[1] == 'M'; }

// The fields of either info header form.
struct TInfo {
  std::uint32_t Size = 0;
  // Both sides are kept in 64 bits so that negating the lowest 32-bit value cannot overflow.
  std::int64_t Width = 0;
  std::int64_t Height = 0;  // negative: top row first
  int Planes = 0;
  int Bits = 0;
  std::uint32_t Compression = BiRgb;
  std::uint32_t ColorsUsed = 0;  // 0: all 2^Bits
  std::size_t EntrySize = 4;     // colour-table entry: blue, green, red, then a reserved byte unless 3
};

// Empty unless the header is of a known form and `dib` holds all of it.
std::optional<TInfo> ReadInfo(TBytes dib) {
  if (dib.size() < 4) return std::nullopt;
  TInfo info;
  info.Size = U32(dib, 0);
  if (info.Size == CoreHeaderSize) {
    if (dib.size() < CoreHeaderSize) return std::nullopt;
    // These 16-bit sizes are unsigned, so a picture in this form is always bottom-up. Compression
    // and ColorsUsed keep their defaults.
    info.Width = U16(dib, 4);
    info.Height = U16(dib, 6);
    info.Planes = U16(dib, 8);
    info.Bits = U16(dib, 10);
    info.EntrySize = 3;
    return info;
  }
  // Longer headers pass too, as their first 40 bytes have the same layout; sizes 13 to 39 do not.
  // The upper bound is what lets the palette readers cut the span at Size.
  if (info.Size < InfoHeaderSize || info.Size > dib.size()) return std::nullopt;
  info.Width = S32(dib, 4);
  info.Height = S32(dib, 8);
  info.Planes = U16(dib, 12);
  info.Bits = U16(dib, 14);
  info.Compression = U32(dib, 16);
  info.ColorsUsed = U32(dib, 32);
  return info;
}

bool IsRle(const TInfo& info) { return info.Compression == BiRle8 || info.Compression == BiRle4; }

// Each side is at most 2^31 in magnitude, so the product stays within 2^62 even for a header that
// IsSupported has not seen.
std::int64_t Pixels(const TInfo& info) { return std::abs(info.Width) * std::abs(info.Height); }
bool PixelsFit(const TInfo& info) { return Pixels(info) <= MaxBmpPixels; }

bool IsSupported(const TInfo& info) {
  if (info.Planes != 1) return false;
  // Only the height may carry a sign. DecodeBmp relies on these bounds when it narrows the sides
  // to int and allocates the pixels.
  if (info.Width <= 0 || info.Width > MaxBmpSide || info.Height == 0 || info.Height < -MaxBmpSide ||
      info.Height > MaxBmpSide || !PixelsFit(info))
    return false;
  const int bits = info.Bits;
  const bool paletted = bits == 1 || bits == 4 || bits == 8;
  // A 3-byte entry marks the OS/2 header, which has no 16- or 32-bit pixels here.
  if (info.EntrySize == 3) return paletted || bits == 24;
  switch (info.Compression) {
    case BiRgb: return paletted || bits == 16 || bits == 24 || bits == 32;
    case BiBitFields: return bits == 16 || bits == 32;
    // Run-length codes always start at the bottom row.
    case BiRle8: return bits == 8 && info.Height > 0;
    case BiRle4: return bits == 4 && info.Height > 0;
    default: return false;
  }
}

// Where one colour sits in a 16- or 32-bit pixel. Bits spans the lowest to the highest set bit of
// the mask.
struct TChannel {
  std::uint32_t Mask = 0;
  int Shift = 0;
  int Bits = 0;
};
using TChannels = std::array<TChannel, 3>;  // red, green, blue

TChannel MakeChannel(std::uint32_t mask) {
  TChannel c;
  c.Mask = mask;
  // With no bit set the shift would be 32, which is undefined for a 32-bit value; Extract gives 0
  // for such a channel.
  if (mask == 0) return c;
  // For 0x03E0 the shift is 5 and the remaining 0x1F gives 5 bits.
  c.Shift = std::countr_zero(mask);
  c.Bits = static_cast<int>(std::bit_width(mask >> c.Shift));  // a gappy mask still keeps values below 2^Bits
  return c;
}

// Bit-field masks live in a V4/V5 header, or right after a plain 40-byte one (moving what follows
// it by `afterHeader`).
std::optional<TChannels> ReadChannels(TBytes dib, const TInfo& info, std::size_t& afterHeader) {
  // Without bit fields, 16-bit pixels are 5-5-5 with the top bit ignored, and 32-bit ones are
  // 8-8-8.
  std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (info.Bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  if (info.Compression == BiBitFields) {
    if (info.Size == InfoHeaderSize) {
      if (dib.size() < InfoHeaderSize + 12) return std::nullopt;
      // The masks lie outside the header's own size here, so the colour table, or a bare DIB's
      // pixels, starts at byte 52 instead of 40.
      afterHeader += 12;
    } else if (info.Size < InfoHeaderSize + 12) {
      return std::nullopt;
    }
    // Both layouts have the masks at byte 40, inside a longer header or just past a plain one.
    std::size_t at = InfoHeaderSize;
    for (auto& m : masks) m = U32(dib, at), at += 4;
  }
  return TChannels{MakeChannel(masks[0]), MakeChannel(masks[1]), MakeChannel(masks[2])};
}

std::uint8_t Extract(const TChannel& c, std::uint32_t pixel) {
  if (c.Mask == 0) return 0;
  const std::uint64_t v = (pixel & c.Mask) >> c.Shift;
  // Wide channels keep their top eight bits: a 10-bit 1023 becomes 255.
  if (c.Bits >= 8) return static_cast<std::uint8_t>((v >> (c.Bits - 8)) & 0xFF);
  // Narrow channels are stretched to 0..255 with rounding: a 5-bit 16 gives (16 * 255 + 15) / 31 =
  // 132, and 31 gives 255.
  const std::uint64_t top = (std::uint64_t{1} << c.Bits) - 1;
  return static_cast<std::uint8_t>(std::min<std::uint64_t>((v * 255 + top / 2) / top, 255));
}

std::uint32_t ReadPixelBits(TBytes row, int x, int bits) {
  switch (bits) {
    // The leftmost pixel is in the highest bit: x = 10 reads byte 1, shifted right by 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    // Even pixels take the high half of the byte, odd ones the low half.
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    case 8: return row[x];
    case 16: return U16(row, static_cast<std::size_t>(x) * 2);
    case 24: {
      const std::size_t at = static_cast<std::size_t>(x) * 3;
      // Blue is stored first, so the value comes out as 0xRRGGBB.
      return row[at] | (row[at + 1] << 8) | (static_cast<std::uint32_t>(row[at + 2]) << 16);
    }
    default: return U32(row, static_cast<std::size_t>(x) * 4);
  }
}

// Uncompressed rows of `stride` bytes into the image's indices (palette images) or pixels.
void ReadRows(TBytes pixels, std::size_t stride, bool bottomUp, const TChannels& channels, TBmpImage& image) {
  const auto width = static_cast<std::size_t>(image.Width);
  const auto height = static_cast<std::size_t>(image.Height);
  for (std::size_t r = 0; r < height; ++r) {
    // The caller has checked that height * stride bytes are there, and has sized the vector
    // written below.
    const TBytes row = pixels.subspan(r * stride, stride);
    // In a bottom-up picture of height 5 the first stored row becomes row 4.
    const std::size_t base = (bottomUp ? height - 1 - r : r) * width;
    for (int x = 0; x < image.Width; ++x) {
      const std::uint32_t v = ReadPixelBits(row, x, image.BitCount);
      if (image.BitCount <= 8)
        image.Indices[base + x] = static_cast<std::uint8_t>(v);
      else if (image.BitCount == 24)
        image.Pixels[base + x] = {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                                  static_cast<std::uint8_t>(v)};
      else
        image.Pixels[base + x] = {Extract(channels[0], v), Extract(channels[1], v), Extract(channels[2], v)};
    }
  }
}

}  // namespace

// The header's own claim, which may be more than DecodeBmp accepts; 0 when the header cannot be
// read.
std::int64_t ClaimedPixels(TBytes data) {
  const auto info = ReadInfo(HasFileHeader(data) && data.size() >= FileHeaderSize ? data.subspan(FileHeaderSize) : data);
  return info ? Pixels(*info) : 0;
}

std::optional<TBmpImage> DecodeBmp(TBytes data) {
  TBytes dib = data;
  std::optional<std::uint32_t> pixelOffset;  // from the start of `data`
  if (HasFileHeader(data)) {
    if (data.size() < FileHeaderSize) return std::nullopt;
    pixelOffset = U32(data, 10);
    dib = data.subspan(FileHeaderSize);
  }
  const auto header = ReadInfo(dib);
  if (!header || !IsSupported(*header)) return std::nullopt;
  const TInfo& info = *header;
  const int bits = info.Bits;
  const bool bottomUp = info.Height > 0;

  std::size_t afterHeader = info.Size;
  TChannels channels{};
  if (bits == 16 || bits == 32) {
    const auto read = ReadChannels(dib, info, afterHeader);
    if (!read) return std::nullopt;
    channels = *read;
  }

  // True-colour images may carry an optional table too; it only moves a bare DIB's pixels.
  std::size_t tableCount = bits <= 8 || !pixelOffset ? info.ColorsUsed : 0;
  // A count of zero means the full table, 16 entries for 4 bits.
  if (bits <= 8 && tableCount == 0) tableCount = std::size_t{1} << bits;
  // Clamped before the multiplication, so a huge claimed count cannot push the table's end far
  // out.
  tableCount = std::min<std::size_t>(tableCount, MaxBmpColors);
  const std::size_t tableEnd = afterHeader + tableCount * info.EntrySize;
  // The whole table must be present, whereas CopyTable takes as many entries as there are.
  if (tableEnd > dib.size()) return std::nullopt;

  TBmpImage image;
  image.Width = static_cast<int>(info.Width);
  image.Height = static_cast<int>(bottomUp ? info.Height : -info.Height);
  image.BitCount = bits;
  if (bits <= 8) {
    image.Table.reserve(tableCount);
    for (std::size_t at = afterHeader; at < tableEnd; at += info.EntrySize)
      image.Table.push_back({dib[at + 2], dib[at + 1], dib[at]});
  }

  // A file states where its pixels start; in a bare DIB they follow the table directly.
  const TBytes base = pixelOffset ? data : dib;
  const std::uint64_t start = pixelOffset ? *pixelOffset : tableEnd;
  if (start > base.size()) return std::nullopt;
  const TBytes rest = base.subspan(static_cast<std::size_t>(start));
  const std::size_t count = static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height);
  if (IsRle(info)) {
    // Checked before the picture's memory is taken: most broken streams never cost it.
    if (!ExpandRle(rest, bits, image.Width, image.Height, {})) return std::nullopt;
    image.Indices.resize(count);  // pixels the codes skip stay index 0
    // The same codes were accepted by the pass above, so the result is not tested again.
    ExpandRle(rest, bits, image.Width, image.Height, image.Indices);
  } else {
    // Rows are padded to four bytes: 7 pixels of 24 bits take 21 bytes and a stride of 24. The
    // last row needs its padding too.
    const std::uint64_t stride = (static_cast<std::uint64_t>(image.Width) * bits + 31) / 32 * 4;
    if (stride * static_cast<std::uint64_t>(image.Height) > rest.size()) return std::nullopt;
    if (bits <= 8) image.Indices.resize(count);
    else image.Pixels.resize(count);
    ReadRows(rest, static_cast<std::size_t>(stride), bottomUp, channels, image);
  }
  if (bits <= 8) {
    image.Pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i)
      if (image.Indices[i] < image.Table.size()) image.Pixels[i] = image.Table[image.Indices[i]];  // else black
  }
  return image;
}

TPaletteColors DefaultPaletteColors() {
  TPaletteColors colors{};
  // Three bits of red, three of green and two of blue: entry 173 has levels 5, 3 and 1, giving
  // 182, 109 and 85.
  for (int i = 0; i < MaxBmpColors; ++i)
    colors[i] = {static_cast<std::uint8_t>(((i >> 5) & 7) * 255 / 7), static_cast<std::uint8_t>(((i >> 2) & 7) * 255 / 7),
                 static_cast<std::uint8_t>((i & 3) * 255 / 3), 0};
  return colors;
}

namespace {
// The colour table at the start of `table` over the leading entries; a 3-byte entry has no reserved byte.
int CopyTable(const TInfo& info, TBytes table, bool keepReserved, TPaletteColors& colors) {
  if (info.Bits > 8) return 0;
  const std::size_t claimed = info.ColorsUsed != 0 ? info.ColorsUsed : std::size_t{1} << info.Bits;
  // A table cut short gives the entries that fit: 40 bytes hold 10 of four bytes. Later entries of
  // `colors` keep what the caller put there.
  const std::size_t n = std::min({claimed, static_cast<std::size_t>(MaxBmpColors), table.size() / info.EntrySize});
  for (std::size_t i = 0; i < n; ++i) {
    const TBytes e = table.subspan(i * info.EntrySize, info.EntrySize);
    colors[i] = {e[2], e[1], e[0], keepReserved && info.EntrySize == 4 ? e[3] : std::uint8_t{0}};
  }
  return static_cast<int>(n);
}
}  // namespace

int ReadResourcePalette(TBytes data, TPaletteColors& colors) {
  const TBytes dib = HasFileHeader(data) && data.size() >= FileHeaderSize ? data.subspan(FileHeaderSize) : data;
  const auto info = ReadInfo(dib);
  if (!info) return 0;
  // The reserved byte is dropped here and comes out as 0, while ReadFilePalette keeps it.
  return CopyTable(*info, dib.subspan(info->Size), false, colors);
}

int ReadFilePalette(TBytes file, TPaletteColors& colors) {
  // The first 14 bytes are skipped without looking for the letters, so a bare DIB is not
  // recognised here.
  if (file.size() < FileHeaderSize) return 0;
  const TBytes dib = file.subspan(FileHeaderSize);
  const auto info = ReadInfo(dib);
  // Only headers of exactly 12 or 40 bytes count; with a longer one the colours stay as they were.
  if (!info || (info->Size != InfoHeaderSize && info->Size != CoreHeaderSize)) return 0;
  return CopyTable(*info, dib.subspan(info->Size), true, colors);
}
