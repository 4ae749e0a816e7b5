/*
 * Name lookup over the embedded table; the unsized extern array needs its separate count.
 */
#include "media/Resources.h"

std::span<const std::uint8_t> FindResource(std::string_view name) {
  return FindResourceIn({EmbeddedResources, EmbeddedResourceCount}, name);
}
