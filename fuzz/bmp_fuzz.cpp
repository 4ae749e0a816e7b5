// Any bytes as a bitmap file or resource: decode, convert into surfaces, read as a palette; and
// as run-length codes of a small picture.
#include <cstdlib>
#include <vector>

#include "display/DirectDraw.h"
#include "media/BmpDecoder.h"
#include "media/BmpRle.h"
#include "media/DDUtils.h"

namespace {

TRef<TSurface> SmallSurface(const TRef<TDirectDraw>& device, const TPixelFormat& format) {
  TSurfaceDesc desc;
  desc.Flags = SdCaps | SdWidth | SdHeight | SdPixelFormat;
  desc.Caps = CapsOffscreenPlain | CapsSystemMemory;
  desc.Width = 7;
  desc.Height = 5;
  desc.PixelFormat = format;
  TRef<TSurface> surface;
  device->CreateSurface(desc, surface);
  return surface;
}

struct TTargets {
  TTargets() {
    DirectDrawCreate(Device);
    Device->SetCooperativeLevel(nullptr, CoopNormal);
    Paletted = SmallSurface(Device, Palette8Format);
    Rgb16 = SmallSurface(Device, Rgb565Format);
    Rgb24 = SmallSurface(Device, Rgb888Format);
    if (!Paletted || !Rgb16 || !Rgb24) std::abort();
  }
  TRef<TDirectDraw> Device;
  TRef<TSurface> Paletted, Rgb16, Rgb24;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TTargets targets;
  const std::span<const std::uint8_t> bytes(data, size);

  if (const auto image = DecodeBmp(bytes)) {
    const auto count = static_cast<std::size_t>(image->Width) * static_cast<std::size_t>(image->Height);
    if (image->Empty() || image->Pixels.size() != count || image->Table.size() > MaxBmpColors ||
        (image->HasIndices() && image->Indices.size() != count))
      std::abort();
    for (const auto& surface : {targets.Paletted, targets.Rgb16, targets.Rgb24})
      CopyBitmapToSurface(surface, *image, 0, 0, 0, 0);
    CopyBitmapToSurface(targets.Rgb16, *image, image->Width / 2, image->Height / 3, 0, 0);
    CopyBitmapToSurface(targets.Rgb16, *image, image->Width / 2, image->Height / 3, (image->Width + 1) / 2, 1);
  }

  // The first three bytes pick the index size and picture; checking the codes must agree with
  // expanding them, and 4-bit codes give 4-bit indices.
  if (size >= 3) {
    const int bits = (data[0] & 1) != 0 ? 4 : 8;
    const int width = 1 + data[1] % 64;
    const int height = 1 + data[2] % 64;
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(width * height));
    const auto codes = bytes.subspan(3);
    if (ExpandRle(codes, bits, width, height, {}) != ExpandRle(codes, bits, width, height, indices)) std::abort();
    for (const std::uint8_t index : indices)
      if (bits == 4 && index > 15) std::abort();
  }

  TPaletteColors colors = DefaultPaletteColors();
  if (ReadResourcePalette(bytes, colors) > MaxBmpColors) std::abort();
  if (ReadFilePalette(bytes, colors) > MaxBmpColors) std::abort();
  return 0;
}
