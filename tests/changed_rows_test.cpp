#include <gtest/gtest.h>

#include <cmath>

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

std::vector<TRowRun> Compare(TChangedRows& changes, const TFrame16& f, std::int32_t joinGap = TChangedRows::JoinGap) {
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
  // The cases share one comparer and one frame, so each sees only its own touches on top of the
  // earlier ones. Rows 2 and 6 join at gap 8, giving rows 2 to 7 and the union of columns 1 to 3.
  // At gap 1, rows 3 and 4 touch and form one run, while the unchanged row 5 keeps row 6 apart.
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
    // The first pixel's low byte, the last one's high byte and everything between.
    for (auto at = static_cast<std::size_t>(640 + left) * 2; at < static_cast<std::size_t>(640 + right) * 2; ++at)
      ++frame[at];
    EXPECT_EQ(changes.Compare(frame.data(), 640 * 2, 640, 2, Rgb565Format, nullptr),
              (std::vector<TRowRun>{{1, 2, left, right}}));
  }
}

// A 640 x 48 frame of 16-bit pixels, and the pixels a set of runs covers.
struct TWideFrame {
  static constexpr std::int32_t Width = 640, Height = 48;
  std::vector<std::uint16_t> Pixels = std::vector<std::uint16_t>(std::size_t{Width} * Height, 0);
  const std::uint8_t* Bytes() const { return reinterpret_cast<const std::uint8_t*>(Pixels.data()); }
  void Touch(std::int32_t x, std::int32_t y) { ++Pixels[static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)]; }
};
std::int64_t Covered(const std::vector<TRowRun>& runs) {
  std::int64_t area = 0;
  for (const TRowRun& r : runs) area += std::int64_t{r.End - r.First} * (r.Right - r.Left);
  return area;
}
bool Holds(const std::vector<TRowRun>& runs, std::int32_t x, std::int32_t y) {
  for (const TRowRun& r : runs)
    if (r.First <= y && y < r.End && r.Left <= x && x < r.Right) return true;
  return false;
}

// Changes far apart on the same rows go out apart, cut to what changed, while changes close
// together share one rectangle: the shapes a moved light and a walking person leave.
TEST(ChangedRows, ChangesSideBySideAreSentApartWhenFarApart) {
  struct TCase {
    const char* Why;
    std::vector<TPoint> Touched;
    std::size_t MostRects;
    std::int64_t MostArea;  // in pixels
  };
  std::vector<TPoint> ring, blob, edges, stairs;
  for (std::int32_t y = 0; y < 48; ++y) {
    // The two edges of a circle of radius 24 around (320, 24), two pixels thick.
    const auto half = static_cast<std::int32_t>(std::sqrt(24.0 * 24.0 - (y - 23.5) * (y - 23.5)) * 8);
    for (const std::int32_t x : {320 - half, 321 - half, 318 + half, 319 + half}) ring.push_back({x, y});
    for (std::int32_t x = 100; x < 130; ++x) blob.push_back({x, y});
    edges.push_back({0, y});
    edges.push_back({639, y});
    stairs.push_back({y * 12, y});
  }
  for (const TCase& c : {
           // Their bounding boxes: 384 x 48 and 565 x 48.
           TCase{"two edges of a moved light", ring, 12, 384 * 48 / 2},
           TCase{"a diagonal line", stairs, 12, 565 * 48 / 3},
           TCase{"one thing, one rectangle, no more than it", blob, 1, std::int64_t{30} * 48},
           TCase{"the two ends of every row", edges, 2, std::int64_t{2} * 48},
       }) {
    SCOPED_TRACE(c.Why);
    TChangedRows changes;
    TWideFrame frame;
    changes.Compare(frame.Bytes(), TWideFrame::Width * 2, TWideFrame::Width, TWideFrame::Height, Rgb565Format, nullptr);
    for (const TPoint& p : c.Touched) frame.Touch(p.X, p.Y);
    const std::vector<TRowRun> runs =
        changes.Compare(frame.Bytes(), TWideFrame::Width * 2, TWideFrame::Width, TWideFrame::Height, Rgb565Format, nullptr);
    for (const TPoint& p : c.Touched) EXPECT_TRUE(Holds(runs, p.X, p.Y)) << p.X << ", " << p.Y;
    EXPECT_LE(runs.size(), c.MostRects);
    EXPECT_LE(Covered(runs), c.MostArea);
    for (std::size_t i = 1; i < runs.size(); ++i)
      EXPECT_TRUE(runs[i - 1].First < runs[i].First || (runs[i - 1].First == runs[i].First && runs[i - 1].Left < runs[i].Left))
          << "top to bottom, then left to right";
    EXPECT_TRUE(changes.Compare(frame.Bytes(), TWideFrame::Width * 2, TWideFrame::Width, TWideFrame::Height, Rgb565Format,
                                nullptr)
                    .empty())
        << "remembered whole";
  }
}

