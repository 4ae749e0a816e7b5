#include "media/Resources.h"

#include <cctype>

namespace {
bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
}  // namespace

std::span<const std::uint8_t> FindResource(std::string_view name) {
  for (std::size_t i = 0; i < EmbeddedResourceCount; ++i)
    if (SameNoCase(EmbeddedResources[i].Name, name))
      return {EmbeddedResources[i].Data, EmbeddedResources[i].Size};
  return {};
}
