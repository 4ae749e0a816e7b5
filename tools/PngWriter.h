/*
 * Builds a whole PNG in memory and then writes it out in one go. WritePng counts the distinct
 * colours to choose palette, RGB or RGBA storage, lays out the raw bytes and sends them through
 * FilterRows, which puts a filter byte before each row, and then Compress, which returns a zlib
 * stream. PutChunk frames each part with its length and CRC. Compress sends its bits through one
 * TBitWriter, so symbols and their extra bits must be written in exactly the order a decoder reads
 * them.
 */
#pragma once
// WritePng(path, width, height, rgba): writes a PNG of width x height pixels, row by row from the
// top, each pixel 0xRRGGBBAA; false when the file cannot be written. Self-contained (no zlib):
// images of up to 256 colours are stored as palette images, and the pixel data is compressed
// with a small LZ77 coder and the fixed Huffman code of deflate, so magnified pixel art stays small.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace png_detail {

// The inversions on entry and exit cancel between calls, so passing an earlier result as crc
// continues the checksum over further data.
inline std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

inline std::uint32_t Adler32(const std::vector<std::uint8_t>& data) {
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : data) {
    // Reducing at each byte keeps both sums below 65521, so each fits its 16-bit half of the
    // result.
    a = (a + byte) % 65521u;
    b = (b + a) % 65521u;
  }
  return (b << 16) | a;
}

// Deflate writes bits from the least significant end of each byte.
class TBitWriter {
public:
  std::vector<std::uint8_t> Bytes;
  void Put(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (Used == 0) Bytes.push_back(0);
      Bytes.back() |= static_cast<std::uint8_t>(((value >> i) & 1u) << Used);
      Used = (Used + 1) & 7;
    }
  }
  // Huffman codes go most significant bit first.
  void PutCode(std::uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Put((code >> i) & 1u, 1);
  }

private:
  // Bits already filled in the last byte; 0 means the next bit opens a new byte, so bytes may be
  // appended directly before any bits are written or after the last ones.
  int Used = 0;
};

// Symbols 0-255 are literal bytes, 256 ends the block and 257 upwards are match lengths. The four
// ranges are deflate's fixed code, so no code table has to be stored in the stream.
inline void PutLiteral(TBitWriter& out, int symbol) {
  if (symbol < 144) out.PutCode(0x30 + symbol, 8);
  else if (symbol < 256) out.PutCode(0x190 + symbol - 144, 9);
  else if (symbol < 280) out.PutCode(symbol - 256, 7);
  else out.PutCode(0xC0 + symbol - 280, 8);
}

// Needs a length of 3 to 258 and a distance of 1 to 32768. Length 20 with distance 100 gives li
// 12, so symbol 269 and extra value 1 in 2 bits, then di 13 and extra value 3 in 5 bits.
inline void PutMatch(TBitWriter& out, int length, int distance) {
  static constexpr std::array<int, 29> lengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,
                                                     15, 17, 19, 23, 27, 31, 35, 43, 51,  59,
                                                     67, 83, 99, 115, 131, 163, 195, 227, 258};
  static constexpr std::array<int, 29> lengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static constexpr std::array<int, 30> distBase = {1,    2,    3,    4,    5,    7,     9,     13,
                                                   17,   25,   33,   49,   65,   97,    129,   193,
                                                   257,  385,  513,  769,  1025, 1537,  2049,  3073,
                                                   4097, 6145, 8193, 12289, 16385, 24577};
  static constexpr std::array<int, 30> distExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  // Searching from the top gives length 258 its own code without extra bits, ahead of the 227
  // entry.
  int li = 28;
  while (lengthBase[li] > length) --li;
  PutLiteral(out, 257 + li);
  out.Put(static_cast<std::uint32_t>(length - lengthBase[li]), lengthExtra[li]);
  int di = 29;
  while (distBase[di] > distance) --di;
  out.PutCode(static_cast<std::uint32_t>(di), 5);
  out.Put(static_cast<std::uint32_t>(distance - distBase[di]), distExtra[di]);
}

