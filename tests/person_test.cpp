/*
 * Drives persons through the world fixture and checks how they walk, turn, sound their footsteps,
 * answer keys and wander. A step starts in TryStep, which already counts as its first tick;
 * Advance, called directly or through Frame, supplies the rest until the sixth tick lands the
 * person on the next cell. The Occupant layer records both cells of a step, so a test that repeats
 * steps from one spot has to put the person or the layer back first. Person 1 is the selected one
 * and starts at (50, 50).
 */
#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <utility>

#include "WorldFixture.h"

using PersonTest = WorldTest;

// Direction 0 is the facing of a (-1, 0) step, which the projection draws 30 pixels left and 14
// down.
TEST_F(PersonTest, FreshPersonFacesDownLeftAtWillAndStill) {
  const TPerson person(2);
  EXPECT_EQ(person.Number, 2);
  EXPECT_EQ(person.X, 0);
  EXPECT_EQ(person.Y, 0);
  EXPECT_EQ(person.Direction, 0);
  EXPECT_EQ(person.FrameIndex(), 0);
  EXPECT_EQ(person.FrameStep, 1);
  EXPECT_TRUE(person.AtWill);
  EXPECT_FALSE(person.Moving);
  EXPECT_TRUE(person.Path.empty());
  EXPECT_EQ(person.SourceRect, TRect{});
}

// Each path character is one step, '8' for +X and '6' for +Y, so "8866" leads from (50, 50) to
// (52, 52). Four steps of six frames take 24 frames; AtWill returns in the 25th, which finds the
// path empty.
TEST_F(PersonTest, PathWalkTakesSixFramesPerCellAndEndsAtWill) {
  Hold(2);
  Hold(3);
  TPerson& p = Person(1);
  p.AtWill = false;
  p.Path = "8866";
  Frame();
  EXPECT_TRUE(p.Moving);
  // During a step the person holds two cells: its number stays on the one being left, and 101
  // reserves the one being entered. Arrival replaces 101 with 1 and clears the old cell.
  EXPECT_EQ(Map().GetCell(Occupant, 50, 50), 1);
  EXPECT_EQ(Map().GetCell(Occupant, 51, 50), 101);
  Frames(5);
  EXPECT_FALSE(p.Moving);  // arrived in the step's sixth frame
  EXPECT_EQ(p.X, 51);
  EXPECT_EQ(Map().GetCell(Occupant, 50, 50), 0);
  EXPECT_EQ(Map().GetCell(Occupant, 51, 50), 1);
  Frames(18);
  EXPECT_EQ(p.X, 52);
  EXPECT_EQ(p.Y, 52);
  EXPECT_FALSE(p.Moving);
  EXPECT_FALSE(p.AtWill);
  EXPECT_EQ(p.Direction, 1);
  Frame();
  EXPECT_TRUE(p.AtWill);
  EXPECT_EQ(Host.Recorder.Plays, 4);
}

TEST_F(PersonTest, WalkPictureChangesEverySecondTickAndKeepsItsCount) {
  TPerson& p = Person(1);
  // TryStep is tick 1 and the Advance below is tick 2, so the picture changes at ticks 2, 4 and 6.
  // The four frames after that are ticks 3 to 6, which also end the step and let the second
  // TryStep begin.
  p.TryStep(0, 1);
  EXPECT_EQ(p.Frame, 0);
  p.Advance();
  EXPECT_EQ(p.Frame, 1);
  Frames(4);
  EXPECT_EQ(p.Frame, 0);  // three changes per cell: 0 -> 1 -> 2 -> 0
  p.TryStep(0, 1);
  p.Advance();
  EXPECT_EQ(p.Frame, 1);
}

TEST_F(PersonTest, PacingValuesOfOneOrLessFinishAtTheFirstTick) {
  for (std::int32_t pace : {1, 0, -3}) {
    SCOPED_TRACE(pace);
    WalkFrame = pace;
    FaceCount = pace;
    Place(1, 50, 50);
    TPerson& p = Person(1);
    p.Frame = 0;
    // With such a pace the tick inside TryStep completes both the picture change and the step, so
    // no Advance is needed.
    p.TryStep(1, 0);
    EXPECT_FALSE(p.Moving);
    EXPECT_EQ(p.X, 51);
    EXPECT_EQ(p.Frame, 1);
    EXPECT_EQ(Map().GetCell(Occupant, 51, 50), 1);
    EXPECT_EQ(Map().GetCell(Occupant, 50, 50), 0);
  }
}

