#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "display/DirectDraw.h"
#include "media/BmpDecoder.h"
#include "media/DDUtils.h"
#include "media/Resources.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// A BMP written field by field, so tests can also write lies.
struct TBmpWriter {
  int Width = 5;
  int Height = 3;
  int Bits = 8;
  bool TopDown = false;
  bool FileHeader = true;
  std::uint32_t HeaderSize = 40;
  std::uint32_t Compression = 0;
  std::uint32_t ColorsUsed = 0;
  std::vector<std::uint32_t> Masks;              // bit fields
  std::vector<std::array<std::uint8_t, 4>> Table;  // blue, green, red, reserved
  std::function<std::uint32_t(int, int)> Value = [](int, int) { return 0u; };  // top row first

  static void Put16(TBytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  static void Put32(TBytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }

  TBytes Build() const {
    const std::size_t masksInline = HeaderSize == 40 ? Masks.size() * 4 : 0;
    const std::size_t stride = (static_cast<std::size_t>(Width) * Bits + 31) / 32 * 4;
    const std::size_t fileHeader = FileHeader ? 14 : 0;
    const std::size_t pixelsAt = fileHeader + HeaderSize + masksInline + Table.size() * 4;
    TBytes b(pixelsAt + stride * Height);
    if (FileHeader) {
      b[0] = 'B';
      b[1] = 'M';
      Put32(b, 2, static_cast<std::uint32_t>(b.size()));
      Put32(b, 10, static_cast<std::uint32_t>(pixelsAt));
    }
    const std::size_t h = fileHeader;
    Put32(b, h, HeaderSize);
    Put32(b, h + 4, static_cast<std::uint32_t>(Width));
    Put32(b, h + 8, static_cast<std::uint32_t>(TopDown ? -Height : Height));
    Put16(b, h + 12, 1);
    Put16(b, h + 14, static_cast<std::uint32_t>(Bits));
    Put32(b, h + 16, Compression);
    Put32(b, h + 32, ColorsUsed);
    for (std::size_t i = 0; i < Masks.size(); ++i) Put32(b, h + 40 + i * 4, Masks[i]);
    for (std::size_t i = 0; i < Table.size(); ++i)
      std::memcpy(&b[h + HeaderSize + masksInline + i * 4], Table[i].data(), 4);
    for (int y = 0; y < Height; ++y) {
      const std::size_t row = pixelsAt + stride * (TopDown ? y : Height - 1 - y);
      for (std::size_t x = 0; x < static_cast<std::size_t>(Width); ++x) {
        const std::uint32_t v = Value(static_cast<int>(x), y);
        switch (Bits) {
          case 1: b[row + x / 8] |= static_cast<std::uint8_t>((v & 1) << (7 - x % 8)); break;
          case 4: b[row + x / 2] |= static_cast<std::uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
          case 8: b[row + x] = static_cast<std::uint8_t>(v); break;
          case 16: Put16(b, row + x * 2, v); break;
          case 24:
            b[row + x * 3] = static_cast<std::uint8_t>(v);
            b[row + x * 3 + 1] = static_cast<std::uint8_t>(v >> 8);
            b[row + x * 3 + 2] = static_cast<std::uint8_t>(v >> 16);
            break;
          default: Put32(b, row + x * 4, v); break;
        }
      }
    }
    return b;
  }
};

std::vector<std::array<std::uint8_t, 4>> DistinctTable(int count) {
  std::vector<std::array<std::uint8_t, 4>> table;
  for (int i = 0; i < count; ++i)
    table.push_back({static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i),
                     static_cast<std::uint8_t>(i ^ 0x5A), static_cast<std::uint8_t>(i)});
  if (count > 0) table[0] = {0, 0, 0, 0};  // the sheet's black
  return table;
}

TBmpColor TableColor(const std::array<std::uint8_t, 4>& e) { return {e[2], e[1], e[0]}; }

// A palette image: index pattern over a table of 2^bits distinct colours.
TBmpWriter Paletted(int bits) {
  TBmpWriter w;
  w.Bits = bits;
  w.Table = DistinctTable(1 << bits);
  w.Value = [bits](int x, int y) { return static_cast<std::uint32_t>((x * 5 + y * 3) % (1 << bits)); };
  return w;
}

