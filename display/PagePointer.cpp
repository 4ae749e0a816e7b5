#include "display/PagePointer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "display/PointerImage.h"
#include "display/ServerCursor.h"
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

// The server's clock stands in for the frames': a frame at the display's refresh rate.
int FrameMilliseconds(SDL_Window* window) {
  SDL_DisplayMode mode{};
  const int index = window != nullptr ? SDL_GetWindowDisplayIndex(window) : -1;
  const int hz = index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  return std::max(1, (1000 + hz / 2) / hz);
}
}  // namespace

struct TPagePointer::TMade {
  TRect Picture;
  TPoint Offset;
  int Scale;
  TCursor Cursor;  // nullptr: it could not be made, and is not tried again
};

struct TPagePointer::TPlayed {
  std::vector<TRect> Frames;
  TPoint Offset;
  int Scale;
  std::unique_ptr<TServerCursor> Cursor;  // nullptr: as for TMade
};

TPagePointer::TPagePointer(SDL_Window* window) : Window(window) {}

TPagePointer::~TPagePointer() {
  ShowGamePointer(nullptr);
  // Ending the video freed every cursor already.
  if (!SDL_WasInit(SDL_INIT_VIDEO))
    for (TMade& made : Made) static_cast<void>(made.Cursor.release());
}

bool TPagePointer::ShowPlayed(TSurface& sheet, std::span<const TRect> frames, TPoint offset, int scale) {
  auto played = std::find_if(Played.begin(), Played.end(), [&](const TPlayed& p) {
    return std::equal(p.Frames.begin(), p.Frames.end(), frames.begin(), frames.end()) && p.Offset == offset &&
           p.Scale == scale;
  });
  if (played == Played.end()) {
    std::vector<TPointerImage> images;
    for (const TRect& frame : frames)
      if (std::optional<TPointerImage> image = ReadPointerImage(sheet, frame, offset, scale)) images.push_back(*image);
    std::unique_ptr<TServerCursor> cursor =
        images.size() == frames.size() ? TServerCursor::Make(Window, images, FrameMilliseconds(Window)) : nullptr;
    // A server that plays no pointers plays none later either.
    if (!cursor && images.size() == frames.size()) {
      ServerPlays = false;
      return false;
    }
    if (Played.size() >= MostMade) Played.erase(Played.begin());
    Played.push_back({std::vector<TRect>(frames.begin(), frames.end()), offset, scale, std::move(cursor)});
    played = Played.end() - 1;
  }
  if (!played->Cursor) return false;
  ShowServerPointer(Window, played->Cursor->Id());
  return true;
}

bool TPagePointer::Show(TSurface* sheet, std::span<const TRect> frames, std::size_t current, TPoint offset) {
  if (frames.empty()) {
    ShowGamePointer(nullptr);
    return true;
  }
  const TRect* picture = &frames[std::min(current, frames.size() - 1)];
  // Without a presenter's fit nothing tells the picture's scale on the screen.
  const TScreenFit* fit = PublishedScreenFit(Window);
  if (fit == nullptr || sheet == nullptr) {
    ShowGamePointer(nullptr);
    return false;
  }
  const int scale = WholeScale(*fit);
  if (frames.size() > 1 && ServerPlays && ShowPlayed(*sheet, frames, offset, scale)) return true;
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
