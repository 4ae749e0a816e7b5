#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "display/ChangedRows.h"

namespace {

// A 16-bit frame of 4 x 24 pixels, each row padded to a pitch of 10 bytes.
struct TFrame16 {
  static constexpr std::int32_t Pitch = 10;
  std::vector<std::uint8_t> Bytes = std::vector<std::uint8_t>(std::size_t{Pitch} * 24, 0);
  // Changes the high byte of pixel x of a row.
  void Touch(int row, int x = 2) { ++Bytes[static_cast<std::size_t>(row) * Pitch + static_cast<std::size_t>(x) * 2 + 1]; }
};

std::vector<TRowRun> Compare(TChangedRows& changes, const TFrame16& f, std::int32_t joinGap = 8) {
  return changes.Compare(f.Bytes.data(), TFrame16::Pitch, 4, 24, Rgb565Format, nullptr, nullptr, joinGap);
}

TEST(ChangedRows, OnlyRowsThatDifferFromTheLastFrame) {
  TChangedRows changes;
  TFrame16 frame;
  EXPECT_EQ(Compare(changes, frame), (std::vector<TRowRun>{{0, 24, 0, 4}})) << "the first frame is all new";
  EXPECT_TRUE(Compare(changes, frame).empty());

  struct TCase {
    const char* Why;
    std::vector<std::pair<int, int>> Touched;  // row, column
    std::int32_t JoinGap;
    std::vector<TRowRun> Runs;
  };
  for (const TCase& c : {
           TCase{"one pixel", {{5, 2}}, 8, {{5, 6, 2, 3}}},
           TCase{"the last pixel of the last row", {{23, 3}}, 8, {{23, 24, 3, 4}}},
           TCase{"the first pixel", {{0, 0}}, 8, {{0, 1, 0, 1}}},
           TCase{"two pixels of a row: the columns between", {{9, 0}, {9, 3}}, 8, {{9, 10, 0, 4}}},
           TCase{"close rows join, their columns too", {{2, 1}, {6, 2}}, 8, {{2, 7, 1, 3}}},
           TCase{"far rows stay apart", {{0, 2}, {20, 2}}, 8, {{0, 1, 2, 3}, {20, 21, 2, 3}}},
           TCase{"without joining, neighbours still make one run", {{3, 2}, {4, 2}, {6, 2}}, 1,
                 {{3, 5, 2, 3}, {6, 7, 2, 3}}},
       }) {
    SCOPED_TRACE(c.Why);
    for (const auto& [row, column] : c.Touched) frame.Touch(row, column);
    EXPECT_EQ(Compare(changes, frame, c.JoinGap), c.Runs);
    EXPECT_TRUE(Compare(changes, frame).empty()) << "remembered";
  }
}

// Long rows are scanned a word at a time from both ends: every place a change can fall.
TEST(ChangedRows, TheColumnsOfAChangeInALongRow) {
  TChangedRows changes;
  std::vector<std::uint8_t> frame(std::size_t{640} * 2 * 2, 0);
  changes.Compare(frame.data(), 640 * 2, 640, 2, Rgb565Format, nullptr);
  for (const auto& [left, right] : {std::pair{0, 1}, std::pair{3, 4}, std::pair{4, 5}, std::pair{5, 6},
                                    std::pair{317, 318}, std::pair{638, 639}, std::pair{639, 640},
                                    std::pair{0, 640}, std::pair{2, 9}, std::pair{300, 637}}) {
    SCOPED_TRACE(testing::Message() << left << ".." << right);
    ++frame[static_cast<std::size_t>(640 + left) * 2];
    ++frame[static_cast<std::size_t>(640 + right - 1) * 2 + 1];
    EXPECT_EQ(changes.Compare(frame.data(), 640 * 2, 640, 2, Rgb565Format, nullptr),
              (std::vector<TRowRun>{{1, 2, left, right}}));
  }
}

TEST(ChangedRows, PaddingBeyondTheRowIsNoChange) {
  TChangedRows changes;
  TFrame16 frame;
  Compare(changes, frame);
  ++frame.Bytes[7 * TFrame16::Pitch + 8];  // bytes 8 and 9: the pitch's padding
  ++frame.Bytes[7 * TFrame16::Pitch + 9];
  EXPECT_TRUE(Compare(changes, frame).empty());
}

TEST(ChangedRows, AnotherSizeFormatOrPaletteOrForgettingChangesEveryRow) {
  TChangedRows changes;
  TFrame16 frame;
  Compare(changes, frame);
  EXPECT_EQ(changes.Compare(frame.Bytes.data(), TFrame16::Pitch, 4, 20, Rgb565Format, nullptr),
            (std::vector<TRowRun>{{0, 20, 0, 4}}));
  EXPECT_EQ(changes.Compare(frame.Bytes.data(), TFrame16::Pitch, 4, 20, Rgb555Format, nullptr),
            (std::vector<TRowRun>{{0, 20, 0, 4}}));
  changes.Forget();
  EXPECT_EQ(changes.Compare(frame.Bytes.data(), TFrame16::Pitch, 4, 20, Rgb555Format, nullptr),
            (std::vector<TRowRun>{{0, 20, 0, 4}}));

  std::vector<TPaletteEntry> palette(PaletteSize);
  const std::vector<std::uint8_t> indices(std::size_t{8} * 3, 1);
  EXPECT_EQ(changes.Compare(indices.data(), 8, 8, 3, Palette8Format, palette.data()), (std::vector<TRowRun>{{0, 3, 0, 8}}));
  EXPECT_TRUE(changes.Compare(indices.data(), 8, 8, 3, Palette8Format, palette.data()).empty());
  palette[200].Green = 9;
  EXPECT_EQ(changes.Compare(indices.data(), 8, 8, 3, Palette8Format, palette.data()),
            (std::vector<TRowRun>{{0, 3, 0, 8}}));
  EXPECT_EQ(changes.Compare(indices.data(), 8, 8, 3, Palette8Format, nullptr), (std::vector<TRowRun>{{0, 3, 0, 8}}))
      << "no palette is another palette";
}

// Told where the frame may have changed, only those rows are looked at; a frame that must be
// compared whole (the first, another size, after Forget) still is.
TEST(ChangedRows, OnlyTheRowsTheFrameNamesAreLookedAt) {
  TChangedRows changes;
  TFrame16 frame;
  const std::vector<TRect> rows5To9{{1, 5, 2, 10}};
  const auto told = [&](const std::vector<TRect>& changed) {
    return changes.Compare(frame.Bytes.data(), TFrame16::Pitch, 4, 24, Rgb565Format, nullptr, &changed);
  };
  EXPECT_EQ(told(rows5To9), (std::vector<TRowRun>{{0, 24, 0, 4}})) << "the first frame is all new";
  frame.Touch(6, 3);
  frame.Touch(20, 0);
  EXPECT_EQ(told(rows5To9), (std::vector<TRowRun>{{6, 7, 3, 4}})) << "any column of a named row";
  EXPECT_EQ(told({{0, -5, 4, 1}, {3, 30, 9, 40}, {2, 21, 2, 30}}), (std::vector<TRowRun>{})) << "cut, empty";
  EXPECT_EQ(Compare(changes, frame), (std::vector<TRowRun>{{20, 21, 0, 1}})) << "the row never named stayed unseen";
  frame.Touch(12);
  changes.Forget();
  EXPECT_EQ(told(rows5To9), (std::vector<TRowRun>{{0, 24, 0, 4}}));
}

TEST(ChangedRows, SpanCoversAllRuns) {
  EXPECT_EQ(Span({{2, 4, 5, 9}, {9, 12, 1, 6}}), (TRowRun{2, 12, 1, 9}));
  EXPECT_EQ(Span({}), (TRowRun{}));
}

}  // namespace