std::vector<std::uint8_t> Exactly(const TBytes& bytes, std::size_t size) {
  // A fresh allocation of exactly `size` bytes, so the sanitizer sees any read past it.
  return TBytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

struct TDecodeCase {
  const char* Name;
  std::function<TBmpWriter()> Make;
  std::function<TBmpColor(const TBmpWriter&, int, int)> Expected;
};

TBmpColor FromTable(const TBmpWriter& w, int x, int y) { return TableColor(w.Table[w.Value(x, y)]); }

constexpr std::uint32_t Rgb555[] = {0x0000, 0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x0001};
constexpr std::uint32_t Rgb565[] = {0x0000, 0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0001};
constexpr TBmpColor Primaries[] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}, {0, 0, 8}};

TBmpWriter TrueColour(int bits, const std::uint32_t* values) {
  TBmpWriter w;
  w.Bits = bits;
  w.Value = [values](int x, int y) { return values[(x + y) % 6]; };
  return w;
}

const TDecodeCase DecodeCases[] = {
    {"1 bit", [] { return Paletted(1); }, FromTable},
    {"4 bits", [] { return Paletted(4); }, FromTable},
    {"8 bits", [] { return Paletted(8); }, FromTable},
    {"8 bits, 20 colours used",
     [] {
       TBmpWriter w = Paletted(8);
       w.Table.resize(20);
       w.ColorsUsed = 20;
       w.Value = [](int x, int y) { return static_cast<std::uint32_t>((x + y * 5) % 20); };
       return w;
     },
     FromTable},
    {"8 bits, V5 header", [] { auto w = Paletted(8); w.HeaderSize = 124; return w; }, FromTable},
    {"16 bits 5-5-5", [] { return TrueColour(16, Rgb555); },
     [](const TBmpWriter&, int x, int y) { return Primaries[(x + y) % 6]; }},
    {"16 bits 5-6-5 bit fields",
     [] {
       auto w = TrueColour(16, Rgb565);
       w.Compression = 3;
       w.Masks = {0xF800, 0x07E0, 0x001F};
       return w;
     },
     [](const TBmpWriter&, int x, int y) { return Primaries[(x + y) % 6]; }},
    {"16 bits 5-6-5 bit fields in a V4 header",
     [] {
       auto w = TrueColour(16, Rgb565);
       w.Compression = 3;
       w.HeaderSize = 108;
       w.Masks = {0xF800, 0x07E0, 0x001F};
       return w;
     },
     [](const TBmpWriter&, int x, int y) { return Primaries[(x + y) % 6]; }},
    {"24 bits",
     [] {
       TBmpWriter w;
       w.Bits = 24;
       w.Value = [](int x, int y) { return static_cast<std::uint32_t>(x * 0x112233 + y * 0x405060) & 0xFFFFFF; };
       return w;
     },
     [](const TBmpWriter& w, int x, int y) {
       const std::uint32_t v = w.Value(x, y);
       return TBmpColor{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                        static_cast<std::uint8_t>(v)};
     }},
    {"32 bits, top byte ignored",
     [] {
       TBmpWriter w;
       w.Bits = 32;
       w.Value = [](int x, int y) { return 0xAB000000u | ((x * 0x132435u + y * 0x0A0B0Cu) & 0xFFFFFF); };
       return w;
     },
     [](const TBmpWriter& w, int x, int y) {
       const std::uint32_t v = w.Value(x, y);
       return TBmpColor{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                        static_cast<std::uint8_t>(v)};
     }},
};

class DecodeTest : public ::testing::TestWithParam<TDecodeCase> {};

