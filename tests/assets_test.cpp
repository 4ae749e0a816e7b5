// The shipped data files: what the game and the players rely on in each, and that the
// committed copies are exactly what the generators in tools/ make.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <queue>
#include <set>
#include <string>
#include <vector>

#include "platform/KeyState.h"
#include "world/GameSystem.h"
#include "world/Map.h"
#include "world/SheetLayout.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// The committed files are read from under SourceDir and the generators' output from under
// GeneratedDir. Only GeneratedDir ends in a slash, so paths added to SourceDir start with one.
const std::string SourceDir = VELMORA_SOURCE_DIR;
const std::string GeneratedDir = std::string(VELMORA_BINARY_DIR) + "/generated-assets/";

// A file that cannot be opened comes back as an empty vector with no error, so callers check the
// size or the header before they index into the bytes.
TBytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Little-endian field; 0 past the end so a short file fails its checks instead of overreading.
std::uint32_t Le(const TBytes& b, std::size_t at, int bytes) {
  if (at + static_cast<std::size_t>(bytes) > b.size()) return 0;
  std::uint32_t v = 0;
  // Walks from the last byte to the first, so the last ends up most significant: 80 02 00 00 gives
  // 0x280, which is 640. The result is 32 bits wide, so at most four bytes fit.
  for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | b[at + static_cast<std::size_t>(k)];
  return v;
}

// Big-endian counterpart of Le for the MIDI and PNG fields, with the same 0 past the end. The
// bytes 01 E0 give 480.
std::uint32_t Be(const TBytes& b, std::size_t at, int bytes) {
  if (at + static_cast<std::size_t>(bytes) > b.size()) return 0;
  std::uint32_t v = 0;
  for (int k = 0; k < bytes; ++k) v = (v << 8) | b[at + static_cast<std::size_t>(k)];
  return v;
}

// ---- The sprite sheet ----

struct TSheet {
  TBytes File;
  int Width = 0, Height = 0;
  std::array<std::array<std::uint8_t, 3>, 256> Colours{};  // R, G, B

  // Checks nothing itself. A missing file leaves Width and Height at 0, and At then answers 0 for
  // every pixel, so the picture tests fail without reading out of bounds.
  static TSheet Load() {
    TSheet s;
    s.File = ReadAll(SourceDir + "/resources/Vuro1.bmp");
    s.Width = static_cast<std::int32_t>(Le(s.File, 18, 4));
    s.Height = static_cast<std::int32_t>(Le(s.File, 22, 4));
    for (std::size_t i = 0; i < 256; ++i) {
      // The colour table follows the 14-byte file header and the 40-byte info header. Each entry
      // takes four bytes, stored blue, green, red and one unused, which is why red is read from at
      // + 2.
      const std::size_t at = 54 + 4 * i;
      s.Colours[i] = {static_cast<std::uint8_t>(Le(s.File, at + 2, 1)), static_cast<std::uint8_t>(Le(s.File, at + 1, 1)),
                      static_cast<std::uint8_t>(Le(s.File, at, 1))};
    }
    return s;
  }
  // Pixel index, rows counted from the top; 0 outside the picture.
  std::uint8_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return 0;
    // Bitmap rows are padded to a multiple of four bytes: a width of 640 stays 640, while 641
    // would take 644.
    const std::size_t stride = (static_cast<std::size_t>(Width) + 3) / 4 * 4;
    // Rows are stored bottom-up, so the top row is the last in the file. In a 640 by 480 sheet
    // with pixels from byte 1078, pixel (5, 0) lies at 1078 + 479 * 640 + 5 = 307643.
    return static_cast<std::uint8_t>(Le(File, Le(File, 10, 4) + static_cast<std::size_t>(Height - 1 - y) * stride + static_cast<std::size_t>(x), 1));
  }
};

using sheet::TArea;

TArea AreaOf(const TRect& r) { return {r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top}; }

// The rectangles the game builds at world set-up, which is where it takes its pictures from.
struct TGameRects {
  std::vector<TArea> Tiles;   // index kind * 4 + edge bits
  std::vector<TArea> Frames;  // index direction * 3 + frame

  // Builds the real world from the shipped map and copies the rectangles out before DestroyWorld,
  // so the result does not depend on a world that is still standing.
  static TGameRects Take() {
    KeyTableReset();
    CreateWorld(SourceDir + "/resources/Map.Dat");
    TGameRects r;
    for (const auto& tile : GameSystem->Tiles) r.Tiles.push_back(AreaOf(tile->SourceRect));
    for (const TRect& frame : GameSystem->FrameRects) r.Frames.push_back(AreaOf(frame));
    DestroyWorld();
    return r;
  }
};

