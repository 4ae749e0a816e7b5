#include "platform/AppIcon.h"

#include <string_view>

namespace {
constexpr std::string_view MainIcon = "MAINICON";
}  // namespace

std::span<const unsigned char> AppIconPng() { return FindResourceIn({IconResources, IconResourceCount}, MainIcon); }

// A page has no window icon of its own: the page's tab shows the same picture as its icon.
bool SetAppIcon(SDL_Window*) { return false; }
