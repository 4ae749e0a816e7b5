/*
 * Converts between PNG bytes and pixel arrays through libpng's png_image; the two path functions
 * wrap the two in-memory ones. Decoding reads the header, checks the dimensions, and only then
 * allocates and fills the pixels. Encoding first tries to build a palette, whose slots serve both
 * to lay out the colour table and to translate the pixels; failing that, it writes the channels
 * out directly. Both directions keep the png_image in a TPngImage, so an early return still
 * releases libpng's state.
 */
#include "platform/PngImage.h"

#include <png.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <map>

namespace {
// libpng's simplified API catches its own errors; what it allocated goes with the image.
class TPngImage {
 public:
  TPngImage() { Image.version = PNG_IMAGE_VERSION; }
  // Does nothing when libpng holds no state for the image. Copying is deleted because two copies
  // would free the same state.
  ~TPngImage() { png_image_free(&Image); }
  TPngImage(const TPngImage&) = delete;
  TPngImage& operator=(const TPngImage&) = delete;
  png_image Image{};
};

bool Opaque(std::uint32_t rgba) { return (rgba & 0xFFu) == 0xFFu; }

// Appends from the high byte down: 0x11223344 gives 11 22 33 44 with alpha, and 11 22 33 without,
// as the loop then stops at shift 8.
void PutChannels(std::vector<std::uint8_t>& out, std::uint32_t rgba, bool alpha) {
  for (int shift = 24; shift >= (alpha ? 0 : 8); shift -= 8) out.push_back(static_cast<std::uint8_t>(rgba >> shift));
}

// Each colour's palette index, or nothing for more than 256 colours.
std::optional<std::map<std::uint32_t, std::uint8_t>> Palette(std::span<const std::uint32_t> rgba) {
  std::map<std::uint32_t, std::uint8_t> palette;
  for (std::uint32_t c : rgba) {
    palette.emplace(c, 0);
    // Checked after each insertion, so a picture with many colours gives up at the 257th instead
    // of filling the map.
    if (palette.size() > 256) return std::nullopt;
  }
  // Translucent entries first keep the transparency chunk short.
  int index = 0;
  // The map iterates in ascending colour order, so each pass numbers its group in that order.
  // 0x000000FF and 0xFF000080 get slots 1 and 0: the second is translucent and goes first. The
  // index stops at 255 at most, which fits the byte.
  for (bool translucent : {true, false})
    for (auto& [colour, slot] : palette)
      if (Opaque(colour) != translucent) slot = static_cast<std::uint8_t>(index++);
  return palette;
}
}  // namespace

std::optional<TRgbaImage> DecodePng(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  TPngImage reader;
  png_image& image = reader.Image;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return std::nullopt;
  // The header alone has been read here, so a refused size costs no pixel memory.
  if (image.width == 0 || image.height == 0 || image.width > MaxPngSide || image.height > MaxPngSide)
    return std::nullopt;
  // Must precede PNG_IMAGE_SIZE, which works out the bytes per pixel from the format.
  image.format = PNG_FORMAT_RGBA;
  TRgbaImage out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (png_image_finish_read(&image, nullptr, out.Pixels.data(), 0, nullptr) == 0) return std::nullopt;
  return out;
}

std::optional<TRgbaImage> ReadPng(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return DecodePng(bytes);
}

std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint32_t> rgba) {
  // Both sides are widened before multiplying, so large sizes cannot overflow int.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return {};
  bool opaque = true;
  for (std::uint32_t c : rgba) opaque = opaque && Opaque(c);
  TPngImage writer;
  png_image& image = writer.Image;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  std::vector<std::uint8_t> pixels, colormap;
  if (const auto palette = Palette(rgba)) {
    image.format = opaque ? PNG_FORMAT_RGB_COLORMAP : PNG_FORMAT_RGBA_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(palette->size());
    // The size depends on both the format and the entry count set just above.
    colormap.resize(PNG_IMAGE_COLORMAP_SIZE(image));
    for (const auto& [colour, slot] : *palette) {
      std::vector<std::uint8_t> entry;
      PutChannels(entry, colour, !opaque);
      // With three channels, slot 2 starts at byte 6.
      std::copy(entry.begin(), entry.end(), colormap.begin() + static_cast<std::ptrdiff_t>(slot * entry.size()));
    }
    pixels.reserve(rgba.size());
    for (std::uint32_t c : rgba) pixels.push_back(palette->at(c));
  } else {
    image.format = opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    pixels.reserve(PNG_IMAGE_SIZE(image));
    for (std::uint32_t c : rgba) PutChannels(pixels, c, !opaque);
  }
  std::vector<std::uint8_t> file(PNG_IMAGE_PNG_SIZE_MAX(image));
  // Passed in as the buffer's capacity and returned as the bytes written; the resize below cuts
  // off the unused tail.
  png_alloc_size_t size = file.size();
  if (png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0,
                                colormap.empty() ? nullptr : colormap.data()) == 0)
    return {};
  file.resize(size);
  return file;
}

bool WritePng(const std::string& path, int width, int height, std::span<const std::uint32_t> rgba) {
  const std::vector<std::uint8_t> bytes = EncodePng(width, height, rgba);
  // Encoding comes before opening, so a picture that cannot be encoded leaves an existing file
  // untouched.
  if (bytes.empty()) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}