TEST(SpriteSheet, IsA640By480EightBitBitmapWithAFullColourTable) {
  const TSheet s = TSheet::Load();
  // The sum is 308,278 bytes. This must stop the test on failure, because the signature checks
  // below index the bytes directly.
  ASSERT_EQ(s.File.size(), 14u + 40u + 1024u + 640u * 480u);
  EXPECT_EQ(s.File[0], 'B');
  EXPECT_EQ(s.File[1], 'M');
  EXPECT_EQ(Le(s.File, 2, 4), s.File.size());
  EXPECT_EQ(Le(s.File, 10, 4), 14u + 40u + 1024u);  // pixels right after the colour table
  EXPECT_EQ(Le(s.File, 14, 4), 40u);                // info header size
  EXPECT_EQ(s.Width, 640);
  EXPECT_EQ(s.Height, 480);  // positive: stored bottom-up
  EXPECT_EQ(Le(s.File, 26, 2), 1u);   // planes
  EXPECT_EQ(Le(s.File, 28, 2), 8u);   // bits per pixel
  EXPECT_EQ(Le(s.File, 30, 4), 0u);   // no compression
  EXPECT_EQ(Le(s.File, 46, 4), 256u);  // colours used
}

TEST(SpriteSheet, ColourZeroIsTheOnlyBlackAndNoOtherColourVanishesInSixteenBits) {
  const TSheet s = TSheet::Load();
  EXPECT_EQ(s.Colours[0], (std::array<std::uint8_t, 3>{0, 0, 0}));
  for (std::size_t i = 1; i < 256; ++i) {
    SCOPED_TRACE(i);
    const auto [r, g, b] = s.Colours[i];
    // Colour 0 counts as transparent, so no other colour may round down to it. Both layouts drop
    // the low three bits of red and blue, but 555 also drops three of green: (7, 7, 7) survives
    // 565 as 0x20 and becomes 0 in 555.
    const unsigned rgb565 = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    const unsigned rgb555 = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    EXPECT_NE(rgb565, 0u);
    EXPECT_NE(rgb555, 0u);
  }
}

const TGameRects& Game() {
  // Built on the first call and then kept, so the world is set up once however many tests ask for
  // rectangles, and not during static initialisation.
  static const TGameRects rects = TGameRects::Take();
  return rects;
}
// The place of a picture as the game has it, not as the layout states it. With four edge variants,
// kind 2 with bits 3 is entry 11. The index is not range-checked.
TArea Tile(int kind, int bits) {
  return Game().Tiles[static_cast<std::size_t>(kind) * sheet::EdgeVariants + static_cast<std::size_t>(bits)];
}
TArea Frame(int direction, int frame) {
  return Game().Frames[static_cast<std::size_t>(direction) * sheet::WalkFrames + static_cast<std::size_t>(frame)];
}

// The generators draw by the same layout the game reads; this pins the two together.
TEST(SpriteSheet, TheGameTakesItsPicturesWhereTheLayoutPutsThem) {
  const TGameRects& game = Game();
  // These sizes must hold before the loops run, since Tile and Frame index the vectors unchecked.
  ASSERT_EQ(game.Tiles.size(), static_cast<std::size_t>(sheet::TileCount));
  ASSERT_EQ(game.Frames.size(), static_cast<std::size_t>(sheet::PersonFrames));
  for (int kind = 0; kind < sheet::Kinds; ++kind)
    for (int bits = 0; bits < sheet::EdgeVariants; ++bits)
      EXPECT_EQ(Tile(kind, bits), sheet::Tile(kind, bits)) << kind << " " << bits;
  for (int d = 0; d < sheet::Directions; ++d)
    for (int f = 0; f < sheet::WalkFrames; ++f)
      EXPECT_EQ(Frame(d, f), sheet::Person(d, f)) << d << " " << f;
  // Every picture lies on the sheet.
  std::vector<TArea> all = game.Tiles;
  all.insert(all.end(), game.Frames.begin(), game.Frames.end());
  // The game's rectangles cover only tiles and person frames, so the cursor pictures are added
  // from the layout for the bounds check.
  for (const TArea& a : {sheet::SelectionEllipse, sheet::Arrow(0), sheet::Arrow(1), sheet::RedDiamond, sheet::YellowDiamond}) all.push_back(a);
  for (const TArea& a : all) {
    EXPECT_GE(a.X, 0);
    EXPECT_GE(a.Y, 0);
    EXPECT_LE(a.X + a.W, sheet::Width);
    EXPECT_LE(a.Y + a.H, sheet::Height);
  }
}

