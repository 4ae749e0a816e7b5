/*
 * Draws text through device contexts of off-screen surfaces and checks the result by reading raw
 * pixels back, once per pixel format. The fixture creates a 200 by 60 surface, attaches a palette
 * where the format needs one and fills it with pixel value 0, so a nonzero pixel afterwards is one
 * the text call wrote. Two further tests look at font selection alone: what a context reports
 * after good and failed selections, and which face a font cache opens once a font file is ruined.
 * That last one points the whole process at a private fontconfig setup and restores the
 * environment before it ends.
 */
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "display/DirectDraw.h"
#include "display/FontCache.h"

namespace {

constexpr TRgb White{255, 255, 255};
constexpr TRgb Brush{90, 40, 180};

class SurfaceText : public testing::TestWithParam<TPixelFormat> {
protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests use Surface without
    // checking it.
    ASSERT_EQ(DirectDrawCreate(Device), DD_OK);
    Device->SetCooperativeLevel(nullptr, CoopNormal);
    TSurfaceDesc desc;
    desc.Flags = SdCaps | SdWidth | SdHeight | SdPixelFormat;
    desc.Caps = CapsOffscreenPlain;
    desc.Width = 200;
    desc.Height = 60;
    desc.PixelFormat = GetParam();
    ASSERT_EQ(Device->CreateSurface(desc, Surface), DD_OK);
    if (IsPaletted(GetParam())) {
      // Only indices 1 to 3 differ from black. Raw and NearWhite rely on white being index 1 and
      // the brush index 2, so change them together.
      TPaletteEntry entries[256] = {};
      entries[1] = {White.R, White.G, White.B, 0};
      entries[2] = {Brush.R, Brush.G, Brush.B, 0};
      entries[3] = {255, 0, 0, 0};
      ASSERT_EQ(Device->CreatePalette(PaletteCaps8Bit, entries, Palette), DD_OK);
      ASSERT_EQ(Surface->SetPalette(Palette.Get()), DD_OK);
    }
    TBltFx fx;  // everything pixel value 0 to start with
    ASSERT_EQ(Surface->Blt(nullptr, nullptr, nullptr, BltColorFill, &fx), DD_OK);
  }

  std::uint32_t Raw(TRgb c) const {
    // Any colour other than these two maps to 0, the same value as the initial fill.
    if (IsPaletted(GetParam())) return c == White ? 1u : c == Brush ? 2u : 0u;
    return PackColor(GetParam(), c.R, c.G, c.B);
  }

  // Antialiased strokes: mostly white counts as text.
  bool NearWhite(std::uint32_t v) const {
    if (IsPaletted(GetParam())) return v == 1;
    std::uint8_t r, g, b;
    UnpackColor(GetParam(), v, r, g, b);
    return r >= 0xC0 && g >= 0xC0 && b >= 0xC0;
  }

  std::uint32_t Pixel(const TDeviceContext& dc, std::ptrdiff_t x, std::ptrdiff_t y) const {
    std::uint32_t v = 0;
    // The copy takes only the bytes of one pixel. At 24 bits, x = 10 starts 30 bytes into the row
    // and three bytes are read, so the top byte of v keeps its initial 0 and the value compares
    // cleanly with Raw.
    std::memcpy(&v, static_cast<const std::uint8_t*>(dc.Pixels()) + y * dc.Pitch() + x * dc.BitsPerPixel() / 8,
                static_cast<std::size_t>(dc.BitsPerPixel() / 8));
    return v;
  }

  TRef<TDirectDraw> Device;
  TRef<TSurface> Surface;
  TRef<TPalette> Palette;
};

