/*
 * Finds bitmaps by name, in the embedded resources or on disk, and turns them into display
 * surfaces and palettes. Surface loading and reloading both go through FindBitmap and hand the
 * decoded image to CopyBitmapToSurface, which restores, locks, scales and converts in one pass.
 * Palettes skip the decoder: only the colour table is read, over a default ramp. Failures come
 * back as empty results or do nothing, except a palette name found in neither place, which throws.
 */
#include "media/DDUtils.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "display/PixelAccess.h"
#include "display/SurfaceLock.h"
#include "media/Resources.h"
#include "platform/RegularFile.h"
#include "platform/Texts.h"

namespace {

// The largest picture DecodeBmp takes, at 32 bits a pixel, with its headers; a longer file is
// read no further.
constexpr std::uint64_t MaxBitmapFileSize = MaxBmpPixels * 4 + (64 << 10);
// File header, info header and a full colour table: all a palette needs.
constexpr std::size_t PaletteFilePrefix = 14 + 40 + PaletteSize * 4;

// The first `limit` bytes; a FIFO, device or folder of that name counts as no file.
std::optional<std::vector<std::uint8_t>> ReadFile(const std::string& path, std::uint64_t limit) {
  return ReadRegularFile(path, std::min(limit, MaxBitmapFileSize));
}

std::optional<TBmpImage> DecodeFile(const std::string& path) {
  const auto bytes = ReadFile(path, MaxBitmapFileSize);
  if (!bytes) return std::nullopt;
  auto image = DecodeBmp(*bytes);
  // Reported only when decoding failed and the headers claim too many pixels. Other undecodable
  // files stay silent, and the search simply goes on.
  if (const std::int64_t pixels = ClaimedPixels(*bytes); !image && pixels > MaxBmpPixels)
    std::fprintf(stderr, Text("velmora: %s is not used: its %lld pixels are more than the %lld a picture may have.\n"),
                 path.c_str(), static_cast<long long>(pixels), static_cast<long long>(MaxBmpPixels));
  return image;
}

// Scales 0..255 to 0..top, where adding 127 rounds to the nearest level. With top 7, channel 18
// gives 253 / 255 = 0 and 19 gives 260 / 255 = 1.
std::uint8_t Level(std::uint8_t channel, int top) {
  return static_cast<std::uint8_t>((channel * top + 127) / 255);
}

}  // namespace

std::string NumberedName(std::string_view prefix, int number) {
  return std::string(prefix) + std::to_string(number);
}

std::optional<TBmpImage> FindBitmap(std::string_view name, bool tryDat) {
  if (name.empty()) return std::nullopt;
  // A resource that does not decode is no final answer: the search falls through to the files.
  if (const auto resource = FindResource(name); !resource.empty())
    if (auto image = DecodeBmp(resource)) return image;
  if (auto image = DecodeFile(std::string(name) + ".BMP")) return image;
  if (tryDat) return DecodeFile(std::string(name) + ".DAT");
  return std::nullopt;
}

// For a paletted format the levels pack as RRRGGGBB: (255, 128, 0) gives 7, 4 and 0, so 224 + 16 +
// 0 = 240. A dark grey such as (18, 18, 18) rounds to 0 in all three and is moved to 1.
std::uint32_t BitmapColorToPixel(const TPixelFormat& format, TBmpColor color) {
  std::uint32_t pixel = 0;
  if (IsPaletted(format))
    pixel = static_cast<std::uint32_t>(Level(color.R, 7) << 5 | Level(color.G, 7) << 2 | Level(color.B, 3));
  else
    pixel = PackColor(format, color.R, color.G, color.B);
  // Pixel value 0 is the sheet's transparent key: only black may land there.
  if (pixel == 0 && !color.IsBlack()) pixel = 1;
  return pixel;
}

TRef<TSurface> LoadBitmapSurface(const TRef<TDirectDraw>& device, std::string_view name, int width, int height,
                                 bool systemMemory) {
  // Negative sizes must stop here, because the casts to unsigned below would make them huge.
  if (!device || width < 0 || height < 0) return {};
  std::optional<TBmpImage> bitmap;
  if (!name.empty()) {
    bitmap = FindBitmap(name, true);
    if (!bitmap) return {};
    // Each side is filled in on its own, so giving only one does not keep the bitmap's
    // proportions.
    if (width == 0) width = bitmap->Width;
    if (height == 0) height = bitmap->Height;
  }
  const TSurfaceDesc desc =
      OffscreenDesc(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), nullptr, systemMemory);
  TRef<TSurface> surface;
  if (device->CreateSurface(desc, surface) != DD_OK) return {};
  if (bitmap) CopyBitmapToSurface(surface, *bitmap, 0, 0, 0, 0);
  return surface;
}