TEST(SpriteSheet, EveryTileHasAnOpaqueTopFaceThatCoversTheGroundWithoutGaps) {
  const TSheet s = TSheet::Load();
  for (int kind = 0; kind < sheet::Kinds; ++kind)
    for (int bits = 0; bits < sheet::EdgeVariants; ++bits) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " bits " << bits);
      const TArea t = Tile(kind, bits);
      // Takes coordinates relative to the tile and answers false outside the face's 60 columns and
      // rows 3 to 30. Without those limits a shifted lookup could count a side face or a
      // neighbouring picture as ground.
      auto faceOpaque = [&](int x, int y) { return y >= 3 && y <= 30 && x >= 0 && x < 60 && s.At(t.X + x, t.Y + y) != 0; };
      // The diamond through (30, 3), (0, 16), (59, 16), (30, 30), a pixel in from its edges.
      int holes = 0;
      // The 0.9 keeps the test off the ragged rim. Pixel (5, 16) scores 24.5 / 30 + 0.5 / 14,
      // about 0.85, and must be opaque; (0, 16) scores about 1.02 and is skipped.
      for (int y = 3; y <= 30; ++y)
        for (int x = 0; x < 60; ++x)
          if (std::abs(x - 29.5) / 30.0 + std::abs(y - 16.5) / 14.0 <= 0.9 && !faceOpaque(x, y)) ++holes;
      EXPECT_EQ(holes, 0);
      // Copies moved by the cell steps (30, +-14) and (60, 0) leave no ground pixel uncovered.
      int uncovered = 0;
      // Two steps suffice, as (30, -14) is (60, 0) minus (30, 14). The pattern repeats every 60
      // pixels across and 28 down, so this window of 120 by 40 holds a whole period, and offsets
      // of up to 8 either way reach well past it.
      for (int y = 40; y < 80; ++y)
        for (int x = 60; x < 180; ++x) {
          bool covered = false;
          for (int b = -8; b <= 8 && !covered; ++b)
            for (int a = -8; a <= 8 && !covered; ++a) covered = faceOpaque(x + 60 * a + 30 * b, y + 14 * b);
          if (!covered) ++uncovered;
        }
      EXPECT_EQ(uncovered, 0);
    }
}

TEST(SpriteSheet, SideFacesHangBelowTheFaceDownToTheLastRow) {
  const TSheet s = TSheet::Load();
  for (int kind = 0; kind < sheet::Kinds; ++kind) {
    SCOPED_TRACE(kind);
    const TArea t = Tile(kind, 0);
    // Under the front tip, the column reaches row 44; the top rows beside the back tip stay clear.
    EXPECT_NE(s.At(t.X + 29, t.Y + 44), 0);
    EXPECT_NE(s.At(t.X + 30, t.Y + 44), 0);
    // At column 5 the diamond's lower edge is near row 18 (16 + 14 * 5 / 30), so an opaque pixel
    // in row 25 belongs to the side face. Column 54 mirrors it.
    EXPECT_NE(s.At(t.X + 5, t.Y + 25), 0);
    EXPECT_NE(s.At(t.X + 54, t.Y + 25), 0);
    EXPECT_EQ(s.At(t.X + 5, t.Y + 3), 0);
    // The side face slants with the diamond's edge, so its lower end at column 5 is well above row
    // 44 and the bottom corner stays clear.
    EXPECT_EQ(s.At(t.X + 5, t.Y + 44), 0);
  }
}

TEST(SpriteSheet, PersonFramesHoldAWholeFigureStandingOnTheCellCentre) {
  const TSheet s = TSheet::Load();
  for (int d = 0; d < sheet::Directions; ++d) {
    // Strings, not byte vectors: gcc 12 warns falsely about comparing vectors in a set.
    std::set<std::string> pictures;
    for (int f = 0; f < sheet::WalkFrames; ++f) {
      SCOPED_TRACE(testing::Message() << "direction " << d << " frame " << f);
      const TArea a = Frame(d, f);
      // Bounding box of the opaque pixels. A top of -1 means none was found yet, and left starts
      // beyond the last column so that the first opaque pixel replaces it.
      int top = -1, bottom = -1, left = 54, right = -1;
      std::vector<std::uint8_t> pixels;
      for (int y = 0; y < a.H; ++y)
        for (int x = 0; x < a.W; ++x) {
          const std::uint8_t p = s.At(a.X + x, a.Y + y);
          pixels.push_back(p);
          if (p == 0) continue;
          if (top < 0) top = y;
          bottom = y;
          left = std::min(left, x);
          right = std::max(right, x);
        }
      // Has to stop the test here: with top still at -1 the row scan and the height below would
      // mean nothing.
      ASSERT_GE(top, 0) << "empty frame";
      // No empty row may lie between head and feet, which would show a figure cut in two or a
      // stray speck stretching the box.
      for (int y = top; y <= bottom; ++y) {
        bool any = false;
        for (int x = 0; x < a.W; ++x) any = any || s.At(a.X + x, a.Y + y) != 0;
        EXPECT_TRUE(any) << "row " << y << " of the figure is empty";
      }
      EXPECT_GE(bottom - top + 1, 40);
      EXPECT_LE(bottom - top + 1, 50);
      // Feet 8 or 9 rows above the frame's bottom edge, on the centre of the cell's face.
      EXPECT_GE(bottom, 70 - 9 - 1);
      EXPECT_LE(bottom, 70 - 8);
      // 26.5 is the middle of columns 0 to 53, so the figure may lean up to three pixels to either
      // side of the frame's centre.
      EXPECT_NEAR((left + right) / 2.0, 26.5, 3.0);
      pictures.insert(std::string(pixels.begin(), pixels.end()));
    }
    // Each entry is the whole frame's pixels, so two identical frames collapse into one and the
    // count falls below three.
    EXPECT_EQ(pictures.size(), 3u) << "three different walk pictures for direction " << d;
  }
}