TEST_P(DecodeTest, EveryRowOrderAndFormDecodesAndEveryPrefixIsRejected) {
  for (const bool topDown : {false, true})
    for (const bool fileHeader : {true, false}) {
      SCOPED_TRACE(std::string(topDown ? "top-down" : "bottom-up") + (fileHeader ? ", file" : ", resource"));
      TBmpWriter w = GetParam().Make();
      w.TopDown = topDown;
      w.FileHeader = fileHeader;
      const TBytes bytes = w.Build();
      const auto image = DecodeBmp(bytes);
      ASSERT_TRUE(image);
      EXPECT_EQ(image->Width, w.Width);
      EXPECT_EQ(image->Height, w.Height);
      ASSERT_EQ(image->Pixels.size(), static_cast<std::size_t>(w.Width * w.Height));
      EXPECT_EQ(image->HasIndices(), w.Bits <= 8);
      for (int y = 0; y < w.Height; ++y)
        for (int x = 0; x < w.Width; ++x) {
          const TBmpColor want = GetParam().Expected(w, x, y);
          const TBmpColor got = image->Pixels[y * w.Width + x];
          ASSERT_EQ(got, want) << "pixel " << x << "," << y << " got " << int(got.R) << " " << int(got.G) << " "
                               << int(got.B);
          if (w.Bits <= 8) {
            ASSERT_EQ(image->Indices[y * w.Width + x], w.Value(x, y));
          }
        }
      for (std::size_t size = 0; size < bytes.size(); ++size)
        ASSERT_FALSE(DecodeBmp(Exactly(bytes, size))) << "accepted a prefix of " << size << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeTest, ::testing::ValuesIn(DecodeCases),
                         [](const auto& info) {
                           std::string name;
                           for (const char c : std::string(info.param.Name))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

void Poke32(TBytes& b, std::size_t at, std::uint32_t v) { TBmpWriter::Put32(b, at, v); }
void Poke16(TBytes& b, std::size_t at, std::uint32_t v) { TBmpWriter::Put16(b, at, v); }

TEST(DecodeBmp, LyingHeadersAreRejected) {
  const TBytes good = Paletted(8).Build();
  ASSERT_TRUE(DecodeBmp(good));
  const struct {
    const char* Name;
    std::function<void(TBytes&)> Lie;
  } lies[] = {
      {"pixels at the end", [](TBytes& b) { Poke32(b, 10, static_cast<std::uint32_t>(b.size())); }},
      {"pixels far past the end", [](TBytes& b) { Poke32(b, 10, 0xFFFFFFF0u); }},
      {"one row more than present", [](TBytes& b) { Poke32(b, 22, 4); }},
      {"a thousand rows", [](TBytes& b) { Poke32(b, 22, 1000); }},
      {"wider than the rows", [](TBytes& b) { Poke32(b, 18, 100); }},
      {"huge width", [](TBytes& b) { Poke32(b, 18, 0x7FFFFFFF); }},
      {"negative width", [](TBytes& b) { Poke32(b, 18, static_cast<std::uint32_t>(-5)); }},
      {"zero height", [](TBytes& b) { Poke32(b, 22, 0); }},
      {"most negative height", [](TBytes& b) { Poke32(b, 22, 0x80000000u); }},
      {"7 bits", [](TBytes& b) { Poke16(b, 28, 7); }},
      {"no planes", [](TBytes& b) { Poke16(b, 26, 0); }},
      {"run-length coded", [](TBytes& b) { Poke32(b, 30, 1); }},
      {"bit fields on 8 bits", [](TBytes& b) { Poke32(b, 30, 3); }},
      {"core header size", [](TBytes& b) { Poke32(b, 14, 12); }},
      {"header larger than the file", [](TBytes& b) { Poke32(b, 14, 0xFFFFFFFFu); }},
      {"not a bitmap", [](TBytes& b) { b[1] = 'X'; }},
  };
  for (const auto& lie : lies) {
    TBytes bad = good;
    lie.Lie(bad);
    EXPECT_FALSE(DecodeBmp(bad)) << lie.Name;
  }
}

TEST(DecodeBmp, ColourCountIsClampedAndIndicesPastTheTableReadBlack) {
  TBmpWriter w = Paletted(8);
  w.ColorsUsed = 0xFFFFFFFFu;
  auto image = DecodeBmp(w.Build());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Table.size(), 256u);

  w = Paletted(8);
  w.Table.resize(2);
  w.ColorsUsed = 2;
  w.Value = [](int x, int) { return static_cast<std::uint32_t>(x * 60); };
  image = DecodeBmp(w.Build());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Indices[1], 60);
  EXPECT_EQ(image->Pixels[1], TBmpColor{});
}

// ---- conversion to surface formats

struct TFormatCase {
  const char* Name;
  TPixelFormat Format;
};
const TFormatCase Formats[] = {
    {"8-bit palette", Palette8Format}, {"5-6-5", Rgb565Format}, {"5-5-5", Rgb555Format},
    {"24 bits", Rgb888Format},         {"32 bits", Xrgb8888Format},
};

TEST(BitmapColorToPixel, BlackIsZeroAndNothingElseIs) {
  for (const auto& f : Formats) {
    SCOPED_TRACE(f.Name);
    EXPECT_EQ(BitmapColorToPixel(f.Format, {0, 0, 0}), 0u);
    const std::uint32_t white = IsPaletted(f.Format) ? 255u : f.Format.RBitMask | f.Format.GBitMask | f.Format.BBitMask;
    EXPECT_EQ(BitmapColorToPixel(f.Format, {255, 255, 255}), white);
    if (!IsPaletted(f.Format)) {
      EXPECT_EQ(BitmapColorToPixel(f.Format, {255, 0, 0}), f.Format.RBitMask);
      EXPECT_EQ(BitmapColorToPixel(f.Format, {0, 0, 255}), f.Format.BBitMask);
    }
    for (int r = 0; r < 12; ++r)
      for (int g = 0; g < 12; ++g)
        for (int b = 0; b < 12; ++b) {
          if (r + g + b == 0) continue;
          const std::uint32_t p = BitmapColorToPixel(f.Format, {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)});
          ASSERT_NE(p, 0u) << r << "," << g << "," << b;
        }
    EXPECT_EQ(BitmapColorToPixel(f.Format, {1, 1, 1}), IsPaletted(f.Format) ? 1u : (f.Format.RGBBitCount >= 24 ? 0x010101u : 1u));
  }
}

