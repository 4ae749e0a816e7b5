#include "display/SurfaceOutput.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/Texts.h"

TSurfaceOutput::TSurfaceOutput(SDL_Window* window) : Window(window), Scroll(window) {
  // Else SDL itself may put the window surface through an OpenGL texture, loading the driver
  // this path is here to avoid.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  if (SDL_GetWindowSurface(window) == nullptr)
    throw std::runtime_error(Text("no window surface: %s", {SDL_GetError()}));
}

std::string TSurfaceOutput::Name() const { return Text("window surface"); }

bool TSurfaceOutput::OutputSize(std::int32_t& width, std::int32_t& height) {
  // Asked again every time: the surface is made anew after the window changed size.
  const SDL_Surface* surface = SDL_GetWindowSurface(Window);
  if (surface == nullptr) return false;
  width = surface->w;
  height = surface->h;
  return true;
}

void TSurfaceOutput::DrawRun(const TFrame& frame, SDL_Surface* surface, const TRowRun& run) {
  const std::int32_t bytes = surface->format->BytesPerPixel;
  auto* area = static_cast<std::uint8_t*>(surface->pixels) + std::ptrdiff_t{DrawnFit.Area.Top} * surface->pitch +
               std::ptrdiff_t{DrawnFit.Area.Left} * bytes;
  TScaleSource source{frame.Pixels, frame.Pitch, &Table, BytesPerPixelOf(frame.Format)};
  if (frame.Format.RGBBitCount > 16) {
    // Only the run's columns: runs may lie side by side on the same rows.
    const auto pitch = static_cast<std::int32_t>(frame.Width) * bytes;
    Converted.resize(static_cast<std::size_t>(pitch) * frame.Height);
    std::uint8_t* rows = Converted.data() + std::ptrdiff_t{run.First} * pitch + std::ptrdiff_t{run.Left} * bytes;
    if (SDL_ConvertPixels(run.Right - run.Left, run.End - run.First, SdlFormatOf(frame.Format),
                          frame.Pixels + std::ptrdiff_t{run.First} * frame.Pitch +
                              std::ptrdiff_t{run.Left} * BytesPerPixelOf(frame.Format),
                          frame.Pitch, surface->format->format, rows, pitch) != 0)
      return;
    source = TScaleSource{Converted.data(), pitch, nullptr, 0};
  }
  ScaledCopy(source, bytes, Map, area, surface->pitch, run.First, run.End, run.Left, run.Right);
  const std::int32_t top = Map.First(run.First), bottom = Map.First(run.End);
  const std::int32_t left = Map.FirstColumn(run.Left), right = Map.FirstColumn(run.Right);
  if (bottom > top && right > left)
    Pending.push_back({DrawnFit.Area.Left + left, DrawnFit.Area.Top + top, right - left, bottom - top});
}

void TSurfaceOutput::Draw(const TFrame& frame, const TScreenFit& fit) {
  // A frame not drawn leaves what it changed unshown, and the next one need not say so again:
  // everything, then.
  const auto skip = [this] { Everything = true; };
  SDL_Surface* surface = SDL_GetWindowSurface(Window);
  if (surface == nullptr) return skip();
  // The fit is the frame's own size; a frame that does not fill it, or an area off the
  // surface, is not drawn.
  if (fit.GameWidth != static_cast<std::int32_t>(frame.Width) ||
      fit.GameHeight != static_cast<std::int32_t>(frame.Height) || fit.Area.Left < 0 || fit.Area.Top < 0 ||
      fit.Area.Right > surface->w || fit.Area.Bottom > surface->h)
    return skip();
  if (!(fit == DrawnFit)) Everything = true;
  if (!PrepareTable(frame, surface->format->format)) return skip();
  const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
  if (SDL_MUSTLOCK(surface) && !locked) return skip();
  const bool everything = Everything.exchange(false);
  if (everything) {
    DrawnFit = fit;
    Map = TScaleMap(fit);
    Changes.Forget();
    Pending.clear();
    Moving = {};
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  }
  if (MovesResting > 0) --MovesResting;
  const TPoint moved = everything ? TPoint{} : Movable(frame, fit);
  for (const TRowRun& run : Changes.Compare(frame.Pixels, frame.Pitch, frame.Width, frame.Height, frame.Format,
                                            frame.Palette, frame.Changed, TChangedRows::JoinGap, moved))
    DrawRun(frame, surface, run);
  if (locked) SDL_UnlockSurface(surface);
  const auto scale = static_cast<std::int32_t>(fit.Scale);
  Moving = {Moving.X + moved.X * scale, Moving.Y + moved.Y * scale};
  Drawing = frame;
  Drawing.Changed = nullptr;
  if (everything) {
    Pending.clear();
    Pending.push_back({0, 0, surface->w, surface->h});
  }
}

TPoint TSurfaceOutput::Movable(const TFrame& frame, const TScreenFit& fit) {
  // Scaled by a fraction, a moved picture is not the old one's pixels moved.
  if (frame.Moved == TPoint{} || MovesResting > 0 || fit.Scale < 1 || fit.Scale != std::floor(fit.Scale) ||
      std::abs(std::int64_t{frame.Moved.X}) >= frame.Width || std::abs(std::int64_t{frame.Moved.Y}) >= frame.Height)
    return {};
  // A server that draws by the processor (Xvfb, Xorg without acceleration) moves rows to the
  // right within themselves a word at a time, backwards: three to five times what sending the
  // picture costs it. Every other way it copies as fast as it takes a frame.
  if (frame.Moved.Y == 0 && frame.Moved.X > 0) return {};
  return Scroll.Possible() ? frame.Moved : TPoint{};
}

void TSurfaceOutput::Show() {
  const bool moved = Moving != TPoint{};
  if (moved) Scroll.Move(DrawnFit.Area, Moving);
  Moving = {};
  Send();
  if (moved && Scroll.MovedWhole()) {
    ++Moves;
  } else if (moved) {
    // Part of what moved was not the window's to move (covered, off the screen): the frame goes
    // out whole, and moves wait a second, as the window likely stays where it is a while.
    MovesResting = 60;
    Everything = true;
    if (Drawing.Pixels != nullptr) {
      Draw(Drawing, DrawnFit);
      Send();
    }
  }
  Drawing = {};
}

void TSurfaceOutput::Send() {
  if (Pending.empty()) return;
  std::vector<SDL_Rect> rects;
  rects.reserve(Pending.size());
  for (const TPendingRect& r : Pending) rects.push_back(SDL_Rect{r.X, r.Y, r.W, r.H});
  Pending.clear();
  // Fails when the surface went with a resize since Draw: then everything again next frame.
  if (SDL_UpdateWindowSurfaceRects(Window, rects.data(), static_cast<int>(rects.size())) != 0) Everything = true;
}