// The person ends facing the side it steps to, not the blocked cell.
struct TSideStepCase {
  // The first side is the blocked direction (x, y) turned to (-y, x), the second its opposite:
  // blocked (1, 0) gives (0, 1), then (0, -1). Facing 0 is -X, 1 is +Y, 2 is -Y and 3 is +X.
  TPoint blocked, first, second;
  std::uint8_t firstFacing, secondFacing;
};
const TSideStepCase SideStepCases[] = {
    {{0, -1}, {1, 0}, {-1, 0}, 3, 0},
    {{0, 1}, {-1, 0}, {1, 0}, 0, 3},
    {{-1, 0}, {0, -1}, {0, 1}, 2, 1},
    {{1, 0}, {0, 1}, {0, -1}, 1, 2},
};

// Each blocked side, with the first side step open or walled, in a world of its own.
class PersonSideStepTest : public PersonTest, public testing::WithParamInterface<std::tuple<TSideStepCase, bool>> {};

TEST_P(PersonSideStepTest, SelectedPersonSideStepsWhenBlocked) {
  const auto& [c, firstOpen] = GetParam();
  SCOPED_TRACE(testing::Message() << "blocked (" << c.blocked.X << ", " << c.blocked.Y << ")"
                                  << (firstOpen ? " first side open" : " first side walled"));
  Map().SetCell(Height, 50 + c.blocked.X, 50 + c.blocked.Y, 5);
  // The wall stands on the diagonal cell, not on the side cell. For blocked (1, 0) it is (51, 51),
  // while (50, 51) stays open: a side step is refused when the cell ahead of it is blocked too.
  if (!firstOpen) Map().SetCell(Height, 50 + c.first.X + c.blocked.X, 50 + c.first.Y + c.blocked.Y, 5);
  TPerson& p = Person(1);
  p.TryStep(c.blocked.X, c.blocked.Y);
  const TPoint expected = firstOpen ? c.first : c.second;
  EXPECT_TRUE(p.Moving);
  EXPECT_EQ(p.StepX, expected.X);
  EXPECT_EQ(p.StepY, expected.Y);
  EXPECT_EQ(Map().GetCell(Occupant, 50 + expected.X, 50 + expected.Y), 101);
  EXPECT_EQ(p.Direction, firstOpen ? c.firstFacing : c.secondFacing);
}

INSTANTIATE_TEST_SUITE_P(EachSide, PersonSideStepTest,
                         testing::Combine(testing::ValuesIn(SideStepCases), testing::Bool()));

struct TWalledInCase {
  TPoint blocked;
  std::uint8_t facing;
};

class PersonWalledInTest : public PersonTest, public testing::WithParamInterface<TWalledInCase> {};

TEST_P(PersonWalledInTest, WalledInTheSelectedPersonFacesTheBlockedCell) {
  const TWalledInCase& c = GetParam();
  SCOPED_TRACE(testing::Message() << "blocked (" << c.blocked.X << ", " << c.blocked.Y << ")");
  // The blocked cell and both cells beyond it diagonally: neither side step passes.
  const TPoint beyond{50 + c.blocked.X, 50 + c.blocked.Y};
  Map().SetCell(Height, beyond.X, beyond.Y, 5);
  Map().SetCell(Height, beyond.X - c.blocked.Y, beyond.Y + c.blocked.X, 5);
  Map().SetCell(Height, beyond.X + c.blocked.Y, beyond.Y - c.blocked.X, 5);
  TPerson& p = Person(1);
  p.Direction = c.facing == 0 ? 3 : 0;  // facing elsewhere before
  p.TryStep(c.blocked.X, c.blocked.Y);
  EXPECT_FALSE(p.Moving);
  EXPECT_EQ(p.Direction, c.facing);
}