std::uint32_t ReadPixel(const TSurfaceDesc& d, int x, int y) {
  const int bytes = BytesPerPixelOf(d.PixelFormat);
  const auto* p = static_cast<const std::uint8_t*>(d.Surface) + std::ptrdiff_t{y} * d.Pitch + std::ptrdiff_t{x} * bytes;
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return v;
}

// Runs `look` on the locked pixels of the surface.
void Inspect(const TRef<TSurface>& s, const std::function<void(const TSurfaceDesc&)>& look) {
  TSurfaceDesc d;
  ASSERT_EQ(s->Lock(nullptr, d, LockWait), DD_OK);
  look(d);
  ASSERT_EQ(s->Unlock(d.Surface), DD_OK);
}

void Fill(const TRef<TSurface>& s, std::uint8_t byte) {
  TSurfaceDesc d;
  ASSERT_EQ(s->Lock(nullptr, d, LockWait), DD_OK);
  std::memset(d.Surface, byte, static_cast<std::size_t>(d.Pitch) * d.Height);
  ASSERT_EQ(s->Unlock(d.Surface), DD_OK);
}

TRef<TDirectDraw> Device() {
  TRef<TDirectDraw> dd;
  EXPECT_EQ(DirectDrawCreate(dd), DD_OK);
  EXPECT_EQ(dd->SetCooperativeLevel(nullptr, CoopNormal), DD_OK);
  return dd;
}

TRef<TSurface> MakeSurface(const TRef<TDirectDraw>& dd, int width, int height, const TPixelFormat& format) {
  TRef<TSurface> s;
  EXPECT_EQ(dd->CreateSurface(OffscreenDesc(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), &format), s),
            DD_OK);
  return s;
}