TEST(SpriteSheet, CursorSpritesSitWhereTheGameTakesThem) {
  const TSheet s = TSheet::Load();
  auto opaque = [&](int x, int y) { return s.At(x, y) != 0; };
  // The selection ring: drawn round its rim, open in the middle so the feet stay visible.
  const TArea ring = sheet::SelectionEllipse;
  EXPECT_TRUE(opaque(ring.X + 1, ring.Y + 7));
  EXPECT_TRUE(opaque(ring.X + 35, ring.Y + 7));
  EXPECT_TRUE(opaque(ring.X + 18, ring.Y));
  EXPECT_FALSE(opaque(ring.X + 18, ring.Y + 7));
  // Both pointer frames have their tip on the top-left pixel and differ.
  bool differ = false;
  for (int c = 0; c < 2; ++c) {
    EXPECT_TRUE(opaque(sheet::Arrow(c).X, sheet::Arrow(c).Y));
    EXPECT_FALSE(opaque(sheet::Arrow(c).X + 17, sheet::Arrow(c).Y));
  }
  const TArea first = sheet::Arrow(0), second = sheet::Arrow(1);
  for (int y = 0; y < first.H; ++y)
    for (int x = 0; x < first.W; ++x) differ = differ || s.At(first.X + x, first.Y + y) != s.At(second.X + x, second.Y + y);
  EXPECT_TRUE(differ);
  // The outlines pass through (0, 11), (30, 0), (60, 11), (30, 22) and are open inside.
  for (const auto& [a, red] : {std::pair{sheet::RedDiamond, true}, std::pair{sheet::YellowDiamond, false}}) {
    SCOPED_TRACE(a.X);
    // The far corners use x = 60 and y = 22, so each outline spans 61 by 23 pixels, both ends
    // included.
    for (const auto& [x, y] : {std::pair{0, 11}, {30, 0}, {60, 11}, {30, 22}}) EXPECT_TRUE(opaque(a.X + x, a.Y + y));
    EXPECT_FALSE(opaque(a.X + 30, a.Y + 11));
    // The top tip is known to lie on the outline, so its palette entry gives the line's colour.
    // Red must outweigh green twice over; for yellow, red and green must each outweigh blue twice
    // over.
    const auto [r, g, b] = s.Colours[s.At(a.X + 30, a.Y)];
    if (red) EXPECT_GT(r, 2 * g);
    else EXPECT_TRUE(r > 2 * b && g > 2 * b);
  }
}

TEST(SpriteSheet, EverythingOutsideTheLaidOutAreasIsTransparent) {
  const TSheet s = TSheet::Load();
  std::vector<TArea> areas{sheet::SelectionEllipse, sheet::Arrow(0), sheet::Arrow(1), sheet::RedDiamond, sheet::YellowDiamond};
  areas.insert(areas.end(), Game().Tiles.begin(), Game().Tiles.end());
  areas.insert(areas.end(), Game().Frames.begin(), Game().Frames.end());
  // Counted over the whole sheet and checked once, so a misplaced picture gives one failure with
  // its size instead of one for each pixel.
  int stray = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      bool inside = false;
      for (const TArea& a : areas) inside = inside || (x >= a.X && x < a.X + a.W && y >= a.Y && y < a.Y + a.H);
      if (!inside && s.At(x, y) != 0) ++stray;
    }
  EXPECT_EQ(stray, 0);
}

// ---- The map ----

std::size_t Cell(int x, int y) { return static_cast<std::size_t>(y) * 100 + static_cast<std::size_t>(x); }

struct TCellPos {
  int X, Y;
};

// Holds the shipped map twice, as raw bytes and as loaded by the game's own TMap. The tests read
// stored values from the first and ask the second which steps are possible.
class MapFile : public testing::Test {
protected:
  void SetUp() override {
    Bytes = ReadAll(SourceDir + "/resources/Map.Dat");
    // 100 by 100 cells of five bytes each. A fatal failure in SetUp keeps the test body from
    // running, so Byte can index without a check.
    ASSERT_EQ(Bytes.size(), 50000u);
    ASSERT_TRUE(Map.LoadFromFile(SourceDir + "/resources/Map.Dat"));
  }
  // The five layers of a cell lie side by side: kind, height, person, explored, light. The height
  // of cell (3, 2) is byte 203 * 5 + 1 = 1016.
  int Byte(int layer, int x, int y) const { return Bytes[Cell(x, y) * 5 + static_cast<std::size_t>(layer)]; }
  std::vector<TCellPos> Marks(int n) const {
    std::vector<TCellPos> at;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x)
        if (Byte(2, x, y) == n) at.push_back({x, y});
    return at;
  }
  // Cells reachable from a start by steps CanStep allows, with the person marks cleared.
  std::vector<bool> Reachable(TCellPos from) const {
    TMap walk(TMap::TEmpty{});
    walk.Cells = Map.Cells;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) walk.SetCell(Occupant, x, y, 0);
    // Breadth-first flood fill. A cell is marked when it is queued, not when it is taken out, so
    // it enters the queue at most once and the loop ends.
    std::vector<bool> seen(10000, false);
    std::queue<TCellPos> open;
    open.push(from);
    seen[Cell(from.X, from.Y)] = true;
    while (!open.empty()) {
      const TCellPos c = open.front();
      open.pop();
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const TCellPos n{c.X + dx, c.Y + dy};
        // CanStep has to be asked first. A neighbour such as (-1, 0) would turn into a huge index
        // in seen, so the lookup relies on CanStep having refused steps off the map.
        if (!walk.CanStep(c.X, c.Y, n.X, n.Y) || seen[Cell(n.X, n.Y)]) continue;
        seen[Cell(n.X, n.Y)] = true;
        open.push(n);
      }
    }
    return seen;
  }
  TBytes Bytes;
  TMap Map{TMap::TEmpty{}};
};

