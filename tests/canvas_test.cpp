/*
 * Checks a canvas that draws text on a surface through a device context, which it borrows at the
 * first drawing call and keeps until Release or destruction. The fixture makes a fresh DirectDraw
 * object for each test and builds offscreen surfaces from it. A surface refuses Lock while its
 * context is out, so a lock attempt tells who holds the context, and drawn pixels are read back
 * only after Release.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "app/DDCanvas.h"
#include "display/DirectDraw.h"

namespace {

constexpr TRgb White{255, 255, 255};
constexpr TRgb HudBrush{90, 40, 180};

struct TCanvasTest : ::testing::Test {
  void SetUp() override {
    ASSERT_EQ(DirectDrawCreate(DD), DD_OK);
    ASSERT_EQ(DD->SetCooperativeLevel(nullptr, CoopNormal), DD_OK);
  }
  // Uses EXPECT because a gtest ASSERT returns without a value, which does not compile in a
  // function that has a result.
  TRef<TSurface> MakeSurface(const TPixelFormat& format, std::uint32_t width = 200, std::uint32_t height = 40) {
    TRef<TSurface> s;
    EXPECT_EQ(DD->CreateSurface(OffscreenDesc(width, height, &format), s), DD_OK);
    return s;
  }
  // Undoes a successful lock at once, so the probe leaves the surface as it found it and can be
  // repeated.
  static bool Lockable(const TRef<TSurface>& s) {
    TSurfaceDesc d;
    if (s->Lock(nullptr, d, LockWait) != DD_OK) return false;
    s->Unlock(d.Surface);
    return true;
  }
  TRef<TDirectDraw> DD;
};

TEST_F(TCanvasTest, NilSurfaceIsRefused) {
  try {
    TDDCanvas canvas{TRef<TSurface>()};
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Cannot create canvas for NIL surface");
  }
}

TEST_F(TCanvasTest, TextIsWhiteOnTheBrushAtThePosition) {
  const struct {
    const char* Name;
    TPixelFormat Format;
  } formats[] = {{"5-6-5", Rgb565Format}, {"5-5-5", Rgb555Format}, {"24 bits", Rgb888Format}, {"32 bits", Xrgb8888Format}};
  constexpr int X = 17, Y = 9;
  for (const auto& f : formats) {
    SCOPED_TRACE(f.Name);
    const auto surface = MakeSurface(f.Format);
    TDDCanvas canvas(surface);
    canvas.SetFont("Arial", 10);
    canvas.SetFontColor(White);
    canvas.SetBrush(HudBrush);
    ASSERT_TRUE(canvas.TextOut(X, Y, "FPS : 60.00"));
    ASSERT_NE(canvas.DC(), nullptr);
    EXPECT_EQ(canvas.DC()->FontFamily(), "Liberation Sans");
    // The text box is measured before Release, because DC() is null afterwards; the pixel loop
    // then uses these sizes as its bounds.
    int width = 0, height = 0;
    ASSERT_TRUE(canvas.DC()->TextExtent("FPS : 60.00", width, height));
    EXPECT_EQ(height, 15);  // 10 points at 96 dpi
    canvas.Release();

    const std::uint32_t brush = PackColor(f.Format, HudBrush.R, HudBrush.G, HudBrush.B);
    const std::uint32_t white = PackColor(f.Format, 255, 255, 255);
    int brushPixels = 0, whitePixels = 0, inkPixels = 0;
    TSurfaceDesc d;
    ASSERT_EQ(surface->Lock(nullptr, d, LockWait), DD_OK);
    const int bytes = BytesPerPixelOf(f.Format);
    for (int y = 0; y < static_cast<int>(d.Height); ++y)
      for (int x = 0; x < static_cast<int>(d.Width); ++x) {
        // Starts at zero because the copy fills only 2 or 3 bytes in the smaller formats, and the
        // rest must not disturb the comparisons.
        std::uint32_t v = 0;
        std::memcpy(&v, static_cast<const std::uint8_t*>(d.Surface) + std::ptrdiff_t{y} * d.Pitch + std::ptrdiff_t{x} * bytes,
                    bytes);
        const bool inside = x >= X && x < X + width && y >= Y && y < Y + height;
        if (!inside) {
          ASSERT_EQ(v, 0u) << "outside the text box at " << x << "," << y;
          continue;
        }
        ASSERT_NE(v, 0u) << "the brush is opaque, yet " << x << "," << y << " is untouched";
        brushPixels += v == brush;
        whitePixels += v == white;
        // White differs from the brush too, so this count includes the pure white pixels as well
        // as the blended ones.
        inkPixels += v != brush;
      }
    surface->Unlock(d.Surface);
    // Anti-aliased glyphs: a few pixels reach pure white, many more blend towards it.
    EXPECT_GT(brushPixels, width * height / 2);
    EXPECT_GT(whitePixels, 0);
    EXPECT_GT(inkPixels, 60);
  }
}

TEST_F(TCanvasTest, ContextIsBorrowedOnceAndGivenBack) {
  const auto surface = MakeSurface(Rgb565Format);
  const auto countBefore = surface->RefCount();
  {
    TDDCanvas canvas(surface);
    // The canvas holds one reference of its own for its whole life, with or without a context; the
    // count must drop back once it is destroyed.
    EXPECT_EQ(surface->RefCount(), countBefore + 1);
    EXPECT_EQ(canvas.DC(), nullptr);
    EXPECT_TRUE(Lockable(surface));

    canvas.TextOut(0, 0, "Walk Frame : 6");
    TDeviceContext* const first = canvas.DC();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(Lockable(surface)) << "the context is out";
    canvas.TextOut(0, 15, "Face Count : 2");
    EXPECT_EQ(canvas.DC(), first);

    canvas.Release();
    EXPECT_EQ(canvas.DC(), nullptr);
    EXPECT_TRUE(Lockable(surface));
    canvas.Release();  // harmless
    EXPECT_TRUE(Lockable(surface));

    canvas.TextOut(0, 0, "again");
    EXPECT_FALSE(Lockable(surface));
  }  // destruction gives the context back
  EXPECT_TRUE(Lockable(surface));
  EXPECT_EQ(surface->RefCount(), countBefore);
}

TEST_F(TCanvasTest, SurfaceThatGivesNoContextFailsTheDrawingCall) {
  const auto surface = MakeSurface(Rgb565Format);
  TDDCanvas canvas(surface);
  // A lost surface yields no context, so TextOut throws and the canvas must stay without one. The
  // same canvas then has to work again after Restore.
  surface->Lose();
  EXPECT_THROW(canvas.TextOut(0, 0, "FPS : "), std::runtime_error);
  EXPECT_EQ(canvas.DC(), nullptr);
  ASSERT_EQ(surface->Restore(), DD_OK);
  EXPECT_TRUE(canvas.TextOut(0, 0, "FPS : "));
  canvas.Release();
}

}  // namespace