TEST(CopyBitmapToSurface, PaletteAndTrueColourImagesInEverySurfaceFormat) {
  const auto dd = Device();
  TBmpWriter paletted = Paletted(8);
  paletted.Table[7] = {2, 1, 1, 0};  // dark enough to round to 0 in 16 bits
  TBmpWriter rgb;
  rgb.Bits = 24;
  rgb.Value = [](int x, int y) { return x == 0 ? 0u : static_cast<std::uint32_t>(0x030201 * (x + y)); };
  const auto palImage = DecodeBmp(paletted.Build());
  const auto rgbImage = DecodeBmp(rgb.Build());
  ASSERT_TRUE(palImage && rgbImage);

  for (const auto& f : Formats) {
    SCOPED_TRACE(f.Name);
    for (const TBmpImage* image : {&*palImage, &*rgbImage}) {
      const auto s = MakeSurface(dd, image->Width, image->Height, f.Format);
      ASSERT_TRUE(s);
      Fill(s, 0xEE);
      CopyBitmapToSurface(s, *image, 0, 0, 0, 0);
      Inspect(s, [&](const TSurfaceDesc& d) {
        for (int y = 0; y < image->Height; ++y)
          for (int x = 0; x < image->Width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * image->Width + x;
            const std::uint32_t got = ReadPixel(d, x, y);
            if (image->HasIndices() && IsPaletted(f.Format)) {
              ASSERT_EQ(got, image->Indices[i]);
            } else {
              ASSERT_EQ(got, BitmapColorToPixel(f.Format, image->Pixels[i]));
              ASSERT_EQ(got == 0, image->Pixels[i].IsBlack()) << x << "," << y;
            }
          }
      });
    }
  }
}

TEST(CopyBitmapToSurface, SourceRectangleIsScaledOntoTheWholeSurface) {
  const auto dd = Device();
  TBmpWriter w;
  w.Width = 8;
  w.Height = 6;
  w.Bits = 24;
  w.Value = [](int x, int y) { return static_cast<std::uint32_t>(0x100000 * (x + 1) + 0x100 * (y + 1)); };
  const auto image = DecodeBmp(w.Build());
  ASSERT_TRUE(image);
  const auto s = MakeSurface(dd, 8, 6, Xrgb8888Format);
  CopyBitmapToSurface(s, *image, 2, 3, 4, 3);  // 4 x 3 source doubled
  Inspect(s, [&](const TSurfaceDesc& d) {
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(ReadPixel(d, x, y), w.Value(2 + x / 2, 3 + y / 2)) << x << "," << y;
  });

  Fill(s, 0x11);
  CopyBitmapToSurface(s, *image, 6, 0, 4, 0);  // reaches past the bitmap: nothing copied
  CopyBitmapToSurface(s, TBmpImage{}, 0, 0, 0, 0);
  CopyBitmapToSurface(TRef<TSurface>(), *image, 0, 0, 0, 0);
  Inspect(s, [](const TSurfaceDesc& d) { EXPECT_EQ(ReadPixel(d, 3, 3), 0x11111111u); });
}

// ---- search order, in a scratch current directory

