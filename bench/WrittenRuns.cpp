/*
 * Clips each picture to both surfaces, walks its rows on the locked sheet and joins neighbouring
 * stored pixels into byte runs. The back buffer is asked only for its description. Runs follow the
 * order of the pictures and can overlap where the pictures do.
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
      // One step past the row, written stays false and closes a run that touches the right edge:
      // with pixels 2 and 3 of 4 written, i = 4 pushes 4 bytes.
      for (std::int32_t i = 0; i <= area.Width; ++i) {
        bool written = false;
        if (i < area.Width) {
          std::uint16_t v;
          std::memcpy(&v, row + std::ptrdiff_t{area.SourceX + i} * 2, 2);
          // The screen door keeps every third pixel and moves one column per row: x = 0, 3, 6 on
          // row 0 and x = 1, 4, 7 on row 1.
          written = v != 0 && (!p.ScreenDoor || (area.X + i + 2 * y) % 3 == 0);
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