INSTANTIATE_TEST_SUITE_P(EachSide, PersonWalledInTest,
                         testing::Values(TWalledInCase{{0, -1}, 2}, TWalledInCase{{0, 1}, 1},
                                         TWalledInCase{{-1, 0}, 0}, TWalledInCase{{1, 0}, 3}));

TEST_F(PersonTest, BlockedOnAllSidesTheSelectedPersonTurnsOnly) {
  for (auto [x, y] : {std::pair{51, 50}, {51, 51}, {51, 49}}) Map().SetCell(Height, x, y, 5);
  TPerson& p = Person(1);
  p.TryStep(1, 0);
  EXPECT_FALSE(p.Moving);
  EXPECT_EQ(p.Direction, 3);
  EXPECT_EQ(p.X, 50);
  // One TryStep sounds once, even when it goes on to refuse both side steps.
  EXPECT_EQ(Host.Recorder.Plays, 1);
}

TEST_F(PersonTest, OtherBlockedPersonPlaysTheStepButNeitherTurnsNorMoves) {
  Map().SetCell(Height, 10, 91, 5);
  TPerson& p = Person(2);
  // The test walls only (10, 91), so a search for a side step would show as movement, and a turn
  // would show as Direction 1.
  p.TryStep(0, 1);
  EXPECT_EQ(Host.Recorder.Plays, 1);
  EXPECT_FALSE(p.Moving);
  EXPECT_EQ(p.Direction, 0);
}

TEST_F(PersonTest, StepOffTheMapIsSilentAndIgnored) {
  // From (0, 99) the two steps lead to X = -1 and Y = 100, both outside the map. The Direction
  // check rests on the second step, since (-1, 0) would face 0 anyway.
  Place(1, 0, 99);
  Person(1).TryStep(-1, 0);
  Person(1).TryStep(0, 1);
  EXPECT_EQ(Host.Recorder.Plays, 0);
  EXPECT_EQ(Person(1).Direction, 0);
  EXPECT_FALSE(Person(1).Moving);
}

TEST_F(PersonTest, FootstepPanFollowsTheScreenPositionWithinLimits) {
  GameSystem->ViewCellX = 60;
  GameSystem->ViewCellY = 40;
  struct Case {
    TPoint cell;
    std::int32_t pan;
  };
  // The pans equal 305 minus the cell's screen X, held within -256 to 256. Screen X is 150 + 30 *
  // (dx + dy), counted from the view cell: (62, 44) gives 150 + 30 * 6 = 330 and so -25, while
  // (70, 50) gives 750 and so -445, cut to -256.
  const Case cases[] = {{{60, 40}, 155}, {{65, 40}, 5}, {{70, 50}, -256}, {{50, 30}, 256}, {{62, 44}, -25}};
  for (const Case& c : cases) {
    Place(1, c.cell.X, c.cell.Y);
    // The step begun in the round before has not finished, so it is dropped by hand.
    Person(1).Moving = false;
    Person(1).TryStep(1, 0);
    EXPECT_EQ(Host.Recorder.Pans.back(), c.pan) << c.cell.X << ", " << c.cell.Y;
  }
  EXPECT_EQ(Host.Recorder.Plays, 5);
}

struct TArrowCase {
  int key;
  TPoint step;
  std::uint8_t direction;
};

class PersonArrowKeyTest : public PersonTest, public testing::WithParamInterface<TArrowCase> {};

TEST_P(PersonArrowKeyTest, ArrowKeysStepTheSelectedPerson) {
  const TArrowCase& c = GetParam();
  SCOPED_TRACE(c.key);
  Press(c.key);
  Frame();
  EXPECT_TRUE(Person(1).Moving);
  EXPECT_EQ(Person(1).StepX, c.step.X);
  EXPECT_EQ(Person(1).StepY, c.step.Y);
  EXPECT_EQ(Person(1).Direction, c.direction);
}

// The arrows follow the slanted map axes: Up goes right and up on the screen, Right goes right and
// down.
INSTANTIATE_TEST_SUITE_P(EachArrow, PersonArrowKeyTest,
                         testing::Values(TArrowCase{VK_UP, {1, 0}, 3}, TArrowCase{VK_DOWN, {-1, 0}, 0},
                                         TArrowCase{VK_LEFT, {0, -1}, 2}, TArrowCase{VK_RIGHT, {0, 1}, 1}));

