// Long runs of the real game frame on a headless display with the real sprite sheet, fed seeded
// random input the way the event loop feeds it, the world's bookkeeping checked after every
// frame. A failure names the seed and the frame. VELMORA_SOAK_SEED replays another seed and
// VELMORA_SOAK_FRAMES sets the length of every run (a million, say, outside the test suite).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "SoakInput.h"
#include "WorldFixture.h"
#include "app/HeadlessHost.h"
#include "platform/Random.h"
#include "world/GameFrame.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_SOAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_SOAK_SANITIZED 1
#endif
#endif
#ifdef VELMORA_SOAK_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace {
constexpr std::uint64_t DefaultSeed = 0x5EED;
// Every frame of these runs draws the whole scene, which the sanitized build (at -O1) does at
// about 900 frames a second: this many keep the suite within its time on two cores.
// VELMORA_SOAK_FRAMES=200000 (four to six minutes a map) or a million are the long runs.
constexpr std::uint64_t DefaultMapFrames = 100'000;
constexpr std::uint64_t DefaultPushFrames = 1'000'000;
// The whole grid is looked at once in this many frames; the persons' and the cursor's cells
// in every frame.
constexpr std::uint64_t GridScanEvery = 64;

// A sanitizer report ends the process before the test can say anything, so the report names
// the run from here. The callback can reach nothing else, hence the one static.
struct TSoakPlace {
  const char* Run = "";
  std::uint64_t Seed = 0;
  std::uint64_t Frame = 0;
};
TSoakPlace& Place() {
  static TSoakPlace place;
  return place;
}
#ifdef VELMORA_SOAK_SANITIZED
void SayWhere() {
  std::fprintf(stderr, "soak %s: seed %llu, frame %llu\n", Place().Run, static_cast<unsigned long long>(Place().Seed),
               static_cast<unsigned long long>(Place().Frame));
}
#endif

template <class... T>
std::string Say(const T&... parts) {
  std::ostringstream text;
  (text << ... << parts);
  return text.str();
}

// The variable's number, or the fallback when it is unset; nullopt for anything but a whole number.
std::optional<std::uint64_t> EnvNumber(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 0);
  if (errno != 0 || *end != '\0' || *text == '-') return std::nullopt;
  return value;
}

struct TSoakSound : TSoundPort {
  void SetPan(std::int32_t slot, std::int32_t pan) override { BadCalls += slot != 1 || pan < -256 || pan > 256; }
  void Play(std::int32_t slot) override {
    BadCalls += slot != 1;
    ++Plays;
  }
  std::uint64_t Plays = 0;
  std::uint64_t BadCalls = 0;
};

// The headless display with the embedded sheet; a close request is counted and the run goes on.
struct TSoakHost : THeadlessHost {
  ::TSoundPort& SoundPort() override { return Sound; }
  void Close() override { ++Closes; }
  TSoakSound Sound;
  std::uint64_t Closes = 0;
};

// What the persons, the map and the view must hold after every frame.
class TWorldWatch {
 public:
  explicit TWorldWatch(const TSystem& g) {
    for (int n = 1; n <= 3; ++n) {
      const TPerson& p = *g.Persons[n];
      Start[n] = {p.X, p.Y};
      Marked[n] = g.Map->GetCell(Occupant, p.X, p.Y) == n;
    }
    for (int y = 0; y < MapSize; ++y)
      for (int x = 0; x < MapSize; ++x) Seen[Cell(x, y)] = g.Map->GetCell(Explored, x, y);
  }

