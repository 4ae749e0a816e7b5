/*
 * Looks a name up by linear search, so the first of several matching entries wins.
 */
#include "platform/Resource.h"

#include <cctype>

namespace {
bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter: toupper is undefined for negative char values other than EOF.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
}  // namespace

std::span<const std::uint8_t> FindResourceIn(std::span<const TResource> table, std::string_view name) {
  for (const TResource& resource : table)
    if (SameNoCase(resource.Name, name)) return {resource.Data, resource.Size};
  return {};
}
