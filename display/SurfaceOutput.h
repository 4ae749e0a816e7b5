#pragma once
// Frames drawn by the processor straight into the window surface: converted through a lookup
// table and scaled in one pass, and only the rows that changed are drawn and sent. Where
// OpenGL is itself drawn by the processor this costs a fraction of going through it.
#include <atomic>
#include <vector>

#include "display/ChangedRows.h"
#include "display/FrameOutput.h"
#include "display/PixelTable.h"
#include "display/ScaledCopy.h"
#include "display/WindowScroll.h"

struct SDL_Window;
struct SDL_Surface;

// SDL's name of a frame format; SDL_PIXELFORMAT_UNKNOWN for one it has none for.
std::uint32_t SdlFormatOf(const TPixelFormat& format);

class TSurfaceOutput : public TFrameOutput {
public:
  explicit TSurfaceOutput(SDL_Window* window);

  std::string Name() const override;
  bool OutputSize(std::int32_t& width, std::int32_t& height) override;
  void Draw(const TFrame& frame, const TScreenFit& fit) override;
  void Show() override;
  void Invalidate() override { Everything = true; }
  // Frames shown by moving the window's picture.
  std::uint64_t MovesMade() const { return Moves; }

private:
  bool PrepareTable(const TFrame& frame, std::uint32_t surfaceFormat);
  void DrawRun(const TFrame& frame, SDL_Surface* surface, const TRowRun& run);
  // How far the window's picture can be moved for this frame, in game pixels: nothing when the
  // frame says nothing, is drawn whole, or the window cannot be moved.
  TPoint Movable(const TFrame& frame, const TScreenFit& fit);
  void Send();

  SDL_Window* Window;
  TPixelTable Table;
  std::uint32_t TableFrom = 0, TableTo = 0;  // SDL formats the 16-bit table converts between
  TChangedRows Changes;
  TScreenFit DrawnFit;
  TScaleMap Map{TScreenFit{}};
  std::vector<std::uint8_t> Converted;  // 24 and 32-bit rows in the surface's format
  struct TPendingRect {
    std::int32_t X, Y, W, H;
  };
  std::vector<TPendingRect> Pending;
  std::atomic<bool> Everything{true};
  TWindowScroll Scroll;
  TPoint Moving;           // window pixels the picture moves by at Show
  TFrame Drawing;          // the frame Draw was given, until Show
  int MovesResting = 0;    // frames to go without moves, after one that could not be made whole
  std::uint64_t Moves = 0;
};