TEST_F(MapFile, LayersHoldOnlyValidValues) {
  std::map<int, int> kinds;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      SCOPED_TRACE(testing::Message() << "cell " << x << ", " << y);
      // The checks on each cell are fatal so that a damaged map stops at its first bad cell, which
      // the trace names, instead of reporting up to 10,000.
      ASSERT_LE(Byte(0, x, y), 5);
      ASSERT_LE(Byte(1, x, y), 9);
      const int who = Byte(2, x, y);
      ASSERT_TRUE(who == 0 || (who >= 1 && who <= 3));
      ASSERT_EQ(Byte(3, x, y), 0) << "explored";
      ASSERT_EQ(Byte(4, x, y), 0) << "light";
      ++kinds[Byte(0, x, y)];
    }
  // Values are already held to 0 to 5, so six distinct ones means each kind occurs.
  EXPECT_EQ(kinds.size(), 6u) << "all six kinds appear";
  EXPECT_GT(kinds[3], 5000) << "kind 3 is the common ground";
}

TEST_F(MapFile, EachPersonIsMarkedOnceOnOpenGroundNearTheMiddle) {
  std::vector<TCellPos> starts;
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const auto marks = Marks(n);
    // Being fatal, this also guarantees that starts has three entries, in person order, when the
    // view check below indexes it.
    ASSERT_EQ(marks.size(), 1u);
    const TCellPos c = marks[0];
    EXPECT_NEAR(c.X, 50, 8);
    EXPECT_NEAR(c.Y, 50, 8);
    EXPECT_NE(Byte(0, c.X, c.Y), 4) << "not in the water";
    int open = 0;
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) open += Map.CanStep(c.X, c.Y, c.X + dx, c.Y + dy);
    EXPECT_GE(open, 3) << "room to walk";
    starts.push_back(c);
  }
  // The first view centres person 1's cell at (330, 266); a cell (dx, dy) away lands
  // 30 (dx + dy) right and 14 (dy - dx) down from it. At least one other person shows.
  int onScreen = 0;
  // Entries 1 and 2 are persons 2 and 3. One standing at (2, 1) from person 1 lands at 330 + 90 =
  // 420 and 266 - 14 = 252, which is on the screen.
  for (int n = 1; n < 3; ++n) {
    const int dx = starts[static_cast<std::size_t>(n)].X - starts[0].X, dy = starts[static_cast<std::size_t>(n)].Y - starts[0].Y;
    const int sx = 330 + 30 * (dx + dy), sy = 266 + 14 * (dy - dx);
    if (sx > 30 && sx < 610 && sy > 90 && sy < 470) ++onScreen;
  }
  EXPECT_GE(onScreen, 1);
}

TEST_F(MapFile, ThePersonsCanWalkToEachOtherAndUpTheHighestHill) {
  const TCellPos one = Marks(1).at(0), two = Marks(2).at(0), three = Marks(3).at(0);
  const auto fromOne = Reachable(one);
  EXPECT_TRUE(fromOne[Cell(two.X, two.Y)]);
  EXPECT_TRUE(fromOne[Cell(three.X, three.Y)]);
  // Walked again from person 3 because a way there does not prove a way back if a step is allowed
  // in one direction only.
  const auto fromThree = Reachable(three);
  EXPECT_TRUE(fromThree[Cell(one.X, one.Y)]);
  EXPECT_TRUE(fromThree[Cell(two.X, two.Y)]);
  bool summit = false;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) summit = summit || (Byte(1, x, y) == 9 && fromOne[Cell(x, y)]);
  EXPECT_TRUE(summit) << "a peak of height 9 can be climbed step by step";
}

TEST_F(MapFile, TheWorldHasCliffsAndPlacesWhereAllSixKindsMeet) {
  int cliffs = 0, meetings = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      // Compares each cell only with its right and lower neighbours, so every adjacent pair is
      // counted once. A cliff is a height difference of two or more.
      if (x + 1 < 100 && std::abs(Byte(1, x, y) - Byte(1, x + 1, y)) >= 2) ++cliffs;
      if (y + 1 < 100 && std::abs(Byte(1, x, y) - Byte(1, x, y + 1)) >= 2) ++cliffs;
      // (x, y) is the top-left cell of a 3 by 3 window, which must fit on the map, so 97 is the
      // last start. This comes after the cliff checks so that the last two rows and columns still
      // count there.
      if (x + 3 > 100 || y + 3 > 100) continue;
      std::set<int> kinds;
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) kinds.insert(Byte(0, x + i, y + j));
      if (kinds.size() == 6) ++meetings;
    }
  EXPECT_GE(cliffs, 10);
  EXPECT_GE(meetings, 2);
}

// ---- The footstep ----

