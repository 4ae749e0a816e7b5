// A scrolled view moved by the X server (tests/e2e/window_scroll.sh runs these under Xvfb):
// what the window shows after a moved frame is what it shows when that frame is sent whole.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "display/SurfaceOutput.h"
#include "display/WindowScroll.h"
#include "ServerWait.h"

namespace {

constexpr std::int32_t GameWidth = 320, GameHeight = 240;

// A 16-bit frame whose pixels all differ, so that only what truly moved matches.
struct TLand {
  std::vector<std::uint16_t> Pixels = std::vector<std::uint16_t>(std::size_t{GameWidth} * GameHeight);
  TPoint At;  // where its land starts
  explicit TLand(TPoint at = {}) : At(at) {
    for (std::int32_t y = 0; y < GameHeight; ++y)
      for (std::int32_t x = 0; x < GameWidth; ++x)
        Pixels[static_cast<std::size_t>(y) * GameWidth + static_cast<std::size_t>(x)] =
            static_cast<std::uint16_t>((x - at.X) * 37 + (y - at.Y) * 1013 + 7);
  }
  TFrame Frame(TPoint moved = {}) const {
    return TFrame{reinterpret_cast<const std::uint8_t*>(Pixels.data()), GameWidth * 2,
                  GameWidth, GameHeight, Rgb565Format, nullptr, nullptr, moved};
  }
};

class WindowScrollOnScreen : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    if (std::string_view(SDL_GetCurrentVideoDriver()) != "x11") {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      GTEST_SKIP() << "needs an X display, where tests/e2e/window_scroll.sh runs it";
    }
    Window = SDL_CreateWindow("velmora test", 0, 0, 640, 480, SDL_WINDOW_BORDERLESS);
    ASSERT_NE(Window, nullptr) << SDL_GetError();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_EQ(SDL_GetWindowWMInfo(Window, &info), SDL_TRUE);
    Connection = info.info.x11.display;
    XWindow = info.info.x11.window;
    ASSERT_TRUE(Viewable(XWindow)) << "the window never showed";
    Output = std::make_unique<TSurfaceOutput>(Window);
  }
  void TearDown() override {
    if (IsSkipped()) return;
    Output.reset();
    if (Cover != 0) XDestroyWindow(Connection, Cover);
    if (Window != nullptr) SDL_DestroyWindow(Window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Waits a while for an X window to be on the screen, as mapping it takes the server's turn.
  bool Viewable(::Window id) {
    return WaitOnServer(Connection, std::chrono::seconds(10), [&] {
      SDL_PumpEvents();
      XWindowAttributes attributes;
      return XGetWindowAttributes(Connection, id, &attributes) != 0 && attributes.map_state == IsViewable;
    });
  }
  void Present(const TFrame& frame) {
    Output->Draw(frame, Fit);
    Output->Show();
  }
  // What the window shows, pixel by pixel, where no other window lies over it.
  std::vector<std::uint32_t> Shown() {
    XSync(Connection, False);
    XImage* image = XGetImage(Connection, XWindow, 0, 0, 640, 480, AllPlanes, ZPixmap);
    std::vector<std::uint32_t> pixels;
    if (image == nullptr) return pixels;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        pixels.push_back(CoverAt(x, y) ? 0 : static_cast<std::uint32_t>(XGetPixel(image, x, y)));
    XDestroyImage(image);
    return pixels;
  }
  // The same frame sent whole.
  std::vector<std::uint32_t> ShownWhole(const TFrame& frame) {
    Output->Invalidate();
    Present(frame);
    return Shown();
  }
  bool CoverAt(int x, int y) const { return Cover != 0 && x >= 400 && y >= 100 && y < 300; }
  // Another window over the right of ours, as a player's other program may lie.
  void PutCover() {
    int left = 0, top = 0;
    ::Window child = 0;
    XTranslateCoordinates(Connection, XWindow, DefaultRootWindow(Connection), 0, 0, &left, &top, &child);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0x00FF00;
    // Its mapping is told to this connection, which wakes the wait below.
    attributes.event_mask = StructureNotifyMask;
    Cover = XCreateWindow(Connection, DefaultRootWindow(Connection), left + 400, top + 100, 400, 200, 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask,
                          &attributes);
    XMapRaised(Connection, Cover);
    ASSERT_TRUE(Viewable(Cover));
  }

  TScreenFit Fit = FitScreen(640, 480, GameWidth, GameHeight);
  SDL_Window* Window = nullptr;
  Display* Connection = nullptr;
  ::Window XWindow = 0;
  ::Window Cover = 0;
  std::unique_ptr<TSurfaceOutput> Output;
};

TEST_F(WindowScrollOnScreen, AMovedFrameShowsAsTheFrameSentWhole) {
  ASSERT_EQ(Fit.Scale, 2);
  struct TCase {
    TPoint Moved, Hint;
    bool ByTheServer;
  };
  for (const TCase& c : {
           TCase{{-3, 0}, {-3, 0}, true},
           TCase{{0, 2}, {0, 2}, true},
           TCase{{0, -2}, {0, -2}, true},
           TCase{{5, -2}, {5, -2}, true},
           TCase{{-30, 14}, {-30, 14}, true},
           TCase{{3, 0}, {3, 0}, false},  // straight right: cheaper sent than moved
           TCase{{4, 1}, {-4, 1}, true},  // a wrong hint: moved, and the rest still sent
           TCase{{0, 0}, {-6, 0}, true},
           TCase{{2, 0}, {-GameWidth, 0}, false},
       }) {
    SCOPED_TRACE(testing::Message() << "moved " << c.Moved.X << ", " << c.Moved.Y << ", told " << c.Hint.X << ", "
                                    << c.Hint.Y);
    const TLand before, after(c.Moved);
    TLand stepped = after;
    stepped.Pixels[std::size_t{120} * GameWidth + 160] ^= 0xF800;  // a person stepped too
    Output->Invalidate();
    Present(before.Frame());
    const std::uint64_t moves = Output->MovesMade();
    Present(stepped.Frame(c.Hint));
    EXPECT_EQ(Output->MovesMade(), moves + (c.ByTheServer ? 1 : 0));
    const std::vector<std::uint32_t> moved = Shown();
    ASSERT_FALSE(moved.empty());
    EXPECT_TRUE(moved == ShownWhole(stepped.Frame()));
  }
}

// Over what another window covers, the server holds nothing to move: the frame goes out whole,
// and moves wait a while.
TEST_F(WindowScrollOnScreen, ACoveredWindowGetsTheFrameWhole) {
  PutCover();
  const TLand before, after({-6, 3});
  Present(before.Frame());
  const std::uint64_t moves = Output->MovesMade();
  Present(after.Frame({-6, 3}));
  EXPECT_EQ(Output->MovesMade(), moves) << "what moved in from under the cover was not there";
  const std::vector<std::uint32_t> moved = Shown();
  EXPECT_TRUE(moved == ShownWhole(after.Frame()));
  const TLand further({-12, 6});
  Present(further.Frame({-6, 3}));
  EXPECT_EQ(Output->MovesMade(), moves) << "resting";
  EXPECT_TRUE(Shown() == ShownWhole(further.Frame()));
}

TEST_F(WindowScrollOnScreen, TheServerSaysWhetherAMoveCameWhole) {
  TWindowScroll scroll(Window);
  ASSERT_TRUE(scroll.Possible());
  EXPECT_TRUE(scroll.MovedWhole()) << "nothing moved";
  scroll.Move({0, 0, 640, 480}, {-8, 4});
  EXPECT_TRUE(scroll.MovedWhole());
  scroll.Move({0, 0, 640, 480}, {700, 0});
  EXPECT_TRUE(scroll.MovedWhole()) << "moved out of the area: nothing to copy";
  PutCover();
  scroll.Move({0, 0, 640, 480}, {-8, 4});
  EXPECT_FALSE(scroll.MovedWhole()) << "from under the cover";
  scroll.Move({0, 0, 300, 480}, {8, 0});
  EXPECT_TRUE(scroll.MovedWhole()) << "only the part beside the cover";
}

}  // namespace
