#pragma once
// The application's icon, carried inside the executable (see tools/embed.cmake) and put on the
// windows it makes, as the system's own application icon would be.
#include <cstddef>
#include <span>

#include "platform/Resource.h"

struct SDL_Window;

extern const TResource IconResources[];
extern const std::size_t IconResourceCount;

// The PNG bytes of the application icon; empty when the build carries none.
std::span<const unsigned char> AppIconPng();
// False, and the window keeps the system's icon, when ours cannot be decoded or set.
bool SetAppIcon(SDL_Window* window);