// zlib stream: one final deflate block with the fixed code, greedy matches from hash chains.
inline std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& data) {
  constexpr int window = 32768, minMatch = 3, maxMatch = 258, maxChain = 48;
  constexpr int hashBits = 15;
  TBitWriter out;
  out.Bytes = {0x78, 0x01};
  out.Put(1, 1);  // final block
  out.Put(1, 2);  // fixed Huffman code
  const int n = static_cast<int>(data.size());
  // head holds the newest position for each hash; prev, indexed by position modulo the window,
  // links it to the older one. -1 ends a chain.
  std::vector<int> head(1 << hashBits, -1), prev(window, -1);
  auto hashAt = [&](int i) {
    // Reads three bytes, so callers first check that i + 3 does not pass the end. Different
    // triples can share a hash, which is why the candidates are compared byte by byte.
    return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & ((1 << hashBits) - 1);
  };
  auto insert = [&](int i) {
    if (i + minMatch > n) return;
    const int h = hashAt(i);
    prev[i % window] = head[h];
    head[h] = i;
  };
  int i = 0;
  while (i < n) {
    int bestLength = 0, bestDistance = 0;
    if (i + minMatch <= n) {
      int candidate = head[hashAt(i)];
      for (int chain = 0; candidate >= 0 && i - candidate <= window && chain < maxChain; ++chain) {
        // A match may run past i into the bytes it is producing: a long run of one value becomes a
        // literal and then matches at distance 1.
        const int limit = std::min(maxMatch, n - i);
        int length = 0;
        while (length < limit && data[candidate + length] == data[i + length]) ++length;
        // Candidates come newest first, so a tie keeps the shorter distance, which needs no more
        // extra bits.
        if (length > bestLength) {
          bestLength = length;
          bestDistance = i - candidate;
          if (length == limit) break;
        }
        const int next = prev[candidate % window];
        if (next >= candidate) break;  // slot reused by a newer position
        candidate = next;
      }
    }
    if (bestLength >= minMatch) {
      PutMatch(out, bestLength, bestDistance);
      // Positions inside the match are indexed too, so later matches can start there. This comes
      // after the search, or i would find itself at distance 0.
      for (int k = 0; k < bestLength; ++k) insert(i + k);
      i += bestLength;
    } else {
      PutLiteral(out, data[i]);
      insert(i);
      ++i;
    }
  }
  PutLiteral(out, 256);
  const std::uint32_t adler = Adler32(data);
  for (int shift = 24; shift >= 0; shift -= 8) out.Bytes.push_back(static_cast<std::uint8_t>(adler >> shift));
  return out.Bytes;
}

inline std::uint8_t Paeth(int a, int b, int c) {
  // On ties the order must be a, b, c, as in the decoder. With a = 10, b = 20, c = 15, p is 15 and
  // c wins with difference 0.
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : (pb <= pc ? b : c));
}

// Per row, the filter whose output has the smallest sum of magnitudes (the usual heuristic).
inline std::vector<std::uint8_t> FilterRows(const std::vector<std::uint8_t>& raw, int rowBytes, int rows, int bpp) {
  std::vector<std::uint8_t> out;
  out.reserve(raw.size() + static_cast<std::size_t>(rows));
  std::vector<std::uint8_t> zero(static_cast<std::size_t>(rowBytes), 0), best, trial(static_cast<std::size_t>(rowBytes));
  for (int y = 0; y < rows; ++y) {
    const std::uint8_t* cur = raw.data() + static_cast<std::size_t>(y) * rowBytes;
    const std::uint8_t* up = y > 0 ? cur - rowBytes : zero.data();
    long bestScore = -1;
    int bestType = 0;
    for (int type = 0; type < 5; ++type) {
      long score = 0;
      for (int x = 0; x < rowBytes; ++x) {
        // Neighbours come from the unfiltered rows, since the decoder predicts from restored
        // bytes; those left of the image count as 0.
        const int a = x >= bpp ? cur[x - bpp] : 0, b = up[x], c = x >= bpp ? up[x - bpp] : 0;
        int predictor = 0;
        if (type == 1) predictor = a;
        else if (type == 2) predictor = b;
        else if (type == 3) predictor = (a + b) / 2;
        else if (type == 4) predictor = Paeth(a, b, c);
        trial[x] = static_cast<std::uint8_t>(cur[x] - predictor);
        // Read as signed, a difference of 255 counts as 1, since it stands for -1.
        score += std::abs(static_cast<int>(static_cast<std::int8_t>(trial[x])));
      }
      if (bestScore < 0 || score < bestScore) {
        bestScore = score;
        bestType = type;
        best = trial;
      }
    }
    out.push_back(static_cast<std::uint8_t>(bestType));
    out.insert(out.end(), best.begin(), best.end());
  }
  return out;
}