TEST_P(SurfaceText, ArialTenPointWhiteOnAnOpaqueBrush) {
  TDeviceContext* dc = nullptr;
  ASSERT_EQ(Surface->GetDC(dc), DD_OK);
  ASSERT_TRUE(dc->SelectFont("Arial", 10));
  EXPECT_EQ(dc->FontFamily(), "Liberation Sans");
  EXPECT_EQ(dc->FontHeight(), 15);
  dc->SetTextColor(White);
  dc->SetBrush(Brush);
  int width = 0, height = 0;
  ASSERT_TRUE(dc->TextExtent("FPS : 60.00", width, height));
  EXPECT_GT(width, 40);
  EXPECT_EQ(height, 15);
  ASSERT_TRUE(dc->TextOut(10, 20, "FPS : 60.00"));

  int brush = 0, text = 0, whiteCores = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 200; ++x) {
      const std::uint32_t v = Pixel(*dc, x, y);
      // Half-open on both axes: with a height of 15 the box covers rows 20 to 34.
      const bool inBox = x >= 10 && x < 10 + width && y >= 20 && y < 20 + height;
      if (!inBox) {
        ASSERT_EQ(v, 0u) << "outside the text box at " << x << "," << y;
        continue;
      }
      ASSERT_NE(v, 0u) << "the brush leaves no hole at " << x << "," << y;
      // The counts overlap: a pure white pixel adds to both whiteCores and text, while a blended
      // edge pixel may add to none.
      brush += v == Raw(Brush);
      whiteCores += v == Raw(White);
      text += NearWhite(v);
    }
  EXPECT_GT(brush, width * height / 2) << "mostly background";
  EXPECT_GT(whiteCores, 0) << "glyph cores are the text colour itself";
  EXPECT_GT(text, 20) << "the strokes are close to the text colour";
  EXPECT_EQ(Surface->ReleaseDC(dc), DD_OK);
}

TEST_P(SurfaceText, ClearBrushDrawsOnlyGlyphsAndEdgesClip) {
  TDeviceContext* dc = nullptr;
  ASSERT_EQ(Surface->GetDC(dc), DD_OK);
  ASSERT_TRUE(dc->SelectFont("Arial", 10));
  dc->SetTextColor(White);
  dc->ClearBrush();
  ASSERT_TRUE(dc->TextOut(0, 0, "l"));
  int touched = 0;
  // Ten columns by the 15 rows of the font's height; this must be counted before a brush is set
  // below, which would fill the background too.
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 10; ++x) touched += Pixel(*dc, x, y) != 0;
  EXPECT_GT(touched, 3);
  EXPECT_LT(touched, 40) << "only the stroke of the l";

  // Text hanging over every edge is cut, never written outside the surface (ASan watches).
  dc->SetBrush(Brush);
  // The first two positions cut the text at the top left and bottom right corners; the last two
  // lie wholly outside, and that still counts as success.
  for (auto [x, y] : {std::pair{-30, -7}, std::pair{190, 55}, std::pair{-1000, 20}, std::pair{100000, 100000}})
    EXPECT_TRUE(dc->TextOut(x, y, "Walk Frame : 12"));
  // Text at 190,55 leaves ten columns and five rows on the surface, so its background must reach
  // the very last pixel.
  EXPECT_EQ(Pixel(*dc, 199, 59), Raw(Brush));
  EXPECT_TRUE(dc->TextOut(5, 5, "")) << "nothing to write is no failure";
  EXPECT_TRUE(dc->TextOut(5, 30, "롤플레잉 예제"));
  Surface->ReleaseDC(dc);
}

const TPixelFormat TextFormats[] = {Rgb565Format, Rgb555Format, Rgb888Format, Xrgb8888Format, Palette8Format};
INSTANTIATE_TEST_SUITE_P(Formats, SurfaceText, testing::ValuesIn(TextFormats),
                         [](const auto& info) {
                           // Test names must be unique and hold only letters, digits and
                           // underscores. The red mask separates formats of equal bit count, such
                           // as 565 and 555.
                           return "bits" + std::to_string(info.param.RGBBitCount) + "_red" +
                                  std::to_string(info.param.RBitMask);
                         });