// A scrolled view: the frame is the last one moved, with what moved in from outside new, and
// whatever else changed too.
TEST(ChangedRows, AMovedFrameIsComparedWithTheLastOneMoved) {
  constexpr std::int32_t Width = 640, Height = 40;
  // No two pixels alike, so that nothing matches but what truly moved.
  const auto land = [](std::int32_t x, std::int32_t y) { return static_cast<std::uint16_t>(x * 37 + y * 1013 + 7); };
  const auto at = [](std::int32_t x, std::int32_t y) {
    return static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x);
  };
  struct TCase {
    TPoint Moved;   // what the frame was moved by
    TPoint Hint;    // what Compare is told
    std::size_t MostRects;
  };
  for (const TCase& c : {
           TCase{{3, 0}, {3, 0}, 2},      TCase{{-3, 0}, {-3, 0}, 2},  TCase{{0, 2}, {0, 2}, 2},
           TCase{{0, -2}, {0, -2}, 2},    TCase{{5, -4}, {5, -4}, 3},  TCase{{-90, 9}, {-90, 9}, 3},
           TCase{{4, 1}, {-4, -1}, 99},   TCase{{0, 0}, {6, 0}, 99},   TCase{{2, 0}, {Width, 0}, 1},
           TCase{{0, 3}, {0, -Height}, 1},
       }) {
    SCOPED_TRACE(testing::Message() << "moved " << c.Moved.X << ", " << c.Moved.Y << ", told " << c.Hint.X << ", "
                                    << c.Hint.Y);
    std::vector<std::uint16_t> before(std::size_t{Width} * Height), after(before.size());
    for (std::int32_t y = 0; y < Height; ++y)
      for (std::int32_t x = 0; x < Width; ++x) {
        before[at(x, y)] = land(x, y);
        // Off the land, the next frame shows land of its own: new ground moved in.
        after[at(x, y)] = land(x - c.Moved.X, y - c.Moved.Y);
      }
    after[at(320, 20)] ^= 0x0100;  // and a person stepped
    const auto bytes = [](const std::vector<std::uint16_t>& f) { return reinterpret_cast<const std::uint8_t*>(f.data()); };
    TChangedRows changes;
    changes.Compare(bytes(before), Width * 2, Width, Height, Rgb565Format, nullptr);
    const std::vector<TRect> nothing;  // not trusted: a moved frame changed everywhere
    const std::vector<TRowRun> runs =
        changes.Compare(bytes(after), Width * 2, Width, Height, Rgb565Format, nullptr, &nothing, 8, c.Hint);
    std::int64_t differing = 0;
    for (std::int32_t y = 0; y < Height; ++y)
      for (std::int32_t x = 0; x < Width; ++x) {
        const std::int32_t fromX = x - c.Hint.X, fromY = y - c.Hint.Y;
        const bool inside = fromX >= 0 && fromX < Width && fromY >= 0 && fromY < Height;
        if (inside && before[at(fromX, fromY)] == after[at(x, y)])
          continue;
        ++differing;
        EXPECT_TRUE(Holds(runs, x, y)) << x << ", " << y;
      }
    EXPECT_LE(runs.size(), c.MostRects);
    if (c.MostRects < 99) {
      EXPECT_LE(Covered(runs), 2 * differing) << "about what moved in, and the step";
    }
    EXPECT_TRUE(changes.Compare(bytes(after), Width * 2, Width, Height, Rgb565Format, nullptr).empty())
        << "the frame remembered as it is";
  }
}

TEST(ChangedRows, PaddingBeyondTheRowIsNoChange) {
  TChangedRows changes;
  TFrame16 frame;
  Compare(changes, frame);
  // Four 16-bit pixels fill bytes 0 to 7 of the 10-byte row.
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
  // All the pixels hold index 1, yet a change to the unused entry 200 must still report every row:
  // the palette counts as a whole.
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
  // Starts take the minimum and ends the maximum separately: the left edge 1 comes from the second
  // run, the right edge 9 from the first.
  EXPECT_EQ(Span({{2, 4, 5, 9}, {9, 12, 1, 6}}), (TRowRun{2, 12, 1, 9}));
  EXPECT_EQ(Span({}), (TRowRun{}));
}

}  // namespace
