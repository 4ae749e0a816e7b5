/*
 * Checks where a game picture lands in a window and which game pixel a window position belongs to.
 * For whole factors the expected rectangle is measured from SDL's own renderer, while shrunk
 * pictures and empty sizes use worked-out values. The mapping cases feed fits from FitScreen into
 * WindowToGame, so a wrong fit fails there too.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>

#include "platform/ScreenFit.h"

namespace {

// SDL's renderer on the headless driver lays a logical size out as the game used to show it:
// the fit must put the picture on the very same pixels.
class ScreenFitAsSdl : public testing::Test {
protected:
  // Runs once before the first SetUp, because SDL picks its driver when the video subsystem
  // starts.
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }
  void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

  // The box SDL draws a whole-factor logical picture into, in window pixels.
  static TRect SdlBox(int width, int height, int gameWidth, int gameHeight) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    SDL_RenderSetLogicalSize(renderer, gameWidth, gameHeight);
    SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
    SDL_Rect viewport;
    // The viewport comes back in whole game pixels, so the scaled box starts on a multiple of the
    // factor: 1920x1080 at factor 2 gives (160, 30), hence (320, 60). The 11-pixel margin of
    // 1302x965 cannot come out as 11.
    SDL_RenderGetViewport(renderer, &viewport);
    float scale = 0, unused = 0;
    SDL_RenderGetScale(renderer, &scale, &unused);
    // The software renderer draws into the surface, so it must go first.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    auto at = [&](int v) { return static_cast<std::int32_t>(std::lround(static_cast<double>(v) * scale)); };
    return {at(viewport.x), at(viewport.y), at(viewport.x + gameWidth), at(viewport.y + gameHeight)};
  }
};

TEST_F(ScreenFitAsSdl, WholeFactorsLandWhereSdlPutThem) {
  struct TCase {
    int Width, Height, GameWidth, GameHeight, Scale;
  };
  // Even and odd margins, margins that are no multiple of the factor, exact fits, other games.
  for (const TCase c : {TCase{1280, 960, 640, 480, 2}, TCase{1920, 1080, 640, 480, 2}, TCase{3840, 2160, 640, 480, 4},
                        TCase{1280, 1024, 640, 480, 2}, TCase{1302, 965, 640, 480, 2}, TCase{1366, 768, 640, 480, 1},
                        TCase{2000, 1449, 640, 480, 3}, TCase{640, 480, 640, 480, 1}, TCase{1920, 1200, 800, 600, 2},
                        TCase{1023, 767, 800, 600, 1}}) {
    SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height << " showing " << c.GameWidth << "x" << c.GameHeight);
    const TScreenFit fit = FitScreen(c.Width, c.Height, c.GameWidth, c.GameHeight);
    EXPECT_EQ(fit.Scale, c.Scale);
    EXPECT_EQ(fit.Area, SdlBox(c.Width, c.Height, c.GameWidth, c.GameHeight));
  }
}

TEST(ScreenFit, SmallerScreensShowTheWholePictureScaledDownAndCentred) {
  struct TCase {
    int Width, Height;
    double Scale;
    TRect Area;
  };
  // These areas take the smaller ratio, cut the size to whole pixels and halve the rest as margin.
  // For 320x200 the width 266.67 becomes 266, so the left edge is 54 / 2 = 27 and the right 293.
  // At 1x1 the height 0.75 becomes 0.
  for (const TCase c : {TCase{320, 240, 0.5, {0, 0, 320, 240}}, TCase{320, 200, 200.0 / 480, {27, 0, 293, 200}},
                        TCase{600, 480, 600.0 / 640, {0, 15, 600, 465}}, TCase{639, 480, 639.0 / 640, {0, 0, 639, 479}},
                        TCase{1, 1, 1.0 / 640, {0, 0, 1, 0}}}) {
    SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height);
    const TScreenFit fit = FitScreen(c.Width, c.Height, 640, 480);
    EXPECT_DOUBLE_EQ(fit.Scale, c.Scale);
    EXPECT_EQ(fit.Area, c.Area);
  }
}

TEST(ScreenFit, NothingToShowGivesAnEmptyArea) {
  for (const TScreenFit fit : {FitScreen(0, 0, 640, 480), FitScreen(-5, 480, 640, 480), FitScreen(1280, 960, 0, 0)})
    EXPECT_EQ(fit.Area, TRect{});
}

TEST(ScreenFit, WindowPixelsMapToTheGamePixelsDrawnThere) {
  struct TCase {
    const char* Why;
    TScreenFit Fit;
    TPoint Window, Game;
  };
  const TScreenFit twice = FitScreen(1920, 1080, 640, 480);  // area from (320, 60)
  const TScreenFit half = FitScreen(320, 240, 640, 480);
  const TScreenFit small = FitScreen(320, 200, 640, 480);  // area from (27, 0), 0.4167
  // Results are rounded down and not clamped: (319, 59) is half a game pixel before the area and
  // gives -1, where rounding toward zero would give 0. Scaled down, the last window pixel must
  // still reach 639, although 319 / 0.5 is only 638.
  for (const TCase& c : {
           TCase{"first pixel of the area", twice, {320, 60}, {0, 0}},
           TCase{"both pixels of a doubled one", twice, {321, 61}, {0, 0}},
           TCase{"last pixel", twice, {1599, 1019}, {639, 479}},
           TCase{"over the left and top bars", twice, {0, 0}, {-160, -30}},
           TCase{"just left of the area", twice, {319, 59}, {-1, -1}},
           TCase{"past the right and bottom edges", twice, {1600, 1020}, {640, 480}},
           TCase{"scaled down, the last pixel is the edge", half, {319, 239}, {639, 479}},
           TCase{"scaled down, inside", half, {100, 50}, {200, 100}},
           TCase{"scaled down, the first pixel", half, {0, 0}, {0, 0}},
           TCase{"scaled down, beyond", half, {320, 240}, {640, 480}},
           TCase{"an odd factor, the last pixel is the edge", small, {292, 199}, {639, 479}},
       }) {
    SCOPED_TRACE(c.Why);
    EXPECT_EQ(WindowToGame(c.Fit, c.Window), c.Game);
  }
}

}  // namespace
