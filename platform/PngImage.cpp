#include "platform/PngImage.h"

#include <png.h>

namespace {
// libpng's simplified reader catches its own errors; what it allocated goes with the image.
class TPngReader {
 public:
  TPngReader() { Image.version = PNG_IMAGE_VERSION; }
  ~TPngReader() { png_image_free(&Image); }
  TPngReader(const TPngReader&) = delete;
  TPngReader& operator=(const TPngReader&) = delete;
  png_image Image{};
};
}  // namespace

std::optional<TRgbaImage> DecodePng(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  TPngReader reader;
  png_image& image = reader.Image;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return std::nullopt;
  if (image.width == 0 || image.height == 0 || image.width > MaxPngSide || image.height > MaxPngSide)
    return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  TRgbaImage out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (png_image_finish_read(&image, nullptr, out.Pixels.data(), 0, nullptr) == 0) return std::nullopt;
  return out;
}