class BitmapFiles : public ::testing::Test {
protected:
  void SetUp() override {
    Saved = std::filesystem::current_path();
    char pattern[] = "/tmp/velmora_bitmap_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
    std::filesystem::current_path(Dir);
    DD = Device();
  }
  void TearDown() override {
    std::filesystem::current_path(Saved);
    std::filesystem::remove_all(Dir);
  }
  static void Write(const std::string& name, const TBytes& bytes) {
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  // A plain-colour 24-bit bitmap of the given size.
  static TBytes Plain(int width, int height, std::uint32_t rgb) {
    TBmpWriter w;
    w.Width = width;
    w.Height = height;
    w.Bits = 24;
    w.Value = [rgb](int, int) { return rgb; };
    return w.Build();
  }
  static std::uint32_t Corner(const TRef<TSurface>& s) {
    std::uint32_t v = 0;
    Inspect(s, [&](const TSurfaceDesc& d) { v = ReadPixel(d, 0, 0); });
    return v;
  }
  static std::pair<std::uint32_t, std::uint32_t> Size(const TRef<TSurface>& s) {
    TSurfaceDesc d;
    EXPECT_EQ(s->GetSurfaceDesc(d), DD_OK);
    return {d.Width, d.Height};
  }

  std::filesystem::path Saved, Dir;
  TRef<TDirectDraw> DD;
};

TEST_F(BitmapFiles, ResourceWinsOverFilesWhateverTheCase) {
  const auto resource = DecodeBmp(FindResource("VURO1"));
  ASSERT_TRUE(resource);
  Write("Vuro1.BMP", Plain(3, 3, 0x123456));
  Write("Vuro1.DAT", Plain(4, 4, 0x654321));
  for (const char* name : {"Vuro1", "vuro1", "VURO1"}) {
    const auto s = LoadBitmapSurface(DD, name, 0, 0, true);
    ASSERT_TRUE(s) << name;
    EXPECT_EQ(Size(s), std::make_pair(std::uint32_t(resource->Width), std::uint32_t(resource->Height)));
  }
  EXPECT_EQ(NumberedName("Vuro", 1), "Vuro1");
  EXPECT_EQ(NumberedName("Vuro", 0), "Vuro0");
  EXPECT_EQ(NumberedName("Sheet", 12), "Sheet12");
}

TEST_F(BitmapFiles, BmpBeforeDatAndDatOnlyForNewSurfaces) {
  const std::uint32_t bmpColour = PackColor(Xrgb8888Format, 0x12, 0x34, 0x56);
  Write("Probe.BMP", Plain(3, 2, 0x123456));
  Write("Probe.DAT", Plain(4, 4, 0x654321));
  auto s = LoadBitmapSurface(DD, "Probe", 0, 0, true);
  ASSERT_TRUE(s);
  EXPECT_EQ(Size(s), std::make_pair(3u, 2u));
  EXPECT_EQ(Corner(s), bmpColour);

  std::filesystem::remove("Probe.BMP");
  s = LoadBitmapSurface(DD, "Probe", 0, 0, false);
  ASSERT_TRUE(s);
  EXPECT_EQ(Size(s), std::make_pair(4u, 4u));
  Fill(s, 0x22);
  ReloadBitmapSurface(s, "Probe");  // no ".DAT" here: unchanged
  EXPECT_EQ(Corner(s), 0x22222222u);
  EXPECT_THROW(LoadBitmapPalette(DD, "Probe"), std::runtime_error);

  Write("Probe.BMP", Plain(4, 4, 0x123456));
  ReloadBitmapSurface(s, "Probe");
  EXPECT_EQ(Corner(s), bmpColour);
}

TEST_F(BitmapFiles, BadBitmapsCountAsMissing) {
  TBytes truncated = Plain(4, 4, 0x123456);
  truncated.resize(truncated.size() - 1);
  Write("Probe.BMP", truncated);
  EXPECT_FALSE(LoadBitmapSurface(DD, "Probe", 0, 0, true));
  Write("Probe.DAT", Plain(2, 2, 0x010203));  // the search goes on past a bad ".BMP"
  const auto s = LoadBitmapSurface(DD, "Probe", 0, 0, true);
  ASSERT_TRUE(s);
  EXPECT_EQ(Size(s), std::make_pair(2u, 2u));
  Write("Empty.BMP", {});
  EXPECT_FALSE(LoadBitmapSurface(DD, "Empty", 0, 0, true));
  EXPECT_FALSE(LoadBitmapSurface(DD, "Nowhere", 0, 0, true));
}

TEST_F(BitmapFiles, RequestedSizeScalesAndEmptyNameGivesBlankSurface) {
  TBmpWriter w;
  w.Width = 64;
  w.Height = 48;
  w.Bits = 24;
  w.Value = [](int x, int y) { return static_cast<std::uint32_t>((x << 16) | (y << 8) | 1); };
  Write("Probe.BMP", w.Build());
  const auto half = LoadBitmapSurface(DD, "Probe", 32, 24, true);
  ASSERT_TRUE(half);
  EXPECT_EQ(Size(half), std::make_pair(32u, 24u));
  Inspect(half, [&](const TSurfaceDesc& d) {
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x) ASSERT_EQ(ReadPixel(d, x, y), w.Value(2 * x, 2 * y));
  });
  const auto wide = LoadBitmapSurface(DD, "Probe", 128, 0, true);
  ASSERT_TRUE(wide);
  EXPECT_EQ(Size(wide), std::make_pair(128u, 48u));

