#include "display/PagePointer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "display/PointerImage.h"
#include "platform/ScreenFit.h"
#include "platform/ShowCursor.h"

namespace {
using TCursor = std::unique_ptr<SDL_Cursor, decltype(&SDL_FreeCursor)>;

// Two arrows at a few offsets and scales are all a game shows; a sheet of other arrows would
// grow the list without end.
constexpr std::size_t MostMade = 32;

// Scaled down, the arrow stays whole: its one-pixel lines would go.
int WholeScale(const TScreenFit& fit) { return std::max(1, static_cast<int>(std::floor(fit.Scale))); }

SDL_Cursor* MakeCursor(TSurface& sheet, const TRect& picture, TPoint offset, int scale) {
  std::optional<TPointerImage> image = ReadPointerImage(sheet, picture, offset, scale);
  if (!image) return nullptr;
  const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
      SDL_CreateRGBSurfaceWithFormatFrom(image->Rgba.data(), image->Width, image->Height, 32, image->Width * 4,
                                         SDL_PIXELFORMAT_RGBA32),
      &SDL_FreeSurface);
  if (!surface) return nullptr;
  return SDL_CreateColorCursor(surface.get(), image->Hot.X, image->Hot.Y);
}
}  // namespace

struct TPagePointer::TMade {
  TRect Picture;
  TPoint Offset;
  int Scale;
  TCursor Cursor;  // nullptr: it could not be made, and is not tried again
};

TPagePointer::TPagePointer(SDL_Window* window) : Window(window) {}

TPagePointer::~TPagePointer() {
  ShowGamePointer(nullptr);
  // Ending the video freed every cursor already.
  if (!SDL_WasInit(SDL_INIT_VIDEO))
    for (TMade& made : Made) static_cast<void>(made.Cursor.release());
}

bool TPagePointer::Show(TSurface* sheet, const TRect* picture, TPoint offset) {
  if (picture == nullptr) {
    ShowGamePointer(nullptr);
    return true;
  }
  // Without a presenter's fit nothing tells the picture's scale on the screen.
  const TScreenFit* fit = PublishedScreenFit(Window);
  if (fit == nullptr || sheet == nullptr) {
    ShowGamePointer(nullptr);
    return false;
  }
  const int scale = WholeScale(*fit);
  auto made = std::find_if(Made.begin(), Made.end(), [&](const TMade& m) {
    return m.Picture == *picture && m.Offset == offset && m.Scale == scale;
  });
  if (made == Made.end()) {
    if (Made.size() >= MostMade) Made.erase(Made.begin());
    Made.push_back({*picture, offset, scale, TCursor(MakeCursor(*sheet, *picture, offset, scale), &SDL_FreeCursor)});
    made = Made.end() - 1;
  }
  ShowGamePointer(made->Cursor.get());
  return made->Cursor != nullptr;
}
