#include "world/SceneStore.h"

#include <algorithm>
#include <cstring>

namespace {
std::uint8_t* BackRow(const TSurfaceDesc& back, std::int32_t y) {
  return static_cast<std::uint8_t*>(back.Surface) + static_cast<std::ptrdiff_t>(y) * back.Pitch;
}
}  // namespace

void TSceneStore::Shape(const TSurfaceDesc& back) {
  Columns = static_cast<std::int32_t>(back.Width);
  Lines = static_cast<std::int32_t>(back.Height);
  Bytes = BytesPerPixelOf(back.PixelFormat);
  RowBytes = Columns * Bytes;
  Pixels.assign(static_cast<std::size_t>(RowBytes) * static_cast<std::size_t>(Lines), 0);
}

void TSceneStore::Take(const TSurfaceDesc& back, const std::vector<TRect>& rects) {
  for (const TRect& r : rects) {
    const std::int32_t left = std::max(r.Left, 0), right = std::min(r.Right, Columns);
    const std::int32_t top = std::max(r.Top, 0), bottom = std::min(r.Bottom, Lines);
    if (left >= right) continue;
    for (std::int32_t y = top; y < bottom; ++y)
      std::memcpy(Pixels.data() + static_cast<std::ptrdiff_t>(y) * RowBytes + static_cast<std::ptrdiff_t>(left) * Bytes,
                  BackRow(back, y) + static_cast<std::ptrdiff_t>(left) * Bytes,
                  static_cast<std::size_t>(right - left) * static_cast<std::size_t>(Bytes));
  }
}

void TSceneStore::TakeAll(const TSurfaceDesc& back) {
  for (std::int32_t y = 0; y < Lines; ++y)
    std::memcpy(Pixels.data() + static_cast<std::ptrdiff_t>(y) * RowBytes, BackRow(back, y),
                static_cast<std::size_t>(RowBytes));
}

void TSceneStore::Give(const TSurfaceDesc& back, TPoint shift) const {
  const std::int32_t left = std::max(shift.X, 0), right = std::min(Columns, Columns + shift.X);
  const std::int32_t top = std::max(shift.Y, 0), bottom = std::min(Lines, Lines + shift.Y);
  if (left >= right) return;
  for (std::int32_t y = top; y < bottom; ++y)
    std::memcpy(BackRow(back, y) + static_cast<std::ptrdiff_t>(left) * Bytes,
                Pixels.data() + static_cast<std::ptrdiff_t>(y - shift.Y) * RowBytes +
                    static_cast<std::ptrdiff_t>(left - shift.X) * Bytes,
                static_cast<std::size_t>(right - left) * static_cast<std::size_t>(Bytes));
}
