/*
 * Shows frames through one streaming texture that is kept from frame to frame. Draw first makes
 * the texture fit the frame, then compares the frame with what was shown before, uploads the rows
 * that differ and queues the scaled copy; Show puts the result on the screen. The record of
 * changes must describe what the texture holds, so it is forgotten whenever the texture is new or
 * a frame could not be uploaded.
 */
#include "display/RendererOutput.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

#include "platform/Texts.h"

#include "display/PixelAccess.h"

TRendererOutput::TRendererOutput(SDL_Window* window) {
  // A renderer that waits for the vertical blank is preferred; without one, any that SDL offers
  // will do.
  Render = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (Render == nullptr) Render = SDL_CreateRenderer(window, -1, 0);
  if (Render == nullptr) throw std::runtime_error(Text("cannot create a renderer: %s", {SDL_GetError()}));
}

// The texture goes first: destroying a renderer also frees its textures, which would leave this
// pointer dangling.
TRendererOutput::~TRendererOutput() {
  if (Texture != nullptr) SDL_DestroyTexture(Texture);
  SDL_DestroyRenderer(Render);
}

std::string TRendererOutput::Name() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(Render, &info) != 0 || info.name == nullptr) return Text("renderer");
  return info.name;
}

std::string TRendererOutput::GlRendererName() const {
  // A prefix test, so that "opengles2" passes as well as "opengl".
  if (Name().rfind("opengl", 0) != 0) return {};
  // The renderer's context is the current one; GL_RENDERER is 0x1F01 in every OpenGL.
  using TGetString = const unsigned char* (*)(unsigned);
  auto* getString = reinterpret_cast<TGetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString != nullptr ? getString(0x1F01) : nullptr;
  return name != nullptr ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

bool TRendererOutput::OutputSize(std::int32_t& width, std::int32_t& height) {
  return SDL_GetRendererOutputSize(Render, &width, &height) == 0;
}

bool TRendererOutput::EnsureTexture(const TFrame& frame) {
  const TPixelFormat& format = frame.Format;
  const std::uint32_t sdlFormat =
      IsPaletted(format) ? static_cast<std::uint32_t>(SDL_PIXELFORMAT_RGB888)
                         : SDL_MasksToPixelFormatEnum(static_cast<int>(format.RGBBitCount), format.RBitMask,
                                                      format.GBitMask, format.BBitMask, format.AlphaBitMask);
  if (sdlFormat == SDL_PIXELFORMAT_UNKNOWN) return false;
  // The exchange stands first so that the flag is cleared even when there is no texture; a request
  // arriving later sets it again for the next frame.
  if (TextureLost.exchange(false) && Texture != nullptr) {
    SDL_DestroyTexture(Texture);
    Texture = nullptr;
  }
  if (Texture != nullptr && frame.Width == TextureWidth && frame.Height == TextureHeight && sdlFormat == TextureFormat)
    return true;
  if (Texture != nullptr) SDL_DestroyTexture(Texture);
  // A new texture has no defined contents, so rows equal to the last frame's must be uploaded too.
  Changes.Forget();
  Texture = SDL_CreateTexture(Render, sdlFormat, SDL_TEXTUREACCESS_STREAMING, static_cast<int>(frame.Width),
                              static_cast<int>(frame.Height));
  // The pointer is then null and the next frame tries again.
  if (Texture == nullptr) return false;
  SDL_SetTextureScaleMode(Texture, SDL_ScaleModeNearest);
  TextureWidth = frame.Width;
  TextureHeight = frame.Height;
  TextureFormat = sdlFormat;
  return true;
}

void TRendererOutput::Upload(const TFrame& frame, const TRowRun& rows) {
  const SDL_Rect rect{0, rows.First, static_cast<int>(frame.Width), rows.End - rows.First};
  if (!IsPaletted(frame.Format)) {
    SDL_UpdateTexture(Texture, &rect, frame.Pixels + std::ptrdiff_t{rows.First} * frame.Pitch, frame.Pitch);
    return;
  }
  // No paletted streaming textures: expanded through the palette.
  if (!Palette.BuildFromPalette(frame.Palette, SDL_PIXELFORMAT_RGB888)) return;
  // Only the run's rows are expanded, packed without gaps: for rows 10 to 20 the buffer holds ten,
  // and its row 0 is frame row 10.
  const std::size_t pitch = std::size_t{frame.Width} * 4;
  Expanded.resize(pitch * static_cast<std::size_t>(rect.h));
  for (std::int32_t y = 0; y < rect.h; ++y) {
    const std::uint8_t* in = frame.Pixels + std::ptrdiff_t{rows.First + y} * frame.Pitch;
    std::uint8_t* out = Expanded.data() + pitch * static_cast<std::size_t>(y);
    for (std::size_t x = 0; x < frame.Width; ++x) StorePixel<4>(out + 4 * x, Palette[in[x]]);
  }
  SDL_UpdateTexture(Texture, &rect, Expanded.data(), static_cast<int>(pitch));
}

void TRendererOutput::Draw(const TFrame& frame, const TScreenFit& fit) {
  if (EnsureTexture(frame)) {
    const TRowRun rows = Span(Changes.Compare(frame.Pixels, frame.Pitch, frame.Width, frame.Height, frame.Format,
                                              frame.Palette, frame.Changed));
    if (rows.End > rows.First) Upload(frame, rows);
  } else {
    // Not uploaded: the next frame need not say again what this one changed.
    Changes.Forget();
  }
  // The whole target is cleared and drawn each time, even when no row changed, since its contents
  // are not kept after presenting. Black remains wherever the picture's area does not reach.
  SDL_SetRenderDrawColor(Render, 0, 0, 0, 255);
  SDL_RenderClear(Render);
  const SDL_Rect area{fit.Area.Left, fit.Area.Top, fit.Area.Right - fit.Area.Left, fit.Area.Bottom - fit.Area.Top};
  if (Texture != nullptr && area.w > 0 && area.h > 0) SDL_RenderCopy(Render, Texture, nullptr, &area);
}

void TRendererOutput::Show() { SDL_RenderPresent(Render); }
