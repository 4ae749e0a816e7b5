#pragma once
// The scene kept from one frame to the next. Each frame the scene's walk is recorded picture by
// picture (nothing drawn), cell by cell, and compared with the last frame's: only where pictures
// changed, and in the strips a moved view uncovers, is the scene painted again, by
// replaying the recorded pictures cut to those places; a frame with nothing new to paint from
// (world/SceneInputs.h) reuses the last record unwalked. Whatever cannot be proved unchanged (the
// first frame, another back buffer or format, a sheet touched or lost) is drawn afresh.
#include <array>
#include <cstdint>
#include <vector>

#include "world/DirtyGrid.h"
#include "world/GameSystem.h"
#include "world/SceneInputs.h"
#include "world/SceneStore.h"

class TKeptScene final : public TBlitWatch {
 public:
  // As many as the host has sprite sheets.
  static constexpr std::size_t SheetCount = 2;

  // Room for a scene of the screen's size.
  TKeptScene();

  void Draw(TSystem& g);
  // The frame has drawn all it draws over the scene (the cursor): those places are known, so
  // the next frame can start from the back buffer as it stands.
  void Overlaid(TSystem& g);
  // The next frame draws afresh.
  void Forget() {
    Valid = false;
    Inputs.Forget();
    ForgetShown();
  }

  bool Placed(const TPlacedPicture& picture) override;
  // From the recording walk: a cell's turn begins; the see-through pass begins.
  void BeginCell(TPoint cell, TPoint anchor) {
    const auto at = static_cast<std::uint32_t>(New.Pictures.size());
    if (!New.Slots.empty()) New.Slots.back().End = at;
    New.Slots.push_back({cell, anchor, at, at});
  }
  void BeginSeeThrough();

  const TSceneStore& Store() const { return Kept; }
  // Whether the kept copy holds this frame's scene, for the next frame to start from.
  bool Holds() const { return Valid; }
  // How the frames were made: afresh, from the store (the back buffer was touched), moved with
  // the view, or patched in place.
  struct TCounts {
    // Patched also counts the frames patched over a back buffer two frames old, and those once
    // more in TwoFramesOld.
    std::uint64_t Fresh = 0, FromStore = 0, Moved = 0, Patched = 0, TwoFramesOld = 0;
    // Of those patched or from the store, the frames whose scene was known unchanged unwalked.
    std::uint64_t Unwalked = 0;
  } Counts;

 private:
  struct TSlot {
    TPoint Cell, Anchor;
    std::uint32_t First = 0, End = 0;
  };
  struct TRecord {
    std::vector<TPlacedPicture> Pictures;
    std::vector<TSlot> Slots;
    std::size_t SeeThroughFrom = 0;
    bool InSeeThrough = false;
    TPoint ViewCell;
  };
  // What the kept pixels were made with; any difference and they are not trusted.
  struct TKey {
    const void* Host = nullptr;
    const TSurface* Back = nullptr;
    std::uint32_t Width = 0, Height = 0;
    TPixelFormat Format;
    std::array<const TSurface*, SheetCount> Sheets{};
    std::array<std::uint64_t, SheetCount> SheetStamps{};
    std::uint16_t ScreenWidth = 0, ScreenHeight = 0, BytesPerPixel = 0;
    std::uint8_t PixelFormat = 0;
    friend bool operator==(const TKey&, const TKey&) = default;
  };
  enum class TMode { Off, Record, RecordAndDraw, Overlay };

  static TKey CurrentKey();
  static std::uint64_t Losses();
  void Walk(TSystem& g, TMode mode);
  void DrawWhole(TSystem& g);
  // Marks what differs when the view stood still and the pictures line up one to one; false
  // when they do not.
  bool MarkUnmoved();
  // Each new slot's old slot of the same cell, or -1.
  void PairSlots();
  // Marks what differs from the last frame; false when the two cannot be compared.
  bool MarkChanges(TPoint& shift);
  void MarkPictures(const TRecord& record, std::size_t first, std::size_t end, TPoint shift);
  bool SamePictures(std::size_t oldFirst, std::size_t oldEnd, std::size_t newFirst, std::size_t newEnd,
                    TPoint shift) const;
  void Repaint(TSystem& g, const std::vector<TRect>& rects);
  void Finish(TSystem& g, std::uint64_t lossesBefore);

  TRecord Old, New;
  // What New was walked from.
  TSceneInputs Inputs;
  TSceneStore Kept;
  TDirtyGrid Dirty;
  TKey Key;
  bool Valid = false;
  bool Unkeepable = false;
  TMode Mode = TMode::Off;
  // What a frame left in the back buffer: its pixels' stamp once everything was drawn over the
  // scene, the places drawn over it, and where its scene differs from the frame's before.
  struct TShown {
    std::uint64_t Stamp = 0;
    bool Known = false;  // the stamp was taken
    std::vector<TRect> Overlays;
    std::vector<TRect> Changed;
    bool AllChanged = true;
  };
  // This frame's, the last frame's and the one's before: a flip chain hands back the memory
  // shown two frames ago, which then needs only what changed since.
  std::array<TShown, 3> Shown;
  void ForgetShown();
  // Old slots by cell relative to the old view cell, filled while a moved view is compared.
  static constexpr std::size_t Span = 128;
  std::vector<std::int32_t> SlotAt = std::vector<std::int32_t>(Span * Span, -1);
  std::vector<std::int32_t> Pair;
  std::vector<std::uint8_t> Matched;
  // Sizes of the sheets this frame, by index.
  std::array<TPoint, SheetCount> SheetSizes{};
};