TEST(SurfaceTextFonts, UnknownFaceFallsBackVisiblyAndAMissingFontWritesNothing) {
  TRef<TDirectDraw> device;
  DirectDrawCreate(device);
  device->SetCooperativeLevel(nullptr, CoopNormal);
  TSurfaceDesc desc;
  desc.Flags = SdCaps | SdWidth | SdHeight;
  desc.Width = 40;
  desc.Height = 20;
  TRef<TSurface> surface;
  ASSERT_EQ(device->CreateSurface(desc, surface), DD_OK);
  TDeviceContext* dc = nullptr;
  ASSERT_EQ(surface->GetDC(dc), DD_OK);
  EXPECT_FALSE(dc->TextOut(0, 0, "x")) << "no font selected yet";
  ASSERT_TRUE(dc->SelectFont("No Such Face Anywhere", 10));
  EXPECT_NE(dc->FontFamily(), "No Such Face Anywhere");
  // A failed selection also drops the font chosen before it: drawing then fails and the height
  // reads 0.
  EXPECT_FALSE(dc->SelectFont("Arial", 0));
  EXPECT_FALSE(dc->TextOut(0, 0, "x"));
  EXPECT_EQ(dc->FontHeight(), 0);
  surface->ReleaseDC(dc);
  // The context keeps what was selected from one GetDC to the next.
  ASSERT_EQ(surface->GetDC(dc), DD_OK);
  ASSERT_TRUE(dc->SelectFont("Arial", 10));
  surface->ReleaseDC(dc);
  ASSERT_EQ(surface->GetDC(dc), DD_OK);
  EXPECT_EQ(dc->FontFamily(), "Liberation Sans");
  surface->ReleaseDC(dc);
}

// fontconfig still names a face whose file was damaged after it looked: the text takes the next
// match. Here it knows Liberation Sans (what "Arial" gives) and DejaVu Sans, and the first is then
// overwritten.
TEST(SurfaceTextFonts, ADamagedFaceFontconfigNamesGivesWayToTheNextMatch) {
  namespace fs = std::filesystem;
  const fs::path liberation = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
  const fs::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // Skipping here comes before any file or environment change, so there is nothing to undo.
  if (!fs::exists(liberation) || !fs::exists(dejavu)) GTEST_SKIP() << "Liberation Sans or DejaVu Sans is missing";
  const fs::path dir = fs::temp_directory_path() / ("velmora-fonts-" + std::to_string(::getpid()));
  fs::create_directories(dir / "fonts");
  fs::copy_file(liberation, dir / "fonts" / liberation.filename(), fs::copy_options::overwrite_existing);
  fs::copy_file(dejavu, dir / "fonts" / dejavu.filename(), fs::copy_options::overwrite_existing);
  // The temporary stream closes at the end of the statement, so the configuration is fully on disk
  // before fontconfig loads it.
  std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?><fontconfig><dir>" << (dir / "fonts").string()
                                    << "</dir><include ignore_missing=\"yes\">/etc/fonts/conf.d</include><cachedir>"
                                    << (dir / "cache").string() << "</cachedir></fontconfig>";
  const char* kept = std::getenv("FONTCONFIG_FILE");
  // Copied because a later setenv may invalidate the text getenv points to; afterwards kept is
  // only compared with null.
  const std::string keptValue = kept != nullptr ? kept : "";
  ::setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
  // Fontconfig reads the variable when it loads its configuration, so the change takes effect only
  // after this.
  ASSERT_TRUE(FcInitReinitialize());
  {
    TFontCache sound;
    const TFontHandle* before = sound.Open("Arial", 10);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->Family, "Liberation Sans");
  }
  // Overwritten in place, as an interrupted upgrade leaves it.
  const auto size = fs::file_size(dir / "fonts" / liberation.filename());
  // Opening with in as well as the implied out avoids truncation, so the bytes are replaced in the
  // same file and its size stays as it was.
  std::ofstream(dir / "fonts" / liberation.filename(), std::ios::binary | std::ios::in)
      << std::string(static_cast<std::size_t>(size), 'Z');
  {
    // A new cache has no face left open from before, and fontconfig is not reinitialized in
    // between, so it still lists the ruined file.
    TFontCache damaged;
    const TFontHandle* after = damaged.Open("Arial", 10);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->Family, "DejaVu Sans");
  }
  if (kept != nullptr)
    ::setenv("FONTCONFIG_FILE", keptValue.c_str(), 1);
  else
    ::unsetenv("FONTCONFIG_FILE");
  // Runs after the variable is restored and before the directory goes, so later tests in this
  // process do not look for fonts there.
  FcInitReinitialize();
  fs::remove_all(dir);
}

}  // namespace
