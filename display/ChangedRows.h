#pragma once
// Which rows of a frame differ from the frame before it, so that only those are converted and
// sent. It keeps its own copy of the last frame; after Forget every row counts as changed.
#include <cstdint>
#include <vector>

#include "display/PixelFormat.h"
#include "platform/Types.h"

// Rows [First, End) of a frame, changed in columns [Left, Right) at most.
struct TRowRun {
  std::int32_t First = 0, End = 0;
  std::int32_t Left = 0, Right = 0;
  friend bool operator==(const TRowRun&, const TRowRun&) = default;
};

class TChangedRows {
public:
  // The runs of changed rows, top to bottom, runs closer than joinGap rows merged (each run is
  // a rectangle to send: a few big ones cost less than many thin ones), each with the columns
  // its rows changed in. A frame of another size or format, or a changed palette, changes every
  // pixel. Only rows that `changed` (when given) reaches are looked at: the others are taken to be
  // as they were. Remembers the frame.
  std::vector<TRowRun> Compare(const std::uint8_t* pixels, std::int32_t pitch, std::uint32_t width,
                               std::uint32_t height, const TPixelFormat& format, const TPaletteEntry* palette,
                               const std::vector<TRect>* changed = nullptr, std::int32_t joinGap = 8);
  void Forget() { Known = false; }

private:
  std::vector<std::uint8_t> Last;
  std::vector<std::uint8_t> RowsToLook;
  std::vector<TPaletteEntry> LastPalette;
  std::uint32_t Width = 0, Height = 0;
  TPixelFormat Format;
  bool Known = false;
};

// One run spanning all the runs' rows and columns (empty when there are none).
TRowRun Span(const std::vector<TRowRun>& runs);