  // Empty when all is well; otherwise the first thing found wrong.
  std::string Check(const TSystem& g, bool wholeGrid) {
    if (g.Selected < 1 || g.Selected > 3) return Say("Selected is ", g.Selected);
    if (g.ScrollX < -30 || g.ScrollX > 29 || g.ScrollY < -14 || g.ScrollY > 13)
      return Say("scroll offsets ", g.ScrollX, ", ", g.ScrollY);
    if (g.CursorFrame != 0 && g.CursorFrame != 1) return Say("CursorFrame is ", g.CursorFrame);
    if (g.PaintTerrain < 0 || g.PaintTerrain > 5) return Say("PaintTerrain is ", g.PaintTerrain);
    for (int n = 1; n <= 3; ++n)
      if (std::string fault = CheckPerson(g, n); !fault.empty()) return Say("person ", n, ": ", fault);
    // The cursor's cell is the one the keys edit.
    const TPoint raw = GetCursorPos();
    const TPoint c = g.Map->ScreenToMap({static_cast<std::uint16_t>(raw.X), static_cast<std::uint16_t>(raw.Y)});
    if (std::string fault = CheckCell(g, c.X, c.Y); !fault.empty()) return fault;
    return wholeGrid ? CheckGrid(g) : std::string();
  }

 private:
  std::string CheckPerson(const TSystem& g, int n) {
    const TPerson& p = *g.Persons[n];
    const TMap& map = *g.Map;
    const bool stepping = p.StepX != 0 || p.StepY != 0;
    const TPoint to{p.X + p.StepX, p.Y + p.StepY};
    if (!TMap::OnMap(p.X, p.Y)) return Say("stands off the map on ", p.X, ", ", p.Y);
    if (p.Moving != stepping || std::abs(p.StepX) + std::abs(p.StepY) > 1)
      return Say("Moving ", p.Moving, " with the step ", p.StepX, ", ", p.StepY);
    if (p.Moving && (p.StepTicks < 1 || p.StepTicks >= WalkFrame)) return Say("StepTicks ", p.StepTicks, " in a step");
    if (p.AtWill && !p.Path.empty()) return Say("at will with the path \"", p.Path, "\"");
    if (p.Path.find_first_not_of("2468") != std::string::npos) return Say("path \"", p.Path, "\"");
    if (p.Moving && map.GetCell(Occupant, to.X, to.Y) != 100 + n)
      return Say("stepping from ", p.X, ", ", p.Y, " onto ", to.X, ", ", to.Y, ", which holds ",
                 int{map.GetCell(Occupant, to.X, to.Y)}, " instead of its reservation");
    if (map.GetCell(Light, p.X, p.Y) != 2 || map.GetCell(Explored, p.X, p.Y) != 1)
      return Say("its cell ", p.X, ", ", p.Y, " is not lit bright and explored");
    // A person that was never on a cell marked with its number (the generated map marks
    // nobody) is unmarked until its first step ends; from then on it marks where it stands.
    const std::uint8_t mark = map.GetCell(Occupant, p.X, p.Y);
    if (mark == n) Marked[n] = true;
    if (Marked[n] && mark != n) return Say("its cell ", p.X, ", ", p.Y, " holds ", int{mark}, " instead of ", n);
    if (!Marked[n] && TPoint{p.X, p.Y} != Start[n])
      return Say("walked from ", Start[n].X, ", ", Start[n].Y, " to ", p.X, ", ", p.Y, " unmarked");
    return CheckCell(g, p.X, p.Y);
  }

  static std::string CheckCell(const TSystem& g, std::int32_t x, std::int32_t y) {
    if (!TMap::OnMap(x, y)) return {};
    const std::size_t i = TMap::Index(0, x, y);
    const auto& cells = g.Map->Cells;
    if (cells[i + Terrain] > 5 || cells[i + Height] > 9 || cells[i + Explored] > 1 || cells[i + Light] > 2)
      return Say("cell ", x, ", ", y, ": terrain ", int{cells[i + Terrain]}, ", height ", int{cells[i + Height]},
                 ", explored ", int{cells[i + Explored]}, ", light ", int{cells[i + Light]});
    return {};
  }