TEST(Footstep, IsAShortSixteenBitMonoPcmWaveFadedAtBothEnds) {
  const TBytes w = ReadAll(SourceDir + "/resources/Walk.Wav");
  ASSERT_GE(w.size(), 44u);
  EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
  // The RIFF size leaves out the eight bytes of its own id and size field.
  EXPECT_EQ(Le(w, 4, 4), w.size() - 8);
  EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 12), "WAVE");
  // The chunks in order: "fmt " first, then "data".
  std::vector<std::string> order;
  std::size_t at = 12, dataAt = 0, dataSize = 0, fmtAt = 0;
  while (at + 8 <= w.size()) {
    const std::string id(w.begin() + static_cast<long>(at), w.begin() + static_cast<long>(at) + 4);
    const std::size_t size = Le(w, at + 4, 4);
    // Checked before the chunk is used, so the data offsets taken from it stay within the file.
    ASSERT_LE(at + 8 + size, w.size()) << id << " runs past the end";
    order.push_back(id);
    if (id == "fmt ") fmtAt = at + 8;
    if (id == "data") dataAt = at + 8, dataSize = size;
    // Chunks are padded to an even length and the pad byte is not in the size: a size of 3 moves
    // on by 8 + 3 + 1 = 12.
    at += 8 + size + (size & 1);
  }
  // Fatal because fmtAt and dataAt are 0 until their chunks are found, and fmtAt - 4 would then
  // wrap around.
  ASSERT_EQ(order, (std::vector<std::string>{"fmt ", "data"}));
  EXPECT_EQ(Le(w, fmtAt - 4, 4), 16u);
  EXPECT_EQ(Le(w, fmtAt, 2), 1u);       // PCM
  EXPECT_EQ(Le(w, fmtAt + 2, 2), 1u);   // mono
  EXPECT_EQ(Le(w, fmtAt + 4, 4), 22050u);
  // Bytes per second: 22050 samples of two bytes. The next field is the size of one sample frame,
  // two bytes for 16-bit mono.
  EXPECT_EQ(Le(w, fmtAt + 8, 4), 44100u);
  EXPECT_EQ(Le(w, fmtAt + 12, 2), 2u);
  EXPECT_EQ(Le(w, fmtAt + 14, 2), 16u);
  ASSERT_EQ(dataSize % 2, 0u);
  std::vector<int> samples;
  // The cast to 16 bits brings the sign back: FF FF reads as 65535 and becomes -1.
  for (std::size_t i = 0; i < dataSize; i += 2) samples.push_back(static_cast<std::int16_t>(Le(w, dataAt + i, 2)));
  const double seconds = static_cast<double>(samples.size()) / 22050.0;
  EXPECT_GT(seconds, 0.06);
  EXPECT_LT(seconds, 0.15);
  int peak = 0;
  std::size_t peakAt = 0;
  for (std::size_t i = 0; i < samples.size(); ++i)
    if (std::abs(samples[i]) > peak) peak = std::abs(samples[i]), peakAt = i;
  // Level relative to full scale. Within one decibel of -6 the peak lies between about 14,640 and
  // 18,430.
  const double dbfs = 20.0 * std::log10(peak / 32768.0);
  EXPECT_NEAR(dbfs, -6.0, 1.0);
  EXPECT_LT(peakAt, samples.size() / 4) << "a percussive attack";
  EXPECT_EQ(samples.front(), 0);
  EXPECT_EQ(samples.back(), 0);
  // The neighbours of the two zero end samples must be small as well, so the wave ramps in and out
  // instead of jumping, which would be heard as a click. The limit is far tighter at the tail.
  EXPECT_LT(std::abs(samples[1]), peak / 4);
  EXPECT_LT(std::abs(samples[samples.size() - 2]), peak / 50);
}

// ---- The tune ----

struct TMidiEvent {
  // Absolute time from the start of the track, summed from the delta times.
  std::uint32_t Tick;
  std::uint8_t Status;  // 0xFF for meta events
  std::uint8_t Type;    // meta type, or the first data byte
  // A meta event's payload, or all data bytes of a channel message including the one in Type, so a
  // note's velocity is Data[1]. It stays empty for sysex events.
  TBytes Data;
};

