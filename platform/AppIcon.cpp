/*
 * Finds the embedded icon by name, decodes it to RGBA pixels and hands them to SDL as a window's
 * icon.
 */
#include "platform/AppIcon.h"

#include <SDL.h>

#include <memory>
#include <optional>
#include <string_view>

#include "platform/PngImage.h"

namespace {
constexpr std::string_view MainIcon = "MAINICON";

struct TFreeSurface {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
}  // namespace

std::span<const unsigned char> AppIconPng() { return FindResourceIn({IconResources, IconResourceCount}, MainIcon); }

bool SetAppIcon(SDL_Window* window) {
  if (window == nullptr) return false;
  std::optional<TRgbaImage> icon = DecodePng(AppIconPng());
  if (!icon) return false;
  const int width = static_cast<int>(icon->Width);
  const int height = static_cast<int>(icon->Height);
  // The surface borrows the pixels of `icon`, which is declared earlier and so outlives it. A row
  // is width * 4 bytes: 32 pixels take 128.
  const std::unique_ptr<SDL_Surface, TFreeSurface> surface(SDL_CreateRGBSurfaceWithFormatFrom(
      icon->Pixels.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32));
  if (!surface) return false;
  // SDL keeps a copy of its own.
  SDL_SetWindowIcon(window, surface.get());
  return true;
}
