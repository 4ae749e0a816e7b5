#pragma once
// The game's pictures carried inside the executable (see tools/embed.cmake).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/Resource.h"

extern const TResource EmbeddedResources[];
extern const std::size_t EmbeddedResourceCount;

// The bytes of the resource whose name matches regardless of case; empty when there is none.
std::span<const std::uint8_t> FindResource(std::string_view name);
