#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <array>
#include <chrono>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "display/DirectDraw.h"
#include "display/PagePointer.h"
#include "display/PointerImage.h"
#include "platform/ScreenFit.h"
#include "platform/ShowCursor.h"
#include "ServerWait.h"

namespace {

// A 3 x 2 picture at (5, 4) of a 16 x 12 sheet, its middle bottom pixel colour 0:
//   red    green  blue
//   white  (0)    yellow
constexpr TRect Picture{5, 4, 8, 6};
// A pointer of one picture, shown by the window as it is.
std::span<const TRect> One(const TRect& picture) { return {&picture, 1}; }
struct TRgba {
  std::uint8_t R, G, B, A;
  friend bool operator==(const TRgba&, const TRgba&) = default;
};
constexpr TRgba Clear{0, 0, 0, 0};
constexpr TRgba PictureColours[2][3] = {{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}},
                                        {{255, 255, 255, 255}, Clear, {255, 255, 0, 255}}};

void PrintTo(const TRgba& c, std::ostream* o) { *o << +c.R << "," << +c.G << "," << +c.B << "," << +c.A; }

// Sheets in memory surfaces, on SDL's headless driver: the conversion is SDL's own.
class PointerSheet : public testing::Test {
protected:
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_EQ(DirectDrawCreate(Device), DD_OK);
    ASSERT_EQ(Device->SetCooperativeLevel(nullptr, CoopNormal), DD_OK);
  }
  void TearDown() override {
    Device.Reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // A sheet of `format` holding the picture on a field of a colour that is not 0.
  TRef<TSurface> Sheet(const TPixelFormat& format) {
    TRef<TSurface> sheet;
    TSurfaceDesc desc;
    if (Device->CreateSurface(OffscreenDesc(16, 12, &format), sheet) != DD_OK || sheet->Lock(nullptr, desc, LockWait) != DD_OK) {
      ADD_FAILURE() << "no sheet of " << format.RGBBitCount << " bits";
      return sheet;
    }
    const int bytes = static_cast<int>(format.RGBBitCount / 8);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) {
        const bool inside = x >= Picture.Left && x < Picture.Right && y >= Picture.Top && y < Picture.Bottom;
        const TRgba c = inside ? PictureColours[y - Picture.Top][x - Picture.Left] : TRgba{128, 128, 128, 255};
        std::uint32_t value = c.A == 0 ? 0 : PackColor(format, c.R, c.G, c.B);
        std::memcpy(static_cast<std::uint8_t*>(desc.Surface) + std::ptrdiff_t{y} * desc.Pitch + std::ptrdiff_t{x} * bytes, &value,
                    static_cast<std::size_t>(bytes));
      }
    sheet->Unlock(desc.Surface);
    return sheet;
  }

  TRef<TDirectDraw> Device;
};