void ReloadBitmapSurface(const TRef<TSurface>& surface, std::string_view name) {
  if (!surface) return;
  if (const auto bitmap = FindBitmap(name, false)) CopyBitmapToSurface(surface, *bitmap, 0, 0, 0, 0);
}

void CopyBitmapToSurface(const TRef<TSurface>& surface, const TBmpImage& bitmap, int x, int y, int width,
                         int height) {
  if (!surface || bitmap.Empty()) return;
  surface->Restore();  // a surface lost with the display mode needs its memory back first
  if (width == 0) width = bitmap.Width;
  if (height == 0) height = bitmap.Height;
  // Written as subtractions so that a large x or y cannot overflow a sum with width or height.
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || x > bitmap.Width - width || y > bitmap.Height - height)
    return;

  const TSurfaceLock lock(*surface);
  if (!lock.Locked()) return;
  const TSurfaceDesc& desc = lock.Desc();
  auto* const pixels = static_cast<std::uint8_t*>(desc.Surface);
  const TPixelFormat format = desc.PixelFormat;
  const int bytes = BytesPerPixelOf(format);
  const auto dstW = static_cast<std::int64_t>(desc.Width);
  const auto dstH = static_cast<std::int64_t>(desc.Height);

  // Palette images convert each table entry once; paletted surfaces take the indices as they are.
  std::array<std::uint32_t, PaletteSize> lookup{};
  // The lookup has an entry for every 8-bit index, so an index past a short colour table reads 0
  // instead of running off the table. On a paletted surface the index is stored unconverted, so
  // there the index, not the colour, decides which pixels are 0.
  const bool byIndex = bitmap.HasIndices();
  if (byIndex)
    for (int i = 0; i < PaletteSize; ++i)
      lookup[i] = IsPaletted(format) ? static_cast<std::uint32_t>(i)
                  : i < static_cast<int>(bitmap.Table.size()) ? BitmapColorToPixel(format, bitmap.Table[i])
                                                              : 0;

  // Source column for each surface column, worked out once for all rows. Rounding down keeps it
  // inside the rectangle: 4 source columns over 8 give 0, 0, 1, 1, 2, 2, 3, 3.
  std::vector<int> columns(static_cast<std::size_t>(dstW));
  for (std::int64_t dx = 0; dx < dstW; ++dx) columns[dx] = x + static_cast<int>(dx * width / dstW);
  WithPixelSize(bytes, [&](auto size) {
    constexpr int Bytes = decltype(size)::value;
    for (std::int64_t dy = 0; dy < dstH; ++dy) {
      const std::size_t rowStart = static_cast<std::size_t>(y + dy * height / dstH) * bitmap.Width;
      // Rows are stepped by the pitch, which may be larger than width times pixel size.
      std::uint8_t* out = pixels + dy * desc.Pitch;
      for (const int sx : columns) {
        const std::size_t at = rowStart + sx;
        StorePixel<Bytes>(out, byIndex ? lookup[bitmap.Indices[at]] : BitmapColorToPixel(format, bitmap.Pixels[at]));
        out += Bytes;
      }
    }
  });
}

TRef<TPalette> LoadBitmapPalette(const TRef<TDirectDraw>& device, std::string_view name) {
  // A shorter colour table leaves the rest of the ramp in place: with 16 colours, entries 16 to
  // 255 keep it.
  TPaletteColors entries = DefaultPaletteColors();
  if (!name.empty()) {
    // Unlike FindBitmap, a resource that exists settles the search, even if it yields no colours.
    if (const auto resource = FindResource(name); !resource.empty()) {
      ReadResourcePalette(resource, entries);
    } else {
      const std::string path = std::string(name) + ".BMP";
      const auto bytes = ReadFile(path, PaletteFilePrefix);
      if (!bytes) throw std::runtime_error(Text("Cannot open file \"%s\"", {path}));
      ReadFilePalette(*bytes, entries);
    }
  }
  TRef<TPalette> palette;
  // The device is checked last, so a missing file throws even without one.
  if (device) device->CreatePalette(PaletteCaps8Bit, entries.data(), palette);
  return palette;
}

void ClearSurface(const TRef<TSurface>& surface, std::uint16_t color) {
  if (!surface) return;
  TBltFx fx;
  fx.FillColor = color;
  if (surface->Blt(nullptr, nullptr, nullptr, BltColorFill, &fx) == DD_OK) return;
  const TSurfaceLock lock(*surface);
  const TSurfaceDesc& desc = lock.Desc();
  if (!lock.Locked() || desc.Surface == nullptr) return;
  // The cast to an unsigned size needs a positive pitch. The requested colour plays no part in
  // this fallback.
  if (desc.Pitch > 0) std::memset(desc.Surface, 0, static_cast<std::size_t>(desc.Pitch) * desc.Height);
}
