#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Types.h"
#include "world/Map.h"
#include "world/Person.h"
#include "world/Sprites.h"

class TKeptScene;
class TColumnCover;

// How a blitter copies a picture: colour-keyed as it is, or in one of the software looks.
enum class TBlitKind : std::int32_t { Keyed, ScreenDoor, Half, ThreeQuarter };

// A picture as a blitter places it: cut to the screen, (X, Y) its top-left corner there;
// Whole is its rectangle on the sheet before the cut.
struct TPlacedPicture {
  TBlitKind Kind;
  std::int32_t SurfaceIndex;
  std::int32_t X, Y;
  TRect Source;
  TRect Whole;
  std::int32_t Width() const { return Source.Right - Source.Left; }
  std::int32_t Height() const { return Source.Bottom - Source.Top; }
  // Where the whole picture's top-left corner lies, on the screen or off it.
  TPoint Origin() const { return {X - (Source.Left - Whole.Left), Y - (Source.Top - Whole.Top)}; }
  friend bool operator==(const TPlacedPicture&, const TPlacedPicture&) = default;
};

// Told of every picture a blitter is about to copy; false leaves the picture undrawn.
class TBlitWatch {
 public:
  virtual ~TBlitWatch() = default;
  virtual bool Placed(const TPlacedPicture& picture) = 0;
};

class TSystem {
 public:
  TSystem();
  ~TSystem();
  TSystem(const TSystem&) = delete;
  TSystem& operator=(const TSystem&) = delete;

  void SelectNext();

  // With topLeft false (x, y) is the picture's bottom centre; afterwards it is the top-left
  // corner, and the rectangle is cut to the screen.
  void ClipToScreen(std::int32_t& x, std::int32_t& y, TRect& rect, bool topLeft) const;
  void Blit(std::int32_t x, std::int32_t y, std::int32_t surfaceIndex, TRect rect, bool topLeft);
  // One pixel in three, in a pattern fixed to the screen.
  void BlitScreenDoor(std::int32_t x, std::int32_t y, std::int32_t surfaceIndex, TRect rect, bool topLeft);
  void BlitHalf(std::int32_t x, std::int32_t y, std::int32_t surfaceIndex, TRect rect, bool topLeft);
  void BlitThreeQuarter(std::int32_t x, std::int32_t y, std::int32_t surfaceIndex, TRect rect, bool topLeft);
  // This frame's scene into the back buffer: with KeepScene, the last frame's kept scene with
  // only what changed painted again; else, and whenever the kept one cannot be trusted, afresh.
  void DrawScene();
  // Cleared and painted whole, touching nothing kept.
  void DrawFreshScene();
  // Everything the frame draws over the scene is on the back buffer now.
  void SceneOverlaid();

  bool KeepScene = true;
  // Sees the blitters' pictures while set (the kept scene records and replays through it).
  TBlitWatch* Watch = nullptr;
  std::unique_ptr<TKeptScene> Kept;
  // Terrain tiles wholly painted over by the columns after them are left out (the picture is
  // the same); off, every tile is painted.
  bool HideCoveredTiles = true;
  std::unique_ptr<TColumnCover> Cover;

  bool FreeView = false;
  std::int32_t ViewX = 0;
  std::int32_t ViewY = 0;
  std::int32_t ScrollX = 0;
  std::int32_t ScrollY = 0;
  std::int32_t Selected = 1;
  double Fps = 0;
  std::int32_t CursorFrame = 0;
  std::int32_t PaintTerrain = 0;
  std::int32_t ViewCellX = 0;
  std::int32_t ViewCellY = 0;
  std::unique_ptr<TMap> Map;
  std::array<std::unique_ptr<TTile>, 24> Tiles;
  std::array<TRect, 12> FrameRects{};
  // Index 0 is unused: persons are numbered 1..3, as they are marked in the map.
  std::array<std::unique_ptr<TPerson>, 4> Persons;
};

// The one game state; null before CreateWorld and after DestroyWorld.
extern std::unique_ptr<TSystem> GameSystem;

// Builds the whole world. When it throws (a damaged map file) GameSystem is left null,
// so no frame can run on a half-built world.
void CreateWorld();
// The same with the map file at another place, read by the given rule.
void CreateWorld(const std::string& mapPath, TMapFileRule rule = TMapFileRule::Shipped);
void DestroyWorld();