  const auto blank = LoadBitmapSurface(DD, "", 100, 50, true);
  ASSERT_TRUE(blank);
  EXPECT_EQ(Size(blank), std::make_pair(100u, 50u));
}

TEST_F(BitmapFiles, ReloadRestoresALostSurfaceAndFailsQuietlyWhenItCannotWrite) {
  const auto s = LoadBitmapSurface(DD, "Vuro1", 0, 0, true);
  ASSERT_TRUE(s);
  std::vector<std::uint8_t> original;
  Inspect(s, [&](const TSurfaceDesc& d) {
    const auto* p = static_cast<const std::uint8_t*>(d.Surface);
    original.assign(p, p + static_cast<std::size_t>(d.Pitch) * d.Height);
  });
  s->Lose();
  ReloadBitmapSurface(s, "Vuro1");
  EXPECT_FALSE(s->IsLost());
  Inspect(s, [&](const TSurfaceDesc& d) {
    EXPECT_EQ(std::memcmp(d.Surface, original.data(), original.size()), 0);
  });

  // With its context lent out the surface refuses the copy: no crash, no change.
  Fill(s, 0x33);
  TDeviceContext* dc = nullptr;
  ASSERT_EQ(s->GetDC(dc), DD_OK);
  ReloadBitmapSurface(s, "Vuro1");
  ClearSurface(s, 0);
  ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
  EXPECT_EQ(Corner(s), 0x33333333u);
}

// ---- palettes

TBytes PaletteBitmap(int bits, int colours, bool fileHeader) {
  TBmpWriter w = Paletted(bits);
  w.FileHeader = fileHeader;
  w.Table = DistinctTable(colours);
  w.ColorsUsed = static_cast<std::uint32_t>(colours);
  return w.Build();
}

std::vector<TPaletteEntry> Entries(const TRef<TPalette>& p) {
  std::vector<TPaletteEntry> e(PaletteSize);
  EXPECT_EQ(p->GetEntries(0, 0, PaletteSize, e.data()), DD_OK);
  return e;
}

TEST(Palette, DefaultRampLevels) {
  const TPaletteColors ramp = DefaultPaletteColors();
  constexpr std::uint8_t levels8[] = {0, 36, 72, 109, 145, 182, 218, 255};
  constexpr std::uint8_t levels4[] = {0, 85, 170, 255};
  for (int i = 0; i < PaletteSize; ++i)
    ASSERT_EQ(ramp[i], (TPaletteEntry{levels8[i >> 5], levels8[(i >> 2) & 7], levels4[i & 3], 0})) << i;
  EXPECT_EQ(ramp[16], (TPaletteEntry{0, 145, 0, 0}));
  EXPECT_EQ(ramp[255], (TPaletteEntry{255, 255, 255, 0}));

  const auto dd = Device();
  const auto palette = LoadBitmapPalette(dd, "");
  ASSERT_TRUE(palette);
  EXPECT_EQ(Entries(palette), std::vector<TPaletteEntry>(ramp.begin(), ramp.end()));
}