// One track chunk's events; nullopt when it is malformed.
std::optional<std::vector<TMidiEvent>> ParseTrack(const TBytes& b, std::size_t at, std::size_t end) {
  std::vector<TMidiEvent> events;
  std::uint32_t tick = 0;
  std::uint8_t running = 0;
  // Reads a variable-length number, seven bits a byte with the top bit meaning more follow: 83 60
  // gives 3 * 128 + 96 = 480. Fails when the track ends inside it or a fourth byte still asks for
  // more. Moves the shared position on.
  auto varLen = [&](std::uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
      if (at >= end) return false;
      const std::uint8_t c = b[at++];
      v = (v << 7) | (c & 0x7Fu);
      if (!(c & 0x80u)) return true;
    }
    return false;
  };
  while (at < end) {
    std::uint32_t delta = 0;
    if (!varLen(delta) || at >= end) return std::nullopt;
    tick += delta;
    std::uint8_t status = b[at];
    // A byte below 0x80 here is already data, and the event reuses the last channel status. The
    // position then stays put so that the byte is read again as data; with no earlier status the
    // track is malformed.
    if (status & 0x80u) ++at;
    else if (running) status = running;
    else return std::nullopt;
    TMidiEvent e{tick, status, 0, {}};
    if (status == 0xFF) {
      std::uint32_t length = 0;
      if (at >= end) return std::nullopt;
      e.Type = b[at++];
      if (!varLen(length) || at + length > end) return std::nullopt;
      e.Data.assign(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + length));
      at += length;
    } else if (status == 0xF0 || status == 0xF7) {
      std::uint32_t length = 0;
      if (!varLen(length) || at + length > end) return std::nullopt;
      at += length;
    } else {
      running = status;
      // Program change and channel pressure carry one data byte, the other channel messages two.
      const std::size_t bytes = (status & 0xF0u) == 0xC0u || (status & 0xF0u) == 0xD0u ? 1 : 2;
      if (at + bytes > end) return std::nullopt;
      e.Type = b[at];
      e.Data.assign(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + bytes));
      at += bytes;
    }
    events.push_back(e);
  }
  return events;
}

TEST(Tune, IsAFormatOneMidiFileOfAtLeastAMinuteEndingOnABarLine) {
  const TBytes m = ReadAll(SourceDir + "/resources/Title.Mid");
  ASSERT_GE(m.size(), 14u);
  ASSERT_EQ(std::string(m.begin(), m.begin() + 4), "MThd");
  ASSERT_EQ(Be(m, 4, 4), 6u);
  EXPECT_EQ(Be(m, 8, 2), 1u);
  const std::uint32_t tracks = Be(m, 10, 2), ppq = Be(m, 12, 2);
  // With the top bit set the division would count ticks per SMPTE frame, and both the bar check
  // and the length in seconds below need ticks per quarter note.
  ASSERT_FALSE(ppq & 0x8000u) << "ticks per quarter note";
  EXPECT_GE(tracks, 5u) << "a tempo track and one per instrument";
  std::size_t at = 14;
  std::vector<std::vector<TMidiEvent>> parsed;
  for (std::uint32_t t = 0; t < tracks; ++t) {
    SCOPED_TRACE(t);
    ASSERT_LE(at + 8, m.size());
    ASSERT_EQ(std::string(m.begin() + static_cast<long>(at), m.begin() + static_cast<long>(at) + 4), "MTrk");
    const std::size_t size = Be(m, at + 4, 4);
    ASSERT_LE(at + 8 + size, m.size());
    auto events = ParseTrack(m, at + 8, at + 8 + size);
    ASSERT_TRUE(events.has_value());
    ASSERT_FALSE(events->empty());
    const TMidiEvent& last = events->back();
    EXPECT_TRUE(last.Status == 0xFF && last.Type == 0x2F && last.Data.empty()) << "ends with end-of-track";
    // End-of-track may appear only as the last event, since a player would stop at an earlier one.
    for (std::size_t i = 0; i + 1 < events->size(); ++i) EXPECT_FALSE((*events)[i].Status == 0xFF && (*events)[i].Type == 0x2F);
    parsed.push_back(*events);
    at += 8 + size;
  }
  EXPECT_EQ(at, m.size());
  // The tempo map and the time signature come from the first track.
  std::map<std::uint32_t, std::uint32_t> tempo{{0, 500000}};
  std::uint32_t beatsPerBar = 4;
  for (const TMidiEvent& e : parsed[0]) {
    // The map starts with 500,000 microseconds a quarter note, the MIDI default of 120 bpm. A
    // tempo event at tick 0 replaces that entry; later ones add a new stretch.
    if (e.Status == 0xFF && e.Type == 0x51 && e.Data.size() == 3) tempo[e.Tick] = Be(e.Data, 0, 3);
    if (e.Status == 0xFF && e.Type == 0x58 && e.Data.size() == 4) beatsPerBar = e.Data[0];
  }
  std::uint32_t end = 0;
  std::set<int> programs;
  bool drums = false, notes = false;
  for (std::size_t t = 0; t < parsed.size(); ++t) {
    end = std::max(end, parsed[t].back().Tick);
    for (const TMidiEvent& e : parsed[t]) {
      if ((e.Status & 0xF0u) == 0xC0u) programs.insert(e.Type);
      // A note-on with velocity 0 is a note-off by MIDI convention, so it does not count as a
      // sounding note. Channel 10 is stored as 9 in the low four bits.
      if ((e.Status & 0xF0u) == 0x90u && e.Data.size() == 2 && e.Data[1] > 0) {
        notes = true;
        drums = drums || (e.Status & 0x0Fu) == 9;
      }
    }
  }
  for (const auto& track : parsed) EXPECT_EQ(track.back().Tick, end) << "every track lasts the whole loop";
  EXPECT_EQ(end % (ppq * beatsPerBar), 0u) << "the loop ends on a bar line";
  double seconds = 0;
  for (auto it = tempo.begin(); it != tempo.end(); ++it) {
    const auto next = std::next(it);
    // Each tempo holds until the next change or the end of the tune. At 480 ticks a quarter note,
    // 960 ticks at 500,000 microseconds add one second; a change at or after the end adds nothing.
    const std::uint32_t until = std::min(end, next == tempo.end() ? end : next->first);
    if (until > it->first) seconds += (until - it->first) * (it->second / 1e6) / ppq;
  }
  EXPECT_GE(seconds, 60.0);
  EXPECT_TRUE(notes);
  EXPECT_TRUE(drums) << "percussion on channel 10";
  EXPECT_GE(programs.size(), 4u) << "melody, harmony and bass instruments";
}

