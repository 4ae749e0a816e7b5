#include <gtest/gtest.h>

#include <vector>

#include "display/ChangedRows.h"

namespace {

// A 16-bit frame of 4 x 24 pixels, each row padded to a pitch of 10 bytes.
struct TFrame16 {
  static constexpr std::int32_t Pitch = 10;
  std::vector<std::uint8_t> Bytes = std::vector<std::uint8_t>(std::size_t{Pitch} * 24, 0);
  void Touch(int row, int x = 3) { ++Bytes[static_cast<std::size_t>(row) * Pitch + static_cast<std::size_t>(x) * 2]; }
};

std::vector<TRowRun> Compare(TChangedRows& changes, const TFrame16& f, std::int32_t joinGap = 8) {
  return changes.Compare(f.Bytes.data(), TFrame16::Pitch, 4, 24, Rgb565Format, nullptr, joinGap);
}

TEST(ChangedRows, OnlyRowsThatDifferFromTheLastFrame) {
  TChangedRows changes;
  TFrame16 frame;
  EXPECT_EQ(Compare(changes, frame), (std::vector<TRowRun>{{0, 24}})) << "the first frame is all new";
  EXPECT_TRUE(Compare(changes, frame).empty());

  struct TCase {
    const char* Why;
    std::vector<int> Touched;
    std::int32_t JoinGap;
    std::vector<TRowRun> Runs;
  };
  for (const TCase& c : {
           TCase{"one row", {5}, 8, {{5, 6}}},
           TCase{"the last pixel of the last row", {23}, 8, {{23, 24}}},
           TCase{"close rows join into one run", {2, 6}, 8, {{2, 7}}},
           TCase{"far rows stay apart", {0, 20}, 8, {{0, 1}, {20, 21}}},
           TCase{"without joining, neighbours still make one run", {3, 4, 6}, 1, {{3, 5}, {6, 7}}},
       }) {
    SCOPED_TRACE(c.Why);
    for (int row : c.Touched) frame.Touch(row);
    EXPECT_EQ(Compare(changes, frame, c.JoinGap), c.Runs);
    EXPECT_TRUE(Compare(changes, frame).empty()) << "remembered";
  }
}

TEST(ChangedRows, PaddingBeyondTheRowIsNoChange) {
  TChangedRows changes;
  TFrame16 frame;
  Compare(changes, frame);
  frame.Touch(7, 4);  // bytes 8 and 9: the pitch's padding
  EXPECT_TRUE(Compare(changes, frame).empty());
}

TEST(ChangedRows, AnotherSizeFormatOrPaletteOrForgettingChangesEveryRow) {
  TChangedRows changes;
  TFrame16 frame;
  Compare(changes, frame);
  EXPECT_EQ(changes.Compare(frame.Bytes.data(), TFrame16::Pitch, 4, 20, Rgb565Format, nullptr),
            (std::vector<TRowRun>{{0, 20}}));
  EXPECT_EQ(changes.Compare(frame.Bytes.data(), TFrame16::Pitch, 4, 20, Rgb555Format, nullptr),
            (std::vector<TRowRun>{{0, 20}}));
  changes.Forget();
  EXPECT_EQ(changes.Compare(frame.Bytes.data(), TFrame16::Pitch, 4, 20, Rgb555Format, nullptr),
            (std::vector<TRowRun>{{0, 20}}));

  std::vector<TPaletteEntry> palette(PaletteSize);
  const std::vector<std::uint8_t> indices(std::size_t{8} * 3, 1);
  EXPECT_EQ(changes.Compare(indices.data(), 8, 8, 3, Palette8Format, palette.data()), (std::vector<TRowRun>{{0, 3}}));
  EXPECT_TRUE(changes.Compare(indices.data(), 8, 8, 3, Palette8Format, palette.data()).empty());
  palette[200].Green = 9;
  EXPECT_EQ(changes.Compare(indices.data(), 8, 8, 3, Palette8Format, palette.data()), (std::vector<TRowRun>{{0, 3}}));
  EXPECT_EQ(changes.Compare(indices.data(), 8, 8, 3, Palette8Format, nullptr), (std::vector<TRowRun>{{0, 3}}))
      << "no palette is another palette";
}

TEST(ChangedRows, SpanCoversAllRuns) {
  EXPECT_EQ(Span({{2, 4}, {9, 12}}), (TRowRun{2, 12}));
  EXPECT_EQ(Span({}), (TRowRun{}));
}

}  // namespace
