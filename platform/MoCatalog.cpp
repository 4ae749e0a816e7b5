#include "platform/MoCatalog.h"

#include <cstddef>
#include <string_view>

#include "platform/RegularFile.h"

namespace {

constexpr std::uint32_t Magic = 0x950412DE;
constexpr std::uint32_t SwappedMagic = 0xDE120495;
constexpr std::size_t HeaderBytes = 20;   // magic, revision, count, two table offsets
constexpr std::uint64_t MaxFileBytes = 1 << 20;  // ours are a few kilobytes

class TReader {
 public:
  TReader(std::span<const std::uint8_t> bytes, bool swapped) : Bytes(bytes), Swapped(swapped) {}

  std::optional<std::uint32_t> Word(std::uint64_t at) const {
    if (at > Bytes.size() || Bytes.size() - at < 4) return std::nullopt;
    const std::uint8_t* p = Bytes.data() + at;
    if (Swapped) return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
  }

  // Table entry `index` of the table at `table`: a length and an offset, the text inside the
  // file and followed by its NUL. Of a plural entry only the first form is taken.
  std::optional<std::string> String(std::uint64_t table, std::uint64_t index) const {
    const auto length = Word(table + index * 8);
    const auto offset = Word(table + index * 8 + 4);
    if (!length || !offset) return std::nullopt;
    if (*offset > Bytes.size() || Bytes.size() - *offset <= *length) return std::nullopt;
    const std::string_view text(reinterpret_cast<const char*>(Bytes.data()) + *offset, *length);
    if (Bytes[*offset + *length] != 0) return std::nullopt;
    return std::string(text.substr(0, text.find('\0')));
  }

 private:
  std::span<const std::uint8_t> Bytes;
  bool Swapped;
};

}  // namespace

std::optional<TMoCatalog> TMoCatalog::Parse(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < HeaderBytes) return std::nullopt;
  const auto magic = TReader(bytes, false).Word(0);
  if (magic != Magic && magic != SwappedMagic) return std::nullopt;
  const TReader reader(bytes, magic == SwappedMagic);
  const auto revision = reader.Word(4);
  const auto count = reader.Word(8);
  const auto ids = reader.Word(12);
  const auto translations = reader.Word(16);
  // Major revisions 0 and 1 share this layout.
  if (!revision || (*revision >> 16) > 1 || !count || !ids || !translations) return std::nullopt;
  // Both tables must fit before a single entry is read: a count can be any number.
  for (const std::uint32_t table : {*ids, *translations})
    if (table > bytes.size() || (bytes.size() - table) / 8 < *count) return std::nullopt;

  TMoCatalog catalog;
  for (std::uint32_t i = 0; i < *count; ++i) {
    auto id = reader.String(*ids, i);
    auto text = reader.String(*translations, i);
    if (!id || !text) return std::nullopt;
    if (id->empty()) continue;  // the header
    catalog.Texts.insert_or_assign(std::move(*id), std::move(*text));
  }
  return catalog;
}

std::optional<TMoCatalog> TMoCatalog::Read(const std::string& path) {
  // One byte past the limit tells a file that is too large from one that just fits.
  const auto bytes = ReadRegularFile(path, MaxFileBytes + 1);
  if (!bytes || bytes->size() > MaxFileBytes) return std::nullopt;
  return Parse(*bytes);
}

const std::string* TMoCatalog::Find(const std::string& id) const {
  const auto found = Texts.find(id);
  return found == Texts.end() ? nullptr : &found->second;
}