// ---- Icon and desktop entry ----

// Every size the build makes and installs, from CMake's one list.
constexpr unsigned IconSizes[] = {VELMORA_ICON_SIZES};

// Gives the same relative path in resources and in the generators' output, for example
// icons/velmora-64.png for size 64.
std::string IconFile(unsigned size) { return "icons/velmora-" + std::to_string(size) + ".png"; }

TEST(Icon, PngsAreSquareAtEverySizeWithSoundChunks) {
  for (const unsigned size : IconSizes) {
    SCOPED_TRACE(size);
    const TBytes p = ReadAll(SourceDir + "/resources/" + IconFile(size));
    // The eight signature bytes plus a whole IHDR chunk of 25, so the fixed offsets below lie
    // within the file.
    ASSERT_GE(p.size(), 33u);
    EXPECT_EQ(TBytes(p.begin(), p.begin() + 8), (TBytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    EXPECT_EQ(std::string(p.begin() + 12, p.begin() + 16), "IHDR");
    EXPECT_EQ(Be(p, 16, 4), size);
    EXPECT_EQ(Be(p, 20, 4), size);
    // Every chunk's CRC matches and the file ends with IEND.
    std::size_t at = 8;
    std::string last;
    while (at + 12 <= p.size()) {
      const std::size_t length = Be(p, at, 4);
      ASSERT_LE(at + 12 + length, p.size());
      std::uint32_t crc = 0xFFFFFFFFu;
      // The CRC-32 covers the chunk's type and data but not its length field. It starts from all
      // ones, takes bits lowest first and is inverted before the comparison.
      for (std::size_t i = at + 4; i < at + 8 + length; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1u) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
      }
      EXPECT_EQ(~crc, Be(p, at + 8 + length, 4));
      last = std::string(p.begin() + static_cast<long>(at) + 4, p.begin() + static_cast<long>(at) + 8);
      at += 12 + length;
    }
    // Bytes left over after the last whole chunk would leave the position short of the file's
    // size.
    EXPECT_EQ(at, p.size());
    EXPECT_EQ(last, "IEND");
  }
  const TBytes desktop = ReadAll(SourceDir + "/resources/io.github.velmora.Velmora.desktop");
  const std::string text(desktop.begin(), desktop.end());
  // The newlines on both sides make each entry match a whole line, so GenericName=Velmora would
  // not pass for Name=Velmora. The group header may open the file and has none in front.
  for (const char* line : {"[Desktop Entry]\n", "\nName=Velmora\n", "\nExec=velmora\n", "\nIcon=io.github.velmora.Velmora\n",
                           "\nCategories=Game;StrategyGame;\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

// ---- Reproducibility ----

class CommittedAsset : public testing::TestWithParam<std::pair<std::string, std::string>> {};

TEST_P(CommittedAsset, EqualsWhatTheGeneratorMakes) {
  const auto& [committed, generated] = GetParam();
  const TBytes a = ReadAll(SourceDir + "/" + committed), b = ReadAll(GeneratedDir + generated);
  // Missing generator output reads as empty and stops here with its own message. A missing
  // committed file gets past this and fails the comparison instead.
  ASSERT_FALSE(b.empty()) << "the assets target has not produced " << generated;
  EXPECT_EQ(a.size(), b.size());
  EXPECT_TRUE(a == b) << committed << " differs from the generator's output; regenerate it";
}

// Each pair is a path under SourceDir and the matching one under GeneratedDir. An asset missing
// from this list is not compared.
std::vector<std::pair<std::string, std::string>> CommittedAssets() {
  std::vector<std::pair<std::string, std::string>> files = {
      {"resources/Vuro1.bmp", "Vuro1.bmp"},           {"resources/Map.Dat", "Map.Dat"},
      {"resources/Walk.Wav", "Walk.Wav"},             {"resources/Title.Mid", "Title.Mid"},
      {"docs/sheet-preview.png", "sheet-preview.png"}, {"docs/map-preview.png", "map-preview.png"},
      {"docs/world-preview.png", "world-preview.png"}};
  // The icons come from the same size list as the icon test, so a new size is covered by both.
  for (const unsigned size : IconSizes) files.emplace_back("resources/" + IconFile(size), IconFile(size));
  return files;
}

INSTANTIATE_TEST_SUITE_P(Files, CommittedAsset, testing::ValuesIn(CommittedAssets()), [](const auto& info) {
  // Test names may hold only letters, digits and underscores, so icons/velmora-64.png becomes
  // icons_velmora_64_png. They must also stay unique after the replacement.
  std::string name = info.param.second;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

}  // namespace
