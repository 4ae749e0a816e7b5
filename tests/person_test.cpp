#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "WorldFixture.h"

using PersonTest = WorldTest;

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

TEST_F(PersonTest, PathWalkTakesSixFramesPerCellAndEndsAtWill) {
  Hold(2);
  Hold(3);
  TPerson& p = Person(1);
  p.AtWill = false;
  p.Path = "8866";
  Frame();
  EXPECT_TRUE(p.Moving);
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
    p.TryStep(1, 0);
    EXPECT_FALSE(p.Moving);
    EXPECT_EQ(p.X, 51);
    EXPECT_EQ(p.Frame, 1);
    EXPECT_EQ(Map().GetCell(Occupant, 51, 50), 1);
    EXPECT_EQ(Map().GetCell(Occupant, 50, 50), 0);
  }
}

TEST_F(PersonTest, SelectedPersonSideStepsWhenBlocked) {
  // The person ends facing the side it steps to, not the blocked cell.
  struct Case {
    TPoint blocked, first, second;
    std::uint8_t firstFacing, secondFacing;
  };
  const Case cases[] = {
      {{0, -1}, {1, 0}, {-1, 0}, 3, 0},
      {{0, 1}, {-1, 0}, {1, 0}, 0, 3},
      {{-1, 0}, {0, -1}, {0, 1}, 2, 1},
      {{1, 0}, {0, 1}, {0, -1}, 1, 2},
  };
  for (const Case& c : cases) {
    for (bool firstOpen : {true, false}) {
      SCOPED_TRACE(testing::Message() << "blocked (" << c.blocked.X << ", " << c.blocked.Y << ")"
                                      << (firstOpen ? " first side open" : " first side walled"));
      SetUp();
      Map().SetCell(Height, 50 + c.blocked.X, 50 + c.blocked.Y, 5);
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
  }
}

TEST_F(PersonTest, WalledInTheSelectedPersonFacesTheBlockedCell) {
  struct Case {
    TPoint blocked;
    std::uint8_t facing;
  };
  const Case cases[] = {{{0, -1}, 2}, {{0, 1}, 1}, {{-1, 0}, 0}, {{1, 0}, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "blocked (" << c.blocked.X << ", " << c.blocked.Y << ")");
    SetUp();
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
}

TEST_F(PersonTest, BlockedOnAllSidesTheSelectedPersonTurnsOnly) {
  for (auto [x, y] : {std::pair{51, 50}, {51, 51}, {51, 49}}) Map().SetCell(Height, x, y, 5);
  TPerson& p = Person(1);
  p.TryStep(1, 0);
  EXPECT_FALSE(p.Moving);
  EXPECT_EQ(p.Direction, 3);
  EXPECT_EQ(p.X, 50);
  EXPECT_EQ(Host.Recorder.Plays, 1);
}

TEST_F(PersonTest, OtherBlockedPersonPlaysTheStepButNeitherTurnsNorMoves) {
  Map().SetCell(Height, 10, 91, 5);
  TPerson& p = Person(2);
  p.TryStep(0, 1);
  EXPECT_EQ(Host.Recorder.Plays, 1);
  EXPECT_FALSE(p.Moving);
  EXPECT_EQ(p.Direction, 0);
}

TEST_F(PersonTest, StepOffTheMapIsSilentAndIgnored) {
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
  const Case cases[] = {{{60, 40}, 155}, {{65, 40}, 5}, {{70, 50}, -256}, {{50, 30}, 256}, {{62, 44}, -25}};
  for (const Case& c : cases) {
    Place(1, c.cell.X, c.cell.Y);
    Person(1).Moving = false;
    Person(1).TryStep(1, 0);
    EXPECT_EQ(Host.Recorder.Pans.back(), c.pan) << c.cell.X << ", " << c.cell.Y;
  }
  EXPECT_EQ(Host.Recorder.Plays, 5);
}

TEST_F(PersonTest, ArrowKeysStepTheSelectedPerson) {
  struct Case {
    int key;
    TPoint step;
    std::uint8_t direction;
  };
  const Case cases[] = {{VK_UP, {1, 0}, 3}, {VK_DOWN, {-1, 0}, 0}, {VK_LEFT, {0, -1}, 2}, {VK_RIGHT, {0, 1}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    SetUp();
    Press(c.key);
    Frame();
    EXPECT_TRUE(Person(1).Moving);
    EXPECT_EQ(Person(1).StepX, c.step.X);
    EXPECT_EQ(Person(1).StepY, c.step.Y);
    EXPECT_EQ(Person(1).Direction, c.direction);
  }
}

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
  GameSystem->Selected = 3;
  GameSystem->SelectNext();
  EXPECT_EQ(GameSystem->Selected, 1);
  Press(VK_ESCAPE);
  Frame();
  EXPECT_EQ(Host.Closes, 1);
}

TEST_F(PersonTest, EscapeDuringAPathCancelsThePathOnly) {
  TPerson& p = Person(1);
  p.AtWill = false;
  p.Path = "888888";
  Frames(6);  // first step done
  Press(VK_ESCAPE);
  Frame();
  EXPECT_TRUE(p.AtWill);
  EXPECT_TRUE(p.Path.empty());
  EXPECT_EQ(Host.Closes, 0);
  Press(VK_ESCAPE);
  Frame();
  EXPECT_EQ(Host.Closes, 1);
}

TEST_F(PersonTest, RightButtonCancelsAPathToo) {
  TPerson& p = Person(1);
  p.AtWill = false;
  p.Path = "88";
  Press(VK_RBUTTON);
  Frame();
  EXPECT_TRUE(p.AtWill);
  EXPECT_FALSE(p.Moving);
  EXPECT_EQ(p.X, 50);
}

TEST_F(PersonTest, EscapeInMidStepGoesToAnotherPersonFollowingAPath) {
  Person(1).TryStep(1, 0);  // selected, stepping
  Person(2).AtWill = false;
  Person(2).Path = "8888";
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
  Frames(12);
  // The side step used up a character, so the walk ends off the target (53, 50).
  EXPECT_EQ(p.X, 52);
  EXPECT_EQ(p.Y, 51);
}

TEST_F(PersonTest, WanderingRepeatsFromRunToRunAndIsRare) {
  auto run = [this] {
    SetUp();
    std::vector<TPoint> trail;
    for (int i = 0; i < 3000; ++i) {
      Frame();
      trail.push_back({Person(2).X, Person(2).Y});
      trail.push_back({Person(3).X, Person(3).Y});
    }
    return trail;
  };
  const auto first = run();
  const int attempts = Host.Recorder.Plays;
  Host.Recorder = {};
  const auto second = run();
  EXPECT_EQ(first, second);
  EXPECT_GT(attempts, 30);   // two wanderers, about one try per 100 frames each
  EXPECT_LT(attempts, 100);
  EXPECT_EQ(Person(1).X, 50);  // the selected person does not wander
}

TEST_F(PersonTest, UpdateLightsAroundTheCellBeingLeft) {
  Person(1).TryStep(1, 0);
  Frame();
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
      p.Update();
      if (!p.Moving) continue;
      ++tries;
      ++tried[{p.StepX, p.StepY}];
      Map().SetCell(Occupant, p.X + p.StepX, p.Y + p.StepY, 0);
      p.Moving = false;
      p.StepX = p.StepY = 0;
    }
  }
  EXPECT_EQ(Host.Recorder.Plays, tries);  // no try went nowhere
  EXPECT_GT(tries, frames / 120);          // about one frame in a hundred
  EXPECT_LT(tries, frames / 85);
  const std::pair<std::int32_t, std::int32_t> steps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  int straight = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << "(" << step.first << ", " << step.second << ")");
    const int n = tried[step];
    straight += n;
    EXPECT_GT(n, tries * 20 / 100);
    EXPECT_LT(n, tries * 30 / 100);
  }
  EXPECT_EQ(straight, tries);  // nothing else, diagonals included
}