// Up wins over Right, and the losing key is consumed in the same frame instead of starting a step
// later.
TEST_F(PersonTest, OnlyOneStepBeginsPerFrameAndAllKeysAreUsedUp) {
  Press(VK_UP);
  Press(VK_RIGHT);
  Frame();
  EXPECT_EQ(Person(1).StepX, 1);
  EXPECT_EQ(Person(1).StepY, 0);
  EXPECT_FALSE(WasPressed(KeyState(VK_RIGHT)));
}

TEST_F(PersonTest, HomeSelectsTheNextPersonAndEscapeClosesWhenIdle) {
  Press(VK_HOME);
  Frame();
  EXPECT_EQ(GameSystem->Selected, 2);
  // Person 3 is the last, so the selection wraps round to 1.
  GameSystem->Selected = 3;
  GameSystem->SelectNext();
  EXPECT_EQ(GameSystem->Selected, 1);
  Press(VK_ESCAPE);
  Frame();
  EXPECT_EQ(Host.Closes, 1);
}

// A world of its own, set up and torn down as a test's is: each run starts from nothing the
// one before it left behind, its footsteps counted by its own host.
class TWorldRun : public WorldTest {
 public:
  // No test runner calls SetUp on an object made by hand, so construction and destruction do it,
  // while the base part exists.
  TWorldRun() { WorldTest::SetUp(); }
  ~TWorldRun() override { WorldTest::TearDown(); }
  // The body is pure virtual in testing::Test; without this override the class could not be
  // instantiated.
  void TestBody() override {}
  using WorldTest::Frame;
  using WorldTest::Host;
  using WorldTest::Person;
};

