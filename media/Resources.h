#pragma once
// Files the build carries inside the executable (see tools/embed.cmake).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

struct TEmbeddedResource {
  const char* Name;
  const unsigned char* Data;
  std::size_t Size;
};

extern const TEmbeddedResource EmbeddedResources[];
extern const std::size_t EmbeddedResourceCount;

// The bytes of the resource whose name matches regardless of case; empty when there is none.
std::span<const std::uint8_t> FindResource(std::string_view name);
