/*
 * Turns a list of RGBA pictures into one animated X cursor and wraps it in an object that frees it
 * again. Make first checks the window, the server and the pictures, then copies each picture into
 * Xcursor's own list, converting its pixels, and loads the cursor from that. Whatever fails on the
 * way gives nullptr, with what was built so far released. The destructor uses the connection
 * remembered from Make.
 */
#include "display/ServerCursor.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>

std::unique_ptr<TServerCursor> TServerCursor::Make(SDL_Window* window, const std::vector<TPointerImage>& frames,
                                                   int frameMs) {
  if (window == nullptr || frames.size() < 2 || frameMs <= 0) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
  Display* connection = info.info.x11.display;
  // Without the server's animation Xcursor would make a cursor of the first picture alone.
  if (!XcursorSupportsARGB(connection) || !XcursorSupportsAnim(connection)) return nullptr;
  const TPointerImage& first = frames.front();
  // The pixel loop below reads Width x Height x 4 bytes without looking at the vector's size, so a
  // buffer of any other length is turned down here.
  for (const TPointerImage& frame : frames)
    if (frame.Width != first.Width || frame.Height != first.Height || frame.Width <= 0 || frame.Height <= 0 ||
        frame.Rgba.size() != static_cast<std::size_t>(frame.Width) * static_cast<std::size_t>(frame.Height) * 4)
      return nullptr;

  const std::unique_ptr<XcursorImages, decltype(&XcursorImagesDestroy)> images(
      XcursorImagesCreate(static_cast<int>(frames.size())), &XcursorImagesDestroy);
  if (!images) return nullptr;
  for (const TPointerImage& frame : frames) {
    XcursorImage* image = XcursorImageCreate(frame.Width, frame.Height);
    if (image == nullptr) return nullptr;
    // nimage starts at 0 and counts the pictures attached so far. Raised with each one, it lets
    // XcursorImagesDestroy free just those when a later picture fails.
    images->images[images->nimage++] = image;
    image->xhot = static_cast<XcursorDim>(frame.Hot.X);
    image->yhot = static_cast<XcursorDim>(frame.Hot.Y);
    image->delay = static_cast<XcursorUInt>(frameMs);
    // Xcursor takes ARGB with the colours multiplied by the alpha.
    for (std::size_t i = 0; i < static_cast<std::size_t>(frame.Width) * static_cast<std::size_t>(frame.Height); ++i) {
      const std::uint8_t* p = &frame.Rgba[i * 4];
      // Adding 127 rounds to the nearest value: 255 at alpha 128 gives (32640 + 127) / 255 = 128,
      // and alpha 0 gives 0.
      const auto times = [a = p[3]](std::uint8_t c) { return static_cast<XcursorPixel>((c * a + 127) / 255); };
      image->pixels[i] = static_cast<XcursorPixel>(p[3]) << 24 | times(p[0]) << 16 | times(p[1]) << 8 | times(p[2]);
    }
  }
  const ::Cursor cursor = XcursorImagesLoadCursor(connection, images.get());
  if (cursor == 0) return nullptr;
  return std::unique_ptr<TServerCursor>(new TServerCursor(connection, cursor));
}

TServerCursor::~TServerCursor() {
  // Ending the video closed the connection, and the server freed the cursor with it.
  if (SDL_WasInit(SDL_INIT_VIDEO)) XFreeCursor(static_cast<Display*>(Connection), Cursor);
}