  // Every mark names a person where it stands or where it is stepping to, each exactly once.
  std::string CheckGrid(const TSystem& g) {
    std::array<int, 104> marks{};
    for (int y = 0; y < MapSize; ++y)
      for (int x = 0; x < MapSize; ++x) {
        if (std::string fault = CheckCell(g, x, y); !fault.empty()) return fault;
        const std::uint8_t explored = g.Map->GetCell(Explored, x, y);
        if (explored < Seen[Cell(x, y)]) return Say("cell ", x, ", ", y, " is no longer explored");
        Seen[Cell(x, y)] = explored;
        const std::uint8_t who = g.Map->GetCell(Occupant, x, y);
        if (who == 0) continue;
        const int n = who > 100 ? who - 100 : who;
        const TPerson* p = n >= 1 && n <= 3 ? g.Persons[n].get() : nullptr;
        const bool right = p != nullptr && (who > 100 ? p->Moving && p->X + p->StepX == x && p->Y + p->StepY == y
                                                      : p->X == x && p->Y == y);
        if (!right) return Say("cell ", x, ", ", y, " holds the stray mark ", int{who});
        ++marks[who];
      }
    for (int n = 1; n <= 3; ++n) {
      if (marks[n] != (Marked[n] ? 1 : 0)) return Say("person ", n, " is marked on ", marks[n], " cells");
      if (marks[100 + n] != (g.Persons[n]->Moving ? 1 : 0))
        return Say("person ", n, " holds ", marks[100 + n], " reservations");
    }
    return {};
  }

  static std::size_t Cell(int x, int y) { return static_cast<std::size_t>(y) * MapSize + static_cast<std::size_t>(x); }

  std::array<TPoint, 4> Start{};
  std::array<bool, 4> Marked{};
  // The explored layer as last scanned: it only ever gains cells.
  std::array<std::uint8_t, MapBytes / CellLayers> Seen{};
};

class SoakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KeyTableReset();
    CursorTableMove({320, 240});
    CursorTableEnter(true);
    CursorTableSetFocus(true);
    WalkFrame = 6;
    FaceCount = 2;
    const auto seed = EnvNumber("VELMORA_SOAK_SEED", DefaultSeed);
    ASSERT_TRUE(seed) << "VELMORA_SOAK_SEED must be a whole number";
    Seed = *seed;
    Host = std::make_unique<TSoakHost>();
#ifdef VELMORA_SOAK_SANITIZED
    __sanitizer_set_death_callback(SayWhere);
#endif
  }
  void TearDown() override {
#ifdef VELMORA_SOAK_SANITIZED
    __sanitizer_set_death_callback(nullptr);
#endif
    DestroyWorld();
    Host.reset();
    KeyTableReset();
    CursorTableMove({320, 240});
    CursorTableEnter(true);
    CursorTableSetFocus(true);
  }

  static std::uint64_t Frames(std::uint64_t fallback) {
    const auto frames = EnvNumber("VELMORA_SOAK_FRAMES", fallback);
    EXPECT_TRUE(frames && *frames > 0) << "VELMORA_SOAK_FRAMES must be a whole number above 0";
    return frames && *frames > 0 ? *frames : fallback;
  }

  // Whole game frames under random input, checked after each.
  void Soak(const char* run) {
    const std::uint64_t frames = Frames(DefaultMapFrames);
    Place() = {run, Seed, 0};
    RandSeed(static_cast<std::uint32_t>(Seed));
    TSoakInput input(Seed);
    TWorldWatch watch(*GameSystem);
    std::uint64_t freeFrames = 0;
    for (std::uint64_t frame = 0; frame < frames; ++frame) {
      Place().Frame = frame;
      input.BetweenFrames(*GameSystem);
      GameFrame();
      freeFrames += GameSystem->FreeView;
      const std::string fault = watch.Check(*GameSystem, frame % GridScanEvery == GridScanEvery - 1);
      ASSERT_TRUE(fault.empty()) << run << ", seed " << Seed << ", frame " << frame << " (replay: VELMORA_SOAK_SEED="
                                 << Seed << " VELMORA_SOAK_FRAMES=" << frame + 1 << "): " << fault;
    }
    const std::string fault = watch.Check(*GameSystem, true);
    ASSERT_TRUE(fault.empty()) << run << ", seed " << Seed << ", after the last frame: " << fault;
    EXPECT_EQ(Host->Sound.BadCalls, 0u);
    std::printf("soak %s: seed %llu, %llu frames, %llu footsteps, %llu close requests, %llu frames in free view\n", run,
                static_cast<unsigned long long>(Seed), static_cast<unsigned long long>(frames),
                static_cast<unsigned long long>(Host->Sound.Plays), static_cast<unsigned long long>(Host->Closes),
                static_cast<unsigned long long>(freeFrames));
  }

  std::uint64_t Seed = DefaultSeed;
  std::unique_ptr<TSoakHost> Host;
};

