#pragma once
// The stretches of screen rows a scene's pictures really store pixels into, read off the sheet,
// and the same pictures through the surface layer's row loops alone: its own translation unit,
// since the surface layer's looks and the scene's share a name.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Types.h"

class TSurface;

// How the blitters store a picture's pixels.
enum class TCoveredLook { Keyed, Half, ThreeQuarter, ScreenDoor };

// A picture after the game's placement: its top-left on the screen and its rectangle on the sheet.
struct TCoveredPicture {
  std::int32_t X, Y;
  TRect From;
  TCoveredLook Look;
};

struct TWrittenRun {
  std::size_t Offset, Bytes;  // into the back buffer's memory
};

// Only pixels on both surfaces, only the sheet's non-zero ones (the key), and for the
// see-through pass only the screen door's; 16-bit surfaces.
std::vector<TWrittenRun> WrittenRuns(const std::vector<TCoveredPicture>& pictures, TSurface& back, TSurface& sheet);

// The back buffer cleared to black, then every picture in painting order straight through the
// row loops the blitters end in, with none of the scene's walk, placement or locks between
// them; 16-bit 5-6-5 surfaces.
void CopyCoveredPictures(const std::vector<TCoveredPicture>& pictures, TSurface& back, TSurface& sheet);
