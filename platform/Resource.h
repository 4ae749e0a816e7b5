#pragma once
// Files the build carries inside the executable (see tools/embed.cmake), as named byte arrays.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

struct TResource {
  const char* Name;
  const unsigned char* Data;
  std::size_t Size;
};

// The bytes of the table's resource whose name matches regardless of case; empty when there is none.
std::span<const std::uint8_t> FindResourceIn(std::span<const TResource> table, std::string_view name);
