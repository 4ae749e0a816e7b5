#pragma once
// A compiled message catalog (msgfmt's .mo file) read by ourselves: the page has no C library
// gettext, and the desktop looks at a catalog's texts before it chooses one.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

class TMoCatalog {
 public:
  // Nullopt unless the bytes are a whole, well-formed catalog of either byte order.
  static std::optional<TMoCatalog> Parse(std::span<const std::uint8_t> bytes);
  // Nullopt when the file is missing, too large or not a catalog.
  static std::optional<TMoCatalog> Read(const std::string& path);

  // The translation of `id`, or null when the catalog has none.
  const std::string* Find(const std::string& id) const;
  // Every id with its translation; the header entry is left out.
  const std::map<std::string, std::string>& Entries() const { return Texts; }

 private:
  std::map<std::string, std::string> Texts;
};