// Escape and the right button both cancel the selected person's walk, whether it is in mid
// walk or about to start, and nothing else: the game goes on, the person stands where it got to.
TEST(PersonWalkTest, EscapeOrTheRightButtonCancelsAWalkOnly) {
  const struct {
    const char* Name;
    std::int32_t Key;
    int FramesWalked;
    std::int32_t StandsAtX;
  } cases[] = {
      {"Escape after the first step", VK_ESCAPE, 6, 51},
      {"Escape before the first step", VK_ESCAPE, 0, 50},
      {"right button after the first step", VK_RBUTTON, 6, 51},
      {"right button before the first step", VK_RBUTTON, 0, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TWorldRun run;
    TPerson& p = run.Person(1);
    p.AtWill = false;
    p.Path = "888888";
    for (int i = 0; i < c.FramesWalked; ++i) run.Frame();
    // The key is down and up again before the frame runs, so the press has to be remembered after
    // the release.
    KeyTableDown(c.Key);
    KeyTableUp(c.Key);
    run.Frame();
    EXPECT_TRUE(p.AtWill);
    EXPECT_TRUE(p.Path.empty());
    EXPECT_FALSE(p.Moving);
    EXPECT_EQ(p.X, c.StandsAtX);
    EXPECT_EQ(run.Host.Closes, 0);
  }
}

TEST_F(PersonTest, EscapeInMidStepGoesToAnotherPersonFollowingAPath) {
  Person(1).TryStep(1, 0);  // selected, stepping
  Person(2).AtWill = false;
  Person(2).Path = "8888";
  // Person 1 is stepping but follows no path, so Escape passes to person 2. Its four steps would
  // last 24 frames, so being at will after 8 shows a cancelled path.
  Press(VK_ESCAPE);
  Frames(8);
  EXPECT_TRUE(Person(2).AtWill);
  EXPECT_TRUE(Person(2).Path.empty());
  EXPECT_EQ(Host.Closes, 0);
}

TEST_F(PersonTest, BlockedPathStepOfAnotherPersonIsDropped) {
  TPerson& p = Person(2);  // at (10, 90)
  Map().SetCell(Height, 11, 90, 5);
  p.AtWill = false;
  p.Path = "866";
  // The blocked '8' costs one frame and the two '6' steps six each, 13 in all; the next frame
  // finds the path empty.
  Frames(13);
  EXPECT_EQ(p.X, 10);
  EXPECT_EQ(p.Y, 92);  // one cell short in x
  Frame();
  EXPECT_TRUE(p.AtWill);
}

TEST_F(PersonTest, SelectedPersonSideStepsAroundAnOccupiedPathCell) {
  TPerson& p = Person(1);
  p.AtWill = false;
  p.Path = "888";
  Frames(6);
  Map().SetCell(Occupant, 52, 50, 2);  // somebody got there first
  // The second '8' is turned into a step to (51, 51), and the third leads from there to (52, 51).
  Frames(12);
  // The side step used up a character, so the walk ends off the target (53, 50).
  EXPECT_EQ(p.X, 52);
  EXPECT_EQ(p.Y, 51);
}

TEST(PersonRunsTest, WanderingRepeatsFromRunToRunAndIsRare) {
  struct TRun {
    std::vector<TPoint> trail;
    int attempts;
    TPoint selected;
  };
  auto run = [] {
    TWorldRun world;
    TRun out;
    for (int i = 0; i < 3000; ++i) {
      world.Frame();
      out.trail.push_back({world.Person(2).X, world.Person(2).Y});
      out.trail.push_back({world.Person(3).X, world.Person(3).Y});
    }
    // Blocked tries sound as well, so the plays count attempts and not only completed steps.
    out.attempts = world.Host.Recorder.Plays;
    out.selected = {world.Person(1).X, world.Person(1).Y};
    return out;
  };
  const TRun first = run();
  const TRun second = run();
  EXPECT_EQ(first.trail, second.trail);
  EXPECT_EQ(first.attempts, second.attempts);
  EXPECT_GT(first.attempts, 30);  // two wanderers, about one try per 100 frames each
  EXPECT_LT(first.attempts, 100);
  for (const TRun* r : {&first, &second}) EXPECT_EQ(r->selected.X, 50);  // the selected person does not wander
}

TEST_F(PersonTest, UpdateLightsAroundTheCellBeingLeft) {
  Person(1).TryStep(1, 0);
  Frame();
  // The second cell is just as far from (51, 50), 25 + 9 = 34, but 36 + 9 = 45 from (50, 50). Its
  // 0 shows that the light is still centred on the cell being left.
  EXPECT_EQ(Map().GetCell(Light, 50 - 5, 50 - 3), 2);  // d = 34 from (50, 50)
  EXPECT_EQ(Map().GetCell(Light, 51 + 5, 50 + 3), 0);
}

TEST_F(PersonTest, WandererTriesTheFourStepsEquallyAndNeverADiagonal) {
  // Person 2 alone, on open ground: every try begins a step, which is taken back at once so the
  // next try starts from the same cell.
  std::map<std::pair<std::int32_t, std::int32_t>, int> tried;
  int tries = 0;
  int frames = 0;
  for (std::uint32_t seed : {1u, 77u, 4242u}) {
    RandSeed(seed);
    for (int i = 0; i < 15000; ++i, ++frames) {
      TPerson& p = Person(2);
      // Update is called on this person alone, so no other person draws random numbers or sounds a
      // step.
      p.Update();
      if (!p.Moving) continue;
      ++tries;
      ++tried[{p.StepX, p.StepY}];
      // Removes the reservation the step left on its target cell.
      Map().SetCell(Occupant, p.X + p.StepX, p.Y + p.StepY, 0);
      p.Moving = false;
      p.StepX = p.StepY = 0;
    }
  }
  // A blocked try would add a play without setting Moving, so equal counts rule that out.
  EXPECT_EQ(Host.Recorder.Plays, tries);  // no try went nowhere
  EXPECT_GT(tries, frames / 120);          // about one frame in a hundred
  EXPECT_LT(tries, frames / 85);
  const std::pair<std::int32_t, std::int32_t> steps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  int straight = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << "(" << step.first << ", " << step.second << ")");
    // A step that was never tried is inserted here as 0 and fails the lower bound.
    const int n = tried[step];
    straight += n;
    EXPECT_GT(n, tries * 20 / 100);
    EXPECT_LT(n, tries * 30 / 100);
  }
  EXPECT_EQ(straight, tries);  // nothing else, diagonals included
}