TEST_F(SoakTest, ShippedMap) {
  CreateWorld(VELMORA_SOURCE_DIR "/resources/Map.Dat");
  Soak("shipped map");
}

// The grid comes from the clock-seeded generator. It is written out before the run, so that a
// failing run can be replayed with VELMORA_SOAK_MAP naming that file (a generated grid marks
// nobody, so loading it gives the same start).
TEST_F(SoakTest, GeneratedMap) {
  const char* replay = std::getenv("VELMORA_SOAK_MAP");
  if (replay != nullptr && *replay != '\0') {
    CreateWorld(replay);
  } else {
    CreateWorld(VELMORA_BINARY_DIR "/soak-no-such-map.dat");
    const std::string saved = VELMORA_BINARY_DIR "/soak-generated-map-" + std::to_string(Seed) + ".dat";
    std::ofstream(saved, std::ios::binary)
        .write(reinterpret_cast<const char*>(GameSystem->Map->Cells.data()), static_cast<std::streamsize>(MapBytes));
    std::printf("soak generated map: the grid is in %s\n", saved.c_str());
  }
  Soak("generated map");
}

// Edge scrolling has no limit: the view goes on into the black beyond the map for as long as
// the pointer pushes. After a million frames of one push the view must stand exactly where
// whole-cell carries put it (nothing wrapped), UBSan must have seen no signed overflow in the
// scrolling, the drawing or the footsteps' projection, and the largest projected position must
// lie far inside int32. Drawing is what costs, so the scene is drawn in one frame in
// DrawEvery (a whole game frame, persons and footsteps included) and in the last; the other
// frames run FrameUpdate with the back buffer taken away, which leaves just the scrolling.
TEST_F(SoakTest, EdgePushRunsFarOffTheMap) {
  constexpr std::uint64_t DrawEvery = 256;
  struct TCase {
    const char* Name;
    TPoint Pointer;
    // How the view cell moves per two frames of the push, and in the odd frame of a pair.
    TPoint PerPair, PerOdd;
  };
  const TCase cases[] = {
      {"left edge", {0, 240}, {-1, -1}, {0, 0}},
      {"bottom edge", {320, 479}, {-2, 2}, {-1, 1}},
      {"top-left corner", {0, 0}, {0, -2}, {0, 0}},
  };
  const std::uint64_t frames = Frames(DefaultPushFrames);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    DestroyWorld();
    CreateWorld(VELMORA_SOURCE_DIR "/resources/Map.Dat");
    RandSeed(static_cast<std::uint32_t>(Seed));
    Place() = {c.Name, Seed, 0};
    TSystem& g = *GameSystem;
    const TPerson& selected = *g.Persons[static_cast<std::size_t>(g.Selected)];
    const TPoint start{selected.X, selected.Y};
    CursorTableMove(c.Pointer);
    for (std::uint64_t frame = 0; frame < frames; ++frame) {
      Place().Frame = frame;
      if (frame % DrawEvery == 0 || frame + 1 == frames) {
        GameFrame();
      } else {
        TRef<TSurface> parked;
        parked.Swap(Host->BackBuffer);
        FrameUpdate();
        parked.Swap(Host->BackBuffer);
      }
    }
    // The first frame detaches the view where the selected person stands and drops its step.
    const auto pushes = static_cast<std::int64_t>(frames - 1);
    const std::int64_t pairs = pushes / 2, odd = pushes % 2;
    EXPECT_TRUE(g.FreeView);
    EXPECT_EQ(g.ViewX, start.X + c.PerPair.X * pairs + c.PerOdd.X * odd);
    EXPECT_EQ(g.ViewY, start.Y + c.PerPair.Y * pairs + c.PerOdd.Y * odd);
    EXPECT_TRUE(g.ScrollX >= -30 && g.ScrollX <= 29 && g.ScrollY >= -14 && g.ScrollY <= 13)
        << g.ScrollX << ", " << g.ScrollY;

    // Each person's footstep is placed by projecting its cell against the far view; the
    // products stay inside a sixteenth of int32, so overflowing them would take a push more
    // than sixteen times as long.
    constexpr std::int64_t Far = std::numeric_limits<std::int32_t>::max() / 16;
    EXPECT_LT(std::abs(std::int64_t{g.ViewX}), Far);
    EXPECT_LT(std::abs(std::int64_t{g.ViewY}), Far);
    std::int64_t largest = 0;
    for (int n = 1; n <= 3; ++n) {
      const TPerson& p = *g.Persons[n];
      const std::int64_t dx = std::int64_t{p.X} - g.ViewCellX, dy = std::int64_t{p.Y} - g.ViewCellY;
      largest = std::max({largest, std::abs(30 * (dx + dy) + 150), std::abs(14 * (dy - dx) - 123)});
    }
    EXPECT_LT(largest, Far);
    // And the footstep of a step tried now, from there.
    const std::uint64_t plays = Host->Sound.Plays;
    for (int n = 1; n <= 3; ++n) g.Persons[n]->TryStep(1, 0);
    EXPECT_GT(Host->Sound.Plays, plays);
    EXPECT_EQ(Host->Sound.BadCalls, 0u);
    std::printf("soak %s: %llu frames, view cell %d, %d, largest projected coordinate %lld\n", c.Name,
                static_cast<unsigned long long>(frames), g.ViewX, g.ViewY, static_cast<long long>(largest));
  }
}