// type must have four characters. The length counts the body alone, while the CRC covers type and
// body.
inline void PutChunk(std::vector<std::uint8_t>& file, const char* type, const std::vector<std::uint8_t>& body) {
  const auto size = static_cast<std::uint32_t>(body.size());
  for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<std::uint8_t>(size >> shift));
  const std::size_t typeAt = file.size();
  file.insert(file.end(), type, type + 4);
  file.insert(file.end(), body.begin(), body.end());
  const std::uint32_t crc = Crc32(file.data() + typeAt, body.size() + 4);
  for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<std::uint8_t>(crc >> shift));
}

inline void PutBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace png_detail

inline bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& rgba) {
  using namespace png_detail;
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return false;
  std::map<std::uint32_t, int> colours;
  bool opaque = true;
  for (std::uint32_t c : rgba) {
    opaque = opaque && (c & 0xFFu) == 0xFFu;
    // Stops growing at 257 entries, enough to rule out a palette; the opacity test still runs over
    // the whole image.
    if (colours.size() <= 256) colours.emplace(c, 0);
  }
  const bool indexed = colours.size() <= 256;
  int bpp = indexed ? 1 : (opaque ? 3 : 4);
  std::vector<std::uint8_t> palette, alpha;
  if (indexed) {
    int index = 0;  // transparent entries first keep the tRNS chunk short
    // The first pass numbers colours that are not fully opaque, the second the rest. With one
    // transparent colour among three, it gets index 0 and tRNS holds a single byte; entries beyond
    // tRNS count as opaque.
    for (int pass = 0; pass < 2; ++pass)
      for (auto& [c, slot] : colours)
        if (((c & 0xFFu) != 0xFFu) == (pass == 0)) {
          slot = index++;
          palette.insert(palette.end(), {static_cast<std::uint8_t>(c >> 24), static_cast<std::uint8_t>(c >> 16),
                                         static_cast<std::uint8_t>(c >> 8)});
          if (pass == 0) alpha.push_back(static_cast<std::uint8_t>(c));
        }
  }
  std::vector<std::uint8_t> raw;
  raw.reserve(rgba.size() * static_cast<std::size_t>(bpp));
  for (std::uint32_t c : rgba) {
    if (indexed) {
      raw.push_back(static_cast<std::uint8_t>(colours[c]));
      continue;
    }
    for (int k = 0; k < bpp; ++k) raw.push_back(static_cast<std::uint8_t>(c >> (24 - 8 * k)));
  }
  std::vector<std::uint8_t> header;
  PutBigEndian(header, static_cast<std::uint32_t>(width));
  PutBigEndian(header, static_cast<std::uint32_t>(height));
  // Bit depth 8, then colour type 3 for palette, 2 for RGB or 6 for RGBA, which must agree with
  // bpp above.
  header.insert(header.end(), {8, static_cast<std::uint8_t>(indexed ? 3 : (opaque ? 2 : 6)), 0, 0, 0});
  std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(file, "IHDR", header);
  if (indexed) {
    // PLTE has to come before tRNS, and both before IDAT.
    PutChunk(file, "PLTE", palette);
    if (!alpha.empty()) PutChunk(file, "tRNS", alpha);
  }
  PutChunk(file, "IDAT", Compress(FilterRows(raw, width * bpp, height, bpp)));
  PutChunk(file, "IEND", {});
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(stream);
}
