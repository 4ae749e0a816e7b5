// Any bytes as a bitmap file found by name: new surfaces, reloads, palettes, in a scratch folder.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "ScratchFolder.h"
#include "display/DirectDraw.h"
#include "media/BmpDecoder.h"
#include "media/DDUtils.h"
#include "media/Resources.h"

namespace {

// A picture's own size only up to this many pixels; larger ones are loaded scaled down. The
// fuzzer's memory limit is not the game's.
constexpr std::size_t OwnSizeLimit = 1 << 16;

struct TTargets {
  TTargets() {
    if (!FindResource(BmpName).empty() || !FindResource(DatName).empty()) std::abort();  // the files must be read
    DirectDrawCreate(Device);
    Device->SetCooperativeLevel(nullptr, CoopNormal);
    Device->CreateSurface(OffscreenDesc(7, 5), Small);
    if (!Small) std::abort();
  }
  TScratchFolder Folder{"bmp_file_fuzz"};
  const std::string BmpName = (Folder.Path / "Fuzzed").string();
  const std::string DatName = (Folder.Path / "FuzzedDat").string();
  TRef<TDirectDraw> Device;
  TRef<TSurface> Small;
};

void Write(const std::string& file, std::span<const std::uint8_t> bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

std::pair<std::uint32_t, std::uint32_t> SizeOf(const TRef<TSurface>& surface) {
  TSurfaceDesc desc;
  surface->GetSurfaceDesc(desc);
  return {desc.Width, desc.Height};
}

// What LoadBitmapSurface must give for these bytes: nothing when they do not decode, else a
// surface of the requested size.
void CheckLoad(const TTargets& targets, const std::string& name, const std::optional<TBmpImage>& image) {
  const bool own = image && static_cast<std::size_t>(image->Width) * static_cast<std::size_t>(image->Height) <= OwnSizeLimit;
  const int side = own ? 0 : 16;
  const auto surface = LoadBitmapSurface(targets.Device, name, side, side, true);
  if (static_cast<bool>(surface) != image.has_value()) std::abort();
  if (!surface) return;
  const auto want = own ? std::pair{static_cast<std::uint32_t>(image->Width), static_cast<std::uint32_t>(image->Height)}
                        : std::pair{16u, 16u};
  if (SizeOf(surface) != want) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TTargets targets;
  const std::span<const std::uint8_t> bytes(data, size);
  const auto image = DecodeBmp(bytes);

  Write(targets.BmpName + ".BMP", bytes);
  CheckLoad(targets, targets.BmpName, image);
  ReloadBitmapSurface(targets.Small, targets.BmpName);
  const auto palette = LoadBitmapPalette(targets.Device, targets.BmpName);  // the file is there: no throw
  if (!palette) std::abort();
  TPaletteColors want = DefaultPaletteColors();
  ReadFilePalette(bytes, want);  // the table lies within the part of the file the palette reads
  TPaletteColors got{};
  palette->GetEntries(0, 0, PaletteSize, got.data());
  if (got != want) std::abort();

  // Only a ".DAT" file: found for a new surface, not for a reload or a palette.
  std::filesystem::remove(targets.BmpName + ".BMP");
  Write(targets.DatName + ".DAT", bytes);
  CheckLoad(targets, targets.DatName, image);
  ReloadBitmapSurface(targets.Small, targets.DatName);
  try {
    LoadBitmapPalette(targets.Device, targets.DatName);
    std::abort();
  } catch (const std::runtime_error&) {
  }
  std::filesystem::remove(targets.DatName + ".DAT");
  return 0;
}
