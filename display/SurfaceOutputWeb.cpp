// The page's form of the window surface: the canvas with a 2D context, at the game's own size
// (the page scales it). Only the rows that changed are converted and put on the canvas, so the
// browser redraws that much; a frame that changed nothing puts nothing, and the browser then
// shows no new frame at all. Cheaper here than WebGL, which sends the whole canvas every frame.
#include "display/SurfaceOutput.h"

#include <SDL.h>
#include <emscripten.h>

#include <stdexcept>
#include <string>

#include "platform/Texts.h"

namespace {

// In memory R, G, B, A: the order an ImageData holds.
constexpr std::uint32_t CanvasFormat = SDL_PIXELFORMAT_ABGR8888;
constexpr int CanvasBytes = 4;


// The context is opaque: the browser need not blend the canvas with what lies under it.
EM_JS(int, CanvasSize, (std::int32_t * width, std::int32_t* height), {
  const canvas = Module['canvas'];
  if (!canvas) return 0;
  if (!Module['velmoraContext']) Module['velmoraContext'] = canvas.getContext('2d', {alpha: false});
  HEAP32[width >> 2] = canvas.width;
  HEAP32[height >> 2] = canvas.height;
  return Module['velmoraContext'] ? 1 : 0;
});

// Rows [top, top + rows) of the picture at `pixels` (width pixels a row), columns [left, right).
EM_JS(void, PutRows, (const std::uint8_t* pixels, std::int32_t width, std::int32_t top, std::int32_t rows,
                      std::int32_t left, std::int32_t right), {
  const context = Module['velmoraContext'];
  if (!context) return;
  // The page's progress gives way to the first frame.
  if (!Module['velmoraShown'] && Module['velmoraPage']) {
    Module['velmoraShown'] = true;
    Module['velmoraPage'].firstFrame();
  }
  const data = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * rows * 4);
  context.putImageData(new ImageData(data, width, rows), 0, top, left, 0, right - left, rows);
});

}  // namespace

TSurfaceOutput::TSurfaceOutput(SDL_Window* window) : Window(window), Scroll(window) {
  std::int32_t width = 0, height = 0;
  if (CanvasSize(&width, &height) == 0) throw std::runtime_error(Text("no window surface: %s", {"canvas"}));
}

std::string TSurfaceOutput::Name() const { return Text("window surface"); }

bool TSurfaceOutput::OutputSize(std::int32_t& width, std::int32_t& height) {
  return CanvasSize(&width, &height) != 0;
}

// Converted into the canvas's copy of the picture, row for row (the canvas is the frame's size).
void TSurfaceOutput::DrawRun(const TFrame& frame, SDL_Surface* /*surface*/, const TRowRun& run) {
  const auto pitch = static_cast<std::int32_t>(frame.Width) * CanvasBytes;
  // Only the run's columns: runs may lie side by side on the same rows.
  std::uint8_t* rows = Converted.data() + std::ptrdiff_t{run.First} * pitch + std::ptrdiff_t{run.Left} * CanvasBytes;
  if (frame.Format.RGBBitCount > 16) {
    if (SDL_ConvertPixels(run.Right - run.Left, run.End - run.First, SdlFormatOf(frame.Format),
                          frame.Pixels + std::ptrdiff_t{run.First} * frame.Pitch +
                              std::ptrdiff_t{run.Left} * BytesPerPixelOf(frame.Format),
                          frame.Pitch, CanvasFormat, rows, pitch) != 0)
      return;
  } else {
    const TScaleSource source{frame.Pixels, frame.Pitch, &Table, BytesPerPixelOf(frame.Format)};
    ScaledCopy(source, CanvasBytes, Map, Converted.data(), pitch, run.First, run.End, run.Left, run.Right);
  }
  Pending.push_back({run.Left, run.First, run.Right - run.Left, run.End - run.First});
}

void TSurfaceOutput::Draw(const TFrame& frame, const TScreenFit& fit) {
  // The page scales the canvas: anything but the frame at 1:1 on a canvas of its size is not drawn.
  std::int32_t width = 0, height = 0;
  if (!OutputSize(width, height) || static_cast<std::uint32_t>(width) != frame.Width ||
      static_cast<std::uint32_t>(height) != frame.Height || fit.Area.Left != 0 || fit.Area.Top != 0 ||
      fit.Area.Right != width || fit.Area.Bottom != height || !PrepareTable(frame, CanvasFormat)) {
    Everything = true;
    return;
  }
  if (!(fit == DrawnFit)) Everything = true;
  if (Everything.exchange(false)) {
    DrawnFit = fit;
    Map = TScaleMap(fit);
    Changes.Forget();
    Pending.clear();
    Converted.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * CanvasBytes, 0);
  }
  for (const TRowRun& run : Changes.Compare(frame.Pixels, frame.Pitch, frame.Width, frame.Height, frame.Format,
                                            frame.Palette, frame.Changed))
    DrawRun(frame, nullptr, run);
}

void TSurfaceOutput::Show() {
  const auto width = static_cast<std::int32_t>(DrawnFit.GameWidth);
  for (const TPendingRect& r : Pending)
    PutRows(Converted.data() + std::ptrdiff_t{r.Y} * width * CanvasBytes, width, r.Y, r.H, r.X, r.X + r.W);
  Pending.clear();
  // Shown at the browser's next frame, which this waits for as a vsync'd present does
  // (platform/web/screen.js).
  emscripten_sleep(0);
}