TEST(Palette, ResourceTableOverRamp) {
  const TPaletteColors ramp = DefaultPaletteColors();
  struct {
    const char* Name;
    TBytes Data;
    int Colours;
  } cases[] = {
      {"16 colours", PaletteBitmap(4, 16, false), 16},
      {"16 colours behind a file header", PaletteBitmap(4, 16, true), 16},
      {"24 bits", [] { TBmpWriter w; w.Bits = 24; w.FileHeader = false; return w.Build(); }(), 0},
      {"more than 256 claimed", [] { auto b = PaletteBitmap(8, 256, false); Poke32(b, 32, 100000); return b; }(), 256},
      {"header below 40", [] { auto b = PaletteBitmap(8, 256, false); Poke32(b, 0, 39); return b; }(), 0},
      {"table cut short", [] { auto b = PaletteBitmap(8, 256, false); b.resize(40 + 10 * 4 + 2); return b; }(), 10},
      {"shorter than a header", TBytes(30, 0x28), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPaletteColors got = ramp;
    EXPECT_EQ(ReadResourcePalette(Exactly(c.Data, c.Data.size()), got), c.Colours);
    const auto table = DistinctTable(256);
    for (int i = 0; i < PaletteSize; ++i) {
      const TPaletteEntry want = i < c.Colours ? TPaletteEntry{table[i][2], table[i][1], table[i][0], 0} : ramp[i];
      ASSERT_EQ(got[i], want) << i;
    }
  }

  const auto dd = Device();
  const auto palette = LoadBitmapPalette(dd, "vuro1");
  ASSERT_TRUE(palette);
  TPaletteColors sheet = ramp;
  ReadResourcePalette(FindResource("VURO1"), sheet);
  EXPECT_EQ(Entries(palette), std::vector<TPaletteEntry>(sheet.begin(), sheet.end()));
  EXPECT_EQ(Entries(palette)[0], (TPaletteEntry{0, 0, 0, 0}));
}

TEST(Palette, FileTableKeepsReservedBytesAndCountsAreClamped) {
  const TPaletteColors ramp = DefaultPaletteColors();
  const auto table = DistinctTable(256);
  struct {
    const char* Name;
    TBytes Data;
    int Colours;
  } cases[] = {
      {"16 colours", PaletteBitmap(4, 16, true), 16},
      {"256 colours", PaletteBitmap(8, 256, true), 256},
      {"more than 256 claimed", [] { auto b = PaletteBitmap(8, 256, true); Poke32(b, 46, 0xFFFFFFFFu); return b; }(), 256},
      {"V5 header", [] { auto w = Paletted(8); w.HeaderSize = 124; return w.Build(); }(), 0},
      {"24 bits", [] { TBmpWriter w; w.Bits = 24; return w.Build(); }(), 0},
      {"headers only", [] { auto b = PaletteBitmap(8, 256, true); b.resize(54); return b; }(), 0},
      {"shorter than its headers", [] { auto b = PaletteBitmap(8, 256, true); b.resize(50); return b; }(), 0},
      {"empty", TBytes{}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPaletteColors got = ramp;
    EXPECT_EQ(ReadFilePalette(Exactly(c.Data, c.Data.size()), got), c.Colours);
    for (int i = 0; i < PaletteSize; ++i) {
      const TPaletteEntry want = i < c.Colours ? TPaletteEntry{table[i][2], table[i][1], table[i][0], table[i][3]} : ramp[i];
      ASSERT_EQ(got[i], want) << i;
    }
  }
}

TEST_F(BitmapFiles, PaletteFromFileAndMissingFileThrows) {
  Write("Probe.BMP", PaletteBitmap(4, 16, true));
  const auto palette = LoadBitmapPalette(DD, "Probe");
  ASSERT_TRUE(palette);
  const auto e = Entries(palette);
  const auto table = DistinctTable(16);
  EXPECT_EQ(e[5], (TPaletteEntry{table[5][2], table[5][1], table[5][0], table[5][3]}));
  EXPECT_EQ(e[16], (TPaletteEntry{0, 145, 0, 0}));

  try {
    LoadBitmapPalette(DD, "Nowhere");
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Cannot open file \"Nowhere.BMP\"");
  }
}

// ---- clearing

TEST(ClearSurface, FillsEveryFormatWithTheColour) {
  const auto dd = Device();
  for (const auto& f : Formats) {
    SCOPED_TRACE(f.Name);
    const auto s = MakeSurface(dd, 37, 11, f.Format);
    Fill(s, 0xA5);
    ClearSurface(s, 0);
    Inspect(s, [](const TSurfaceDesc& d) {
      for (std::uint32_t y = 0; y < d.Height; ++y)
        for (std::uint32_t x = 0; x < d.Width; ++x) ASSERT_EQ(ReadPixel(d, int(x), int(y)), 0u);
    });
  }
  const auto s = MakeSurface(dd, 640, 480, Rgb565Format);
  ClearSurface(s, 0xF81F);
  Inspect(s, [](const TSurfaceDesc& d) {
    EXPECT_EQ(ReadPixel(d, 0, 0), 0xF81Fu);
    EXPECT_EQ(ReadPixel(d, 639, 479), 0xF81Fu);
  });
  ClearSurface(TRef<TSurface>(), 0);
}

}  // namespace
