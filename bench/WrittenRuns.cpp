/*
 * Lists the byte runs that a sequence of sheet pictures stores in a 16-bit back buffer, or paints
 * that sequence directly. Both functions clip each picture with ClipCopy against the two surfaces'
 * sizes and keep the list's order, so overlapping pictures give overlapping runs, and later ones
 * paint over earlier ones.
 */
#include "WrittenRuns.h"

#include <cstring>

#include "display/BlitKernels.h"
#include "display/SurfaceLock.h"

std::vector<TWrittenRun> WrittenRuns(const std::vector<TCoveredPicture>& pictures, TSurface& back, TSurface& sheet) {
  TSurfaceDesc d;
  back.GetSurfaceDesc(d);
  const TSurfaceLock sheetLock(sheet);
  const TSurfaceDesc& s = sheetLock.Desc();
  const auto pitch = static_cast<std::size_t>(d.Pitch);
  std::vector<TWrittenRun> runs;
  for (const auto& p : pictures) {
    const TCopyArea area = ClipCopy(p.X, p.Y, p.From, d.Width, d.Height, s.Width, s.Height);
    for (std::int32_t j = 0; j < area.Height; ++j) {
      const auto* row = static_cast<const std::uint8_t*>(s.Surface) + std::ptrdiff_t{area.SourceY + j} * s.Pitch;
      const std::int32_t y = area.Y + j;
      std::int32_t begin = -1;
      // One step past the last pixel counts as unwritten and closes a run that reaches the right
      // edge: pixels 0, 5, 5, 5 open at 1 and close at 4, giving 6 bytes.
      for (std::int32_t i = 0; i <= area.Width; ++i) {
        bool written = false;
        if (i < area.Width) {
          std::uint16_t v;
          std::memcpy(&v, row + std::ptrdiff_t{area.SourceX + i} * 2, 2);
          // The screen door keeps every third column, shifted one to the right per row: x = 0, 3
          // on row 0, and x = 1, 4 on row 1.
          written = v != 0 && (p.Look != TCoveredLook::ScreenDoor || (area.X + i + 2 * y) % 3 == 0);
        }
        if (written && begin < 0) begin = i;
        if (!written && begin >= 0) {
          runs.push_back({static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(area.X + begin) * 2,
                          static_cast<std::size_t>(i - begin) * 2});
          begin = -1;
        }
      }
    }
  }
  return runs;
}

namespace {
TLook LookOf(TCoveredLook look) {
  switch (look) {
    case TCoveredLook::Half: return TLook::Half;
    case TCoveredLook::ThreeQuarter: return TLook::ThreeQuarter;
    // Keyed would land here too, so the caller must branch it off first.
    default: return TLook::ScreenDoor;
  }
}
}  // namespace

void CopyCoveredPictures(const std::vector<TCoveredPicture>& pictures, TSurface& back, TSurface& sheet) {
  const TSurfaceLock backLock(back);
  const TSurfaceLock sheetLock(sheet, [](HRESULT) { return true; }, nullptr, LockWait | LockReadOnly);
  const TSurfaceDesc& d = backLock.Desc();
  const TSurfaceDesc& s = sheetLock.Desc();
  // Pitch times height also clears any padding after each row.
  std::memset(d.Surface, 0, static_cast<std::size_t>(d.Pitch) * d.Height);
  const TPixelSpan to{static_cast<std::uint8_t*>(d.Surface), d.Pitch};
  const TConstPixelSpan from{static_cast<const std::uint8_t*>(s.Surface), s.Pitch};
  // As the blitters darken 5-6-5, and as the sheet is keyed: on 0.
  constexpr TDarkMasks masks{0x7BEF, 0x39E7};
  for (const auto& p : pictures) {
    const TCopyArea area = ClipCopy(p.X, p.Y, p.From, d.Width, d.Height, s.Width, s.Height);
    if (area.Empty()) continue;
    if (p.Look == TCoveredLook::Keyed)
      CopyPixelsKeyed(to, from, area, 2, 0, 0, 0xFFFF);
    else
      CopyPixelsWithLook(to, from, area, 2, LookOf(p.Look), masks);
  }
}
