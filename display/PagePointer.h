#pragma once
// The game's pointer picture is the window's own pointer, an X cursor on the desktop and the
// browser's pointer over the canvas in the page, so that the arrow's every-frame animation
// changes no pixel of the picture: a frame that changes nothing is never presented.
#include <cstddef>
#include <span>
#include <vector>

#include "display/DirectDraw.h"
#include "platform/Types.h"

struct SDL_Window;

class TPagePointer {
 public:
  // For `window`, at the scale its presenter shows the picture in it.
  explicit TPagePointer(SDL_Window* window);
  // Takes the pointer off the window and frees what was made for it.
  ~TPagePointer();
  TPagePointer(const TPagePointer&) = delete;
  TPagePointer& operator=(const TPagePointer&) = delete;

  // frames[current] on `sheet` (colour 0 see-through), its top-left `offset` from the pointer's
  // hot spot; no frames: no pointer this frame. A pointer that shows its frames in turn, one a
  // frame, is played by the display server where it can: a frame that only moves on to the next
  // picture then asks nothing of it. False when the frame must draw the picture itself.
  bool Show(TSurface* sheet, std::span<const TRect> frames, std::size_t current, TPoint offset);

 private:
  struct TMade;
  struct TPlayed;
  bool ShowPlayed(TSurface& sheet, std::span<const TRect> frames, TPoint offset, int scale);
  [[maybe_unused]] SDL_Window* Window;  // the page has its one canvas
  // What was made so far, oldest first: a few arrows at a few offsets (and scales).
  std::vector<TMade> Made;
  std::vector<TPlayed> Played;
  bool ServerPlays = true;  // until the server turns out not to
};
