/*
 * Copies pixels between a locked back buffer and a ring kept in Pixels. Shape must set the
 * dimensions before anything is copied; after that Move shifts only Origin, and Take, Give and
 * ReadRow go through Row, which turns screen positions into ring positions.
 */
#include "world/SceneStore.h"

#include <algorithm>
#include <cstring>

namespace {
// Rows here lie Pitch bytes apart, while the ring's are packed at RowBytes.
std::uint8_t* BackRow(const TSurfaceDesc& back, std::int32_t y) {
  return static_cast<std::uint8_t*>(back.Surface) + static_cast<std::ptrdiff_t>(y) * back.Pitch;
}

// The remainder of a negative value is negative, hence the second round: -3 in 640 gives 637.
std::int32_t Wrap(std::int64_t value, std::int32_t size) {
  return size <= 0 ? 0 : static_cast<std::int32_t>(((value % size) + size) % size);
}
}  // namespace

void TSceneStore::Shape(const TSurfaceDesc& back) {
  Columns = static_cast<std::int32_t>(back.Width);
  Lines = static_cast<std::int32_t>(back.Height);
  Bytes = BytesPerPixelOf(back.PixelFormat);
  RowBytes = Columns * Bytes;
  Origin = {};
  Pixels.resize(static_cast<std::size_t>(RowBytes) * static_cast<std::size_t>(Lines));
}

void TSceneStore::Move(TPoint shift) {
  // Origin moves against the picture: at width 640, a shift of 10 to the right takes X from 0 to
  // 630, so screen column 10 now reads ring column 0.
  Origin = {Wrap(std::int64_t{Origin.X} - shift.X, Columns), Wrap(std::int64_t{Origin.Y} - shift.Y, Lines)};
}

template <class TByte, class TCopy>
void TSceneStore::Row(TByte* ring, std::int32_t y, std::int32_t left, std::int32_t right, TCopy copy) const {
  ring += static_cast<std::ptrdiff_t>(Wrap(std::int64_t{y} + Origin.Y, Lines)) * RowBytes;
  // The screen row is the ring's row from Origin.X on, then from its start.
  const std::int32_t seam = Columns - Origin.X;
  // With 640 columns and Origin.X 630 the seam is 10: columns [5, 20) become 5 pixels from ring
  // column 635, then 10 from ring column 0.
  if (left < seam) {
    const std::int32_t end = std::min(right, seam);
    copy(left, ring + static_cast<std::ptrdiff_t>(left + Origin.X) * Bytes, end - left);
  }
  if (right > seam) {
    const std::int32_t start = std::max(left, seam);
    copy(start, ring + static_cast<std::ptrdiff_t>(start - seam) * Bytes, right - start);
  }
}

namespace {
// The rectangle cut to a screen of that size; empty ones stay empty.
TRect CutTo(const TRect& r, std::int32_t width, std::int32_t height) {
  const TRect cut{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, width), std::min(r.Bottom, height)};
  return cut.Left < cut.Right && cut.Top < cut.Bottom ? cut : TRect{};
}
}  // namespace

void TSceneStore::Take(const TSurfaceDesc& back, const std::vector<TRect>& rects) {
  for (const TRect& whole : rects) {
    const TRect r = CutTo(whole, Columns, Lines);
    for (std::int32_t y = r.Top; y < r.Bottom; ++y) {
      const std::uint8_t* from = BackRow(back, y);
      // Only the ring side can split; x is the screen column where each piece starts.
      Row(Pixels.data(), y, r.Left, r.Right, [&](std::int32_t x, std::uint8_t* kept, std::int32_t count) {
        std::memcpy(kept, from + static_cast<std::ptrdiff_t>(x) * Bytes,
                    static_cast<std::size_t>(count) * static_cast<std::size_t>(Bytes));
      });
    }
  }
}

void TSceneStore::Give(const TSurfaceDesc& back, const std::vector<TRect>& rects) const {
  for (const TRect& whole : rects) {
    const TRect r = CutTo(whole, Columns, Lines);
    for (std::int32_t y = r.Top; y < r.Bottom; ++y) {
      std::uint8_t* to = BackRow(back, y);
      Row(Pixels.data(), y, r.Left, r.Right, [&](std::int32_t x, const std::uint8_t* kept, std::int32_t count) {
        std::memcpy(to + static_cast<std::ptrdiff_t>(x) * Bytes, kept,
                    static_cast<std::size_t>(count) * static_cast<std::size_t>(Bytes));
      });
    }
  }
}

void TSceneStore::ReadRow(std::int32_t y, std::uint8_t* out) const {
  // Joins both pieces in screen order, so `out` needs room for RowBytes bytes.
  Row(Pixels.data(), y, 0, Columns, [&](std::int32_t x, const std::uint8_t* kept, std::int32_t count) {
    std::memcpy(out + static_cast<std::ptrdiff_t>(x) * Bytes, kept, static_cast<std::size_t>(count) * static_cast<std::size_t>(Bytes));
  });
}
