#pragma once
// Which rows of a frame differ from the frame before it, so that only those are converted and
// sent. It keeps its own copy of the last frame; after Forget every row counts as changed.
#include <cstdint>
#include <vector>

#include "display/PixelFormat.h"
#include "display/TilePlaces.h"
#include "platform/Types.h"

// Rows [First, End) of a frame, changed in columns [Left, Right) at most.
struct TRowRun {
  std::int32_t First = 0, End = 0;
  std::int32_t Left = 0, Right = 0;
  friend bool operator==(const TRowRun&, const TRowRun&) = default;
};

class TChangedRows {
public:
  // Changed rows closer than this share a rectangle: a few big ones cost less than many thin ones.
  static constexpr std::int32_t JoinGap = 8;
  // Rectangles that hold every changed pixel, top to bottom (left to right for those starting on
  // the same row): changed rows closer than joinGap share one, and changes side by side share one
  // unless that covers much more than they changed (display/TilePlaces.h). Each is cut to the
  // rows and columns that changed in it. A frame of another size or format, or a changed palette,
  // changes every pixel. Only rows that `changed` (when given) reaches are looked at: the others
  // are taken to be as they were. With `moved`, the frame is compared with the last one moved by
  // that many pixels right and down (a scrolled view), what moved in from outside counting as
  // changed, and `changed` is not trusted. Remembers the frame.
  std::vector<TRowRun> Compare(const std::uint8_t* pixels, std::int32_t pitch, std::uint32_t width,
                               std::uint32_t height, const TPixelFormat& format, const TPaletteEntry* palette,
                               const std::vector<TRect>* changed = nullptr, std::int32_t joinGap = JoinGap,
                               TPoint moved = {});
  void Forget() { Known = false; }

private:
  // The last frame moved as Compare's `moved` says, what moved in made unlike the frame's.
  void MoveLast(const std::uint8_t* pixels, std::int32_t pitch, std::size_t rowBytes, TPoint moved);

  std::vector<std::uint8_t> Last;
  std::vector<std::uint8_t> RowsToLook;
  std::vector<TRowTiles> Rows;
  struct TDiffering {
    std::size_t First, End;  // of a changed row, its bytes that differ all within
  };
  std::vector<TDiffering> RowBytes;  // beside Rows
  TTilePlaces Rects;
  struct TBytePlace {
    std::size_t FirstRow, EndRow;  // of Rows
    std::size_t Left, Right;       // bytes of a row
  };
  std::vector<TBytePlace> Tightened;
  std::vector<TPaletteEntry> LastPalette;
  std::uint32_t Width = 0, Height = 0;
  TPixelFormat Format;
  bool Known = false;
};

// One run spanning all the runs' rows and columns (empty when there are none).
TRowRun Span(const std::vector<TRowRun>& runs);
