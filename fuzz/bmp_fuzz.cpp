// Any bytes as a bitmap file or resource: decode, convert into surfaces, read as a palette.
#include <cstdlib>

#include "display/DirectDraw.h"
#include "media/BmpDecoder.h"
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

  TPaletteColors colors = DefaultPaletteColors();
  if (ReadResourcePalette(bytes, colors) > MaxBmpColors) std::abort();
  if (ReadFilePalette(bytes, colors) > MaxBmpColors) std::abort();
  return 0;
}
