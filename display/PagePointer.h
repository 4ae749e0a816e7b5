#pragma once
// The game's pointer picture is the window's own pointer, an X cursor on the desktop and the
// browser's pointer over the canvas in the page, so that the arrow's every-frame animation
// changes no pixel of the picture: a frame that changes nothing is never presented.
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

  // `picture` on `sheet` (colour 0 see-through), its top-left `offset` from the pointer's hot
  // spot; nullptr: no pointer this frame. False when the frame must draw the picture itself.
  bool Show(TSurface* sheet, const TRect* picture, TPoint offset);

 private:
  struct TMade;
  [[maybe_unused]] SDL_Window* Window;  // the page has its one canvas
  // What was made so far, oldest first: a few arrows at a few offsets (and scales).
  std::vector<TMade> Made;
};