// What the generated-map soak found: the generator marks nobody, so all three persons start
// on (0, 0) unmarked. One that leaves that cell must not wipe the mark or the reservation of
// another person who has since stepped onto it.
class SharedStartCellTest : public WorldTest {
 protected:
  int Mark(int x, int y) { return Map().GetCell(Occupant, x, y); }
};

TEST_F(SharedStartCellTest, LeavingItKeepsTheMarksOfWhoeverCameSince) {
  for (int n = 1; n <= 3; ++n) {
    Map().SetCell(Occupant, Person(n).X, Person(n).Y, 0);
    Person(n).X = 0;
    Person(n).Y = 0;
  }
  Hold(2);
  Hold(3);
  Press(VK_UP);
  Frames(6);
  ASSERT_EQ(Mark(1, 0), 1);

  Person(2).TryStep(0, 1);  // leaves (0, 0) while person 1 comes back onto it
  Press(VK_DOWN);
  Frames(5);
  ASSERT_EQ(Person(2).Y, 1);
  EXPECT_EQ(Mark(0, 0), 101);
  Frame();
  EXPECT_EQ(Mark(0, 0), 1);

  Person(3).TryStep(1, 0);  // the last one leaves too
  Frames(5);
  ASSERT_EQ(Person(3).X, 1);
  EXPECT_EQ(Mark(0, 0), 1);
  EXPECT_EQ(Mark(0, 1), 2);
  EXPECT_EQ(Mark(1, 0), 3);
}
}  // namespace