TRgba At(const TPointerImage& image, int x, int y) {
  const std::uint8_t* p = image.Rgba.data() + (static_cast<std::size_t>(y) * image.Width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// SDL widens 16-bit channels its own way, a step off ours at the top.
bool Near(const TRgba& got, const TRgba& want) {
  auto near = [](int a, int b) { return a >= b - 1 && a <= b + 1; };
  return near(got.R, want.R) && near(got.G, want.G) && near(got.B, want.B) && got.A == want.A;
}

struct TImageCase {
  const char* Name;
  TPoint Offset;
  int Scale;
  std::int32_t Width, Height;
  TPoint Hot;
};

TEST_F(PointerSheet, ImageHoldsThePictureScaledAndTheHotSpotWhereverItLies) {
  const TImageCase cases[] = {
      {"hot spot at the top-left", {0, 0}, 1, 3, 2, {0, 0}},
      {"hot spot inside the picture", {-2, -1}, 1, 3, 2, {2, 1}},
      {"picture right of and below the hot spot", {4, 3}, 1, 7, 5, {0, 0}},
      {"hot spot right of and below the picture", {-5, -4}, 1, 6, 5, {5, 4}},
      {"picture left of the hot spot, below it", {-6, 2}, 1, 7, 4, {6, 0}},
      {"scaled, at the top-left", {0, 0}, 3, 9, 6, {0, 0}},
      {"scaled, hot spot inside", {-2, -1}, 3, 9, 6, {6, 3}},
      {"scaled, picture right and below", {4, 3}, 2, 14, 10, {0, 0}},
      {"scaled, hot spot beyond the picture", {-5, -4}, 2, 11, 9, {10, 8}},
  };
  for (const TPixelFormat& format : {Rgb565Format, Xrgb8888Format, Rgb888Format}) {
    TRef<TSurface> sheet = Sheet(format);
    ASSERT_TRUE(sheet);
    for (const TImageCase& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + ", " + std::to_string(format.RGBBitCount) + " bits");
      const std::optional<TPointerImage> image = ReadPointerImage(*sheet, Picture, c.Offset, c.Scale);
      ASSERT_TRUE(image);
      EXPECT_EQ(image->Width, c.Width);
      EXPECT_EQ(image->Height, c.Height);
      EXPECT_EQ(image->Hot, c.Hot);
      ASSERT_EQ(image->Rgba.size(), static_cast<std::size_t>(c.Width) * c.Height * 4);
      // The picture's top-left lands `offset` game pixels from the hot spot, each pixel a block.
      const int left = c.Hot.X + c.Offset.X * c.Scale, top = c.Hot.Y + c.Offset.Y * c.Scale;
      for (int y = 0; y < c.Height; ++y)
        for (int x = 0; x < c.Width; ++x) {
          const int px = x - left, py = y - top;
          const bool inside = px >= 0 && py >= 0 && px < 3 * c.Scale && py < 2 * c.Scale;
          const TRgba want = inside ? PictureColours[py / c.Scale][px / c.Scale] : Clear;
          ASSERT_PRED2(Near, At(*image, x, y), want) << "at " << x << "," << y;
        }
    }
  }
}

TEST_F(PointerSheet, NoImageFromWhatCannotBeOne) {
  TRef<TSurface> sheet = Sheet(Rgb565Format);
  TRef<TSurface> paletted;
  ASSERT_EQ(Device->CreateSurface(OffscreenDesc(16, 12, &Palette8Format), paletted), DD_OK);
  EXPECT_FALSE(ReadPointerImage(*paletted, Picture, {0, 0}, 1)) << "a paletted sheet";
  EXPECT_FALSE(ReadPointerImage(*sheet, {14, 10, 17, 12}, {0, 0}, 1)) << "a picture over the sheet's edge";
  EXPECT_FALSE(ReadPointerImage(*sheet, {-1, 0, 2, 2}, {0, 0}, 1)) << "a picture left of the sheet";
  EXPECT_FALSE(ReadPointerImage(*sheet, {5, 4, 5, 6}, {0, 0}, 1)) << "an empty picture";
  EXPECT_FALSE(ReadPointerImage(*sheet, Picture, {0, 0}, 0)) << "no scale";
  // 3 pixels wide: 170 x 3 = 510 is the largest whole factor.
  EXPECT_TRUE(ReadPointerImage(*sheet, Picture, {0, 0}, 170)) << "the largest whole factor";
  EXPECT_FALSE(ReadPointerImage(*sheet, Picture, {0, 0}, 171)) << "larger than the largest";
  EXPECT_FALSE(ReadPointerImage(*sheet, Picture, {-512, 0}, 1)) << "the hot spot too far right";
  EXPECT_FALSE(ReadPointerImage(*sheet, Picture, {0, 511}, 1)) << "the hot spot too far up";
}

// The window's pointer on a driver without cursors (the headless ones): the frame draws the
// picture itself, and the window shows no pointer.
class PagePointerHeadless : public PointerSheet {
protected:
  void SetUp() override {
    PointerSheet::SetUp();
    Window = SDL_CreateWindow("velmora test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480, 0);
    ASSERT_NE(Window, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    PublishScreenFit(Window, nullptr);
    if (Window != nullptr) SDL_DestroyWindow(Window);
    PointerSheet::TearDown();
  }
  SDL_Window* Window = nullptr;
};

TEST_F(PagePointerHeadless, FrameDrawsThePictureWhenNoCursorCanBeMade) {
  TRef<TSurface> sheet = Sheet(Rgb565Format);
  const TScreenFit fit = FitScreen(1280, 960, 640, 480);
  TPagePointer pointer(Window);
  EXPECT_FALSE(pointer.Show(sheet.Get(), One(Picture), 0, {0, 0})) << "no presenter's fit";
  PublishScreenFit(Window, &fit);
  EXPECT_FALSE(pointer.Show(nullptr, One(Picture), 0, {0, 0})) << "no sheet";
  EXPECT_FALSE(pointer.Show(sheet.Get(), One(Picture), 0, {0, 0})) << "a driver without cursors";
  EXPECT_FALSE(pointer.Show(sheet.Get(), One(Picture), 0, {0, 0})) << "the same, asked again";
  const std::array<TRect, 2> turns{Picture, Picture};
  EXPECT_FALSE(pointer.Show(sheet.Get(), turns, 1, {0, 0})) << "pictures in turn, and no server to play them";
  EXPECT_TRUE(pointer.Show(sheet.Get(), {}, 0, {0, 0})) << "no pointer is always shown";
}

// The same on an X server (tests/e2e/pointer.sh runs it under Xvfb): the window's cursor is the
// picture, made once for each place and scale, and gives way to the system's when that is shown.
class PagePointerOnScreen : public PointerSheet {
protected:
  static void SetUpTestSuite() {}
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    if (std::string_view(SDL_GetCurrentVideoDriver()) != "x11") {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      GTEST_SKIP() << "needs an X display, where tests/e2e/pointer.sh runs it";
    }
    ASSERT_EQ(DirectDrawCreate(Device), DD_OK);
    ASSERT_EQ(Device->SetCooperativeLevel(nullptr, CoopNormal), DD_OK);
    Window = SDL_CreateWindow("velmora test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480, 0);
    ASSERT_NE(Window, nullptr) << SDL_GetError();
    PublishScreenFit(Window, &Fit);
    // As the game runs: the system pointer hidden over its window.
    SetWindowCursorHidden(true);
  }
  void TearDown() override {
    if (IsSkipped()) return;
    SetWindowCursorHidden(false);
    PublishScreenFit(Window, nullptr);
    if (Window != nullptr) SDL_DestroyWindow(Window);
    PointerSheet::TearDown();
  }
  static bool Shown() { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

  TScreenFit Fit = FitScreen(640, 480, 640, 480);
  SDL_Window* Window = nullptr;
};

TEST_F(PagePointerOnScreen, CursorIsMadeOnceForEachPlaceAndScale) {
  TRef<TSurface> sheet = Sheet(Xrgb8888Format);
  constexpr TRect second{8, 4, 11, 6};
  {
    TPagePointer pointer(Window);
    ASSERT_TRUE(pointer.Show(sheet.Get(), One(Picture), 0, {0, 0})) << SDL_GetError();
    SDL_Cursor* first = SDL_GetCursor();
    EXPECT_NE(first, SDL_GetDefaultCursor());
    EXPECT_TRUE(Shown());

    ASSERT_TRUE(pointer.Show(sheet.Get(), One(second), 0, {0, 0}));
    SDL_Cursor* other = SDL_GetCursor();
    EXPECT_NE(other, first);
    ASSERT_TRUE(pointer.Show(sheet.Get(), One(Picture), 0, {0, 0}));
    EXPECT_EQ(SDL_GetCursor(), first) << "made again";
    ASSERT_TRUE(pointer.Show(sheet.Get(), One(Picture), 0, {30, 14}));
    SDL_Cursor* moved = SDL_GetCursor();
    EXPECT_NE(moved, first) << "another offset";

    Fit = FitScreen(1920, 1080, 640, 480);  // the window went full screen: scale 2
    ASSERT_TRUE(pointer.Show(sheet.Get(), One(Picture), 0, {0, 0}));
    EXPECT_NE(SDL_GetCursor(), first) << "the same cursor at another scale";
    Fit = FitScreen(640, 480, 640, 480);
    ASSERT_TRUE(pointer.Show(sheet.Get(), One(Picture), 0, {0, 0}));
    EXPECT_EQ(SDL_GetCursor(), first);

    // No pointer while the view scrolls, and the same one back after.
    EXPECT_TRUE(pointer.Show(sheet.Get(), {}, 0, {0, 0}));
    EXPECT_FALSE(Shown());
    ASSERT_TRUE(pointer.Show(sheet.Get(), One(Picture), 0, {0, 0}));
    EXPECT_TRUE(Shown());
    EXPECT_EQ(SDL_GetCursor(), first);

    // A message box gets the system's pointer, and the game's comes back after it.
    {
      const TSystemPointerShown box;
      EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
      EXPECT_TRUE(Shown());
    }
    EXPECT_EQ(SDL_GetCursor(), first);
    // So does the system pointer shown again over the window.
    SetWindowCursorHidden(false);
    EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
    EXPECT_TRUE(pointer.Show(sheet.Get(), One(Picture), 0, {0, 0}));
    EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor()) << "the game's pointer over the system's";
    SetWindowCursorHidden(true);
    EXPECT_EQ(SDL_GetCursor(), first);
  }
  // Gone with its maker: no pointer is left over the hidden system one.
  EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
  EXPECT_FALSE(Shown());
}

// What the X server shows as the pointer now: its size and its first pixel (ARGB); none when it
// cannot tell.
struct TShownPointer {
  int Width = 0, Height = 0;
  unsigned long First = 0;
  friend bool operator==(const TShownPointer&, const TShownPointer&) = default;
};
TShownPointer ShownPointer(Display* display) {
  int events = 0, errors = 0;
  if (!XFixesQueryExtension(display, &events, &errors)) return {};
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == nullptr) return {};
  const TShownPointer shown{image->width, image->height, image->pixels[0] & 0xFFFFFFFFu};
  XFree(image);
  return shown;
}

// Pictures in turn: the X server plays them over the window by itself, while the window's own
// pointer stays hidden; a message box still gets the system's pointer, and one picture goes
// back to the window's own cursor.
TEST_F(PagePointerOnScreen, PicturesInTurnArePlayedByTheServer) {
  TRef<TSurface> sheet = Sheet(Xrgb8888Format);
  const std::array<TRect, 2> turns{Picture, TRect{Picture.Left, Picture.Top + 1, Picture.Right, Picture.Bottom + 1}};
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_EQ(SDL_GetWindowWMInfo(Window, &info), SDL_TRUE);
  Display* display = info.info.x11.display;
  // The pointer over the window, where it shows what the window gives it.
  SDL_WarpMouseInWindow(Window, 320, 240);
  XSync(display, False);
  // Told of every change of the pointer the server shows, its animation's too.
  XFixesSelectCursorInput(display, DefaultRootWindow(display), XFixesDisplayCursorNotifyMask);
  // Whether the pointer shows what is wanted within `limit`.
  const auto seen = [&](const auto& wanted, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    return WaitOnServer(display, limit, [&] {
      // As the game's loop does: SDL learns that the mouse is over its window.
      SDL_PumpEvents();
      return wanted(ShownPointer(display));
    });
  };
  // Each picture is 3 x 2 with its hot spot at its top-left: the first starts red, the second,
  // a row lower, white.
  const auto red = [](const TShownPointer& p) { return p.Width == 3 && p.Height == 2 && p.First == 0xFFFF0000u; };
  const auto white = [](const TShownPointer& p) { return p.Width == 3 && p.Height == 2 && p.First == 0xFFFFFFFFu; };
  {
    TPagePointer pointer(Window);
    ASSERT_TRUE(pointer.Show(sheet.Get(), turns, 0, {0, 0}));
    EXPECT_FALSE(Shown()) << "the window's own pointer over the server's";
    EXPECT_TRUE(seen(red)) << "the first picture never showed";
    EXPECT_TRUE(seen(white)) << "the server never moved on to the second picture";
    EXPECT_TRUE(seen(red)) << "the server did not come back to the first picture";
    ASSERT_TRUE(pointer.Show(sheet.Get(), turns, 1, {0, 0}));  // the game's next frame
    {
      const TSystemPointerShown box;
      EXPECT_TRUE(Shown());
      EXPECT_TRUE(seen([&](const TShownPointer& p) { return !red(p) && !white(p) && p.Width > 0; }))
          << "the arrow stayed over a message box";
    }
    EXPECT_TRUE(seen(white)) << "the arrow did not come back after the box";
    // No pointer while the view scrolls.
    ASSERT_TRUE(pointer.Show(sheet.Get(), {}, 0, {0, 0}));
    EXPECT_TRUE(seen([&](const TShownPointer& p) { return !red(p) && !white(p); }));
    // One picture is the window's own cursor again, which holds still.
    ASSERT_TRUE(pointer.Show(sheet.Get(), One(turns[1]), 0, {0, 0}));
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(seen(white));
    EXPECT_FALSE(seen(red, std::chrono::milliseconds(300))) << "a single picture was played";  // the server would in 17 ms
  }
  EXPECT_FALSE(Shown());
  EXPECT_TRUE(seen([&](const TShownPointer& p) { return !red(p) && !white(p); })) << "the arrow outlived its maker";
}

}  // namespace
