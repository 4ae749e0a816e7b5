// The kept scene against a fresh one, pixel for pixel: every frame of the scripted session, and
// the frames after each thing that may spoil what is kept. The fresh scene is drawn by a second
// headless display with its own back buffer and sheet, so drawing it touches nothing kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptedSession.h"
#include "app/HeadlessHost.h"
#include "display/MemoryPresenter.h"
#include "display/SurfaceLock.h"
#include "media/DDUtils.h"
#include "world/GameFrame.h"
#include "world/KeptScene.h"

namespace {
struct TSessionHost : THeadlessHost {
  explicit TSessionHost(bool flipChain) : THeadlessHost(flipChain) {}
  void Close() override { ++Closes; }
  int Closes = 0;
};

// Rows of pixels, from wherever they lie.
using TRowAt = std::function<const std::uint8_t*(std::int32_t)>;

class KeptSceneTest : public ::testing::Test {
 public:
  void SetUp() override { Restart(); }
  void TearDown() override {
    DestroyWorld();
    Main.reset();
    Fresh.reset();
    KeyTableReset();
  }

  // Both displays and the world as new.
  void Restart() {
    DestroyWorld();
    Main.reset();
    Fresh = std::make_unique<THeadlessHost>();
    Main = std::make_unique<TSessionHost>(FlipChain);  // made last: Basic is the game's host
    TScriptedSession::StartWorld(VELMORA_SOURCE_DIR "/resources/Map.Dat");
  }

  TSystem& Game() { return *GameSystem; }

  // The scene as a full redraw gives it now, on the second display.
  void DrawFresh() {
    Basic = Fresh.get();
    Game().DrawFreshScene();
    Basic = Main.get();
  }

  // Empty when both hold the same pixels; otherwise the first pixel that differs, the ground
  // cell under it and both values.
  std::string Differ(const TRowAt& kept, const TRowAt& fresh) {
    const std::size_t rowBytes = std::size_t{ScreenWidth} * BytesPerPixel;
    for (std::int32_t y = 0; y < ScreenHeight; ++y) {
      const std::uint8_t* a = kept(y);
      const std::uint8_t* b = fresh(y);
      if (std::memcmp(a, b, rowBytes) == 0) continue;
      std::int32_t x = 0;
      const auto at = [&](std::int32_t column) { return static_cast<std::ptrdiff_t>(column) * BytesPerPixel; };
      while (std::memcmp(a + at(x), b + at(x), BytesPerPixel) == 0) ++x;
      std::uint32_t va = 0, vb = 0;
      std::memcpy(&va, a + at(x), BytesPerPixel);
      std::memcpy(&vb, b + at(x), BytesPerPixel);
      const TPoint offset = Game().FreeView ? TPoint{Game().ScrollX, Game().ScrollY} : TPoint{};
      const TPoint cell = Game().Map->ScreenToMap({x + offset.X, y + offset.Y});
      std::ostringstream text;
      text << "pixel " << x << ", " << y << " over the ground cell " << cell.X << ", " << cell.Y << " is 0x"
           << std::hex << va << " where a fresh scene has 0x" << vb;
      return text.str();
    }
    return {};
  }

  // The back buffer and the kept copy beside it, each against a fresh scene.
  std::string CompareWithFresh() {
    DrawFresh();
    // Read only: the game's display must see no write of ours.
    const TSurfaceLock kept(*Main->BackBuffer, [](HRESULT) { return true; }, nullptr, LockWait | LockReadOnly);
    const TSurfaceLock fresh(*Fresh->BackBuffer);
    if (!kept.Locked() || !fresh.Locked()) return "a back buffer cannot be locked";
    const auto rows = [](const TSurfaceLock& lock) {
      return [&lock](std::int32_t y) {
        return static_cast<const std::uint8_t*>(lock.Desc().Surface) + static_cast<std::ptrdiff_t>(y) * lock.Desc().Pitch;
      };
    };
    if (std::string fault = Differ(rows(kept), rows(fresh)); !fault.empty()) return "back buffer: " + fault;
    if (!Game().KeepScene || !Game().Kept->Holds()) return {};
    const TSceneStore& store = Game().Kept->Store();
    if (store.Width() != ScreenWidth || store.Height() != ScreenHeight) return "the kept copy has another size";
    std::vector<std::uint8_t> row(std::size_t{ScreenWidth} * BytesPerPixel);
    const auto keptRow = [&](std::int32_t y) {
      store.ReadRow(y, row.data());
      return static_cast<const std::uint8_t*>(row.data());
    };
    if (std::string fault = Differ(keptRow, rows(fresh)); !fault.empty()) return "kept copy: " + fault;
    return {};
  }

  // GameFrame with the comparison between the scene and what is drawn over it; on a flip chain
  // also what reached the screen against where the frame said it changed.
  std::string Frame() {
    Game().DrawScene();
    std::string fault = CompareWithFresh();
    FrameOverScene();
    WorldStep();
    if (FlipChain && fault.empty()) fault = CheckChangedPlaces();
    return fault;
  }

  // Every pixel that differs from the frame shown before lies in a place the frame named.
  std::string CheckChangedPlaces() {
    const auto& screen = dynamic_cast<const TMemoryPresenter&>(Main->Device->Presenter());
    std::string fault;
    const std::size_t rowBytes = std::size_t{ScreenWidth} * BytesPerPixel;
    if (screen.ChangedKnown && LastShown.size() == screen.Frame.size()) {
      ++FramesTold;
      for (std::int32_t y = 0; y < ScreenHeight && fault.empty(); ++y) {
        const std::size_t row = rowBytes * static_cast<std::size_t>(y);
        if (std::memcmp(&screen.Frame[row], &LastShown[row], rowBytes) == 0) continue;
        for (std::int32_t x = 0; x < ScreenWidth; ++x) {
          const std::size_t at = row + static_cast<std::size_t>(x) * BytesPerPixel;
          if (std::memcmp(&screen.Frame[at], &LastShown[at], BytesPerPixel) == 0) continue;
          const bool named = std::any_of(screen.Changed.begin(), screen.Changed.end(), [&](const TRect& r) {
            return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
          });
          if (!named) {
            fault = "pixel " + std::to_string(x) + ", " + std::to_string(y) + " changed where the frame said nothing did";
            break;
          }
        }
      }
    }
    LastShown = screen.Frame;
    return fault;
  }

  std::unique_ptr<THeadlessHost> Fresh;
  std::unique_ptr<TSessionHost> Main;
  // The game's display flips its back buffer with the primary, as full screen does.
  bool FlipChain = false;
  std::vector<std::uint8_t> LastShown;
  int FramesTold = 0;
};

void PlayTheSession(KeptSceneTest& t, TScriptedSession& session) {
  for (int frame = 0; frame < TScriptedSession::Frames; ++frame) {
    session.BetweenFrames(t.Game());
    const std::string fault = t.Frame();
    ASSERT_TRUE(fault.empty()) << "frame " << frame << ": " << fault;
  }
  const TKeptScene::TCounts& n = t.Game().Kept->Counts;
  std::printf("kept session: %llu frames afresh, %llu from the kept copy, %llu moved, %llu patched (%llu of them "
              "over the frame before last); acts: walk %d, scroll %d, raise %d, paint %d, idle %d frames\n",
              static_cast<unsigned long long>(n.Fresh), static_cast<unsigned long long>(n.FromStore),
              static_cast<unsigned long long>(n.Moved), static_cast<unsigned long long>(n.Patched),
              static_cast<unsigned long long>(n.TwoFramesOld), session.ActCounts[0], session.ActCounts[1],
              session.ActCounts[2], session.ActCounts[3], session.ActCounts[4]);
}

TEST_F(KeptSceneTest, EveryFrameOfTheScriptedSessionIsAFullRedraw) {
  TScriptedSession session;
  PlayTheSession(*this, session);
  const TKeptScene::TCounts& n = Game().Kept->Counts;
  // Drawn afresh only once, at the start: the rest of the session was really kept.
  EXPECT_EQ(n.Fresh, 1u);
  EXPECT_GT(n.Moved, 100u);
  EXPECT_GT(n.Patched, 5000u);
  EXPECT_EQ(n.TwoFramesOld, 0u);
}

// Full screen, each flip hands back the memory shown the frame before last: patched with what
// changed since, it must still be every pixel of a full redraw.
TEST_F(KeptSceneTest, EveryFrameOfTheScriptedSessionOnAFlipChainIsAFullRedraw) {
  FlipChain = true;
  Restart();
  TScriptedSession session;
  PlayTheSession(*this, session);
  const TKeptScene::TCounts& n = Game().Kept->Counts;
  EXPECT_EQ(n.Fresh, 1u);
  EXPECT_GT(n.Moved, 100u);
  EXPECT_GT(n.TwoFramesOld, 5000u);
  EXPECT_EQ(n.TwoFramesOld, n.Patched);
  // Nearly every frame told the screen where it changed.
  EXPECT_GT(FramesTold, TScriptedSession::Frames * 9 / 10);
}

// What the screen shows is drawn over while it is shown (the frame-rate text, another
// program's copy): when that memory comes back as the back buffer it is not trusted.
TEST_F(KeptSceneTest, AFlipChainsShownFrameDrawnOverIsNotTrusted) {
  FlipChain = true;
  Restart();
  for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(Frame(), "") << "frame " << frame;
  const TKeptScene::TCounts before = Game().Kept->Counts;
  ClearSurface(Main->Primary, 0x1234);
  ASSERT_EQ(Frame(), "");  // the other memory, as it was left
  ASSERT_EQ(Frame(), "");  // the one drawn over
  ASSERT_EQ(Frame(), "");
  const TKeptScene::TCounts& after = Game().Kept->Counts;
  EXPECT_EQ(after.Fresh, before.Fresh);
  EXPECT_EQ(after.FromStore - before.FromStore, 1u);
  EXPECT_EQ(after.TwoFramesOld - before.TwoFramesOld, 2u);
}

// Between two frames something happens that the kept pixels cannot see; the next frame must
// still be a full redraw, made in the way named.
TEST_F(KeptSceneTest, WhatSpoilsTheKeptSceneIsNoticed) {
  enum class TWay { Fresh, FromStore, Patched };
  struct TCase {
    const char* Name;
    std::function<void(KeptSceneTest&)> Happen;
    TWay Way;
  };
  const auto paintSheet = [](KeptSceneTest& t) {
    // Every picture's pixels change colour, as a reload of another sheet would change them.
    const TSurfaceLock lock(*t.Main->SpriteSheets[1]);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        auto* p = static_cast<std::uint8_t*>(lock.Desc().Surface) + static_cast<std::ptrdiff_t>(y) * lock.Desc().Pitch +
                  static_cast<std::ptrdiff_t>(x) * 2;
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        if (v != 0) v = static_cast<std::uint16_t>(v ^ 0x0841);
        std::memcpy(p, &v, 2);
      }
    // The second display's sheet the same, so the fresh scene uses what the game now has.
    const TSurfaceLock fresh(*t.Fresh->SpriteSheets[1]);
    for (int y = 0; y < 480; ++y)
      std::memcpy(static_cast<std::uint8_t*>(fresh.Desc().Surface) + static_cast<std::ptrdiff_t>(y) * fresh.Desc().Pitch,
                  static_cast<const std::uint8_t*>(lock.Desc().Surface) + static_cast<std::ptrdiff_t>(y) * lock.Desc().Pitch,
                  1280);
  };
  const TCase cases[] = {
      {"nothing", [](KeptSceneTest&) {}, TWay::Patched},
      {"the sheet painted over", paintSheet, TWay::Fresh},
      {"the display lost, the surfaces restored and the sheet reloaded",
       [](KeptSceneTest& t) {
         t.Main->Device->LoseAll();
         t.Main->CheckResult(DDERR_SURFACELOST);
       },
       TWay::Fresh},
      {"the back buffer drawn over (a flip, the frame-rate text)",
       [](KeptSceneTest& t) { ClearSurface(t.Main->BackBuffer, 0x1234); }, TWay::FromStore},
      {"another back buffer",
       [](KeptSceneTest& t) {
         TRef<TSurface> other;
         ASSERT_EQ(t.Main->Device->CreateSurface(OffscreenDesc(ScreenWidth, ScreenHeight), other), DD_OK);
         t.Main->BackBuffer = other;
       },
       TWay::Fresh},
      {"a back buffer wider than the screen",
       [](KeptSceneTest& t) {
         for (THeadlessHost* host : {static_cast<THeadlessHost*>(t.Main.get()), t.Fresh.get()}) {
           TRef<TSurface> wide;
           ASSERT_EQ(host->Device->CreateSurface(OffscreenDesc(ScreenWidth + 40, ScreenHeight), wide), DD_OK);
           host->BackBuffer = wide;
         }
       },
       TWay::Fresh},
      {"the pixel-format code changed",
       [](KeptSceneTest& t) {
         t.Main->PixelFormat = 3;
         t.Fresh->PixelFormat = 3;
       },
       TWay::Fresh},
      {"a cell raised under the view",
       [](KeptSceneTest& t) {
         TMap& map = *t.Game().Map;
         const TPerson& p = *t.Game().Persons[static_cast<std::size_t>(t.Game().Selected)];
         map.SetCell(Height, p.X + 1, p.Y, static_cast<std::uint8_t>(map.GetCell(Height, p.X + 1, p.Y) + 2));
       },
       TWay::Patched},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Restart();
    for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(Frame(), "") << "frame " << frame;
    const TKeptScene::TCounts before = Game().Kept->Counts;
    c.Happen(*this);
    ASSERT_EQ(Frame(), "");
    const TKeptScene::TCounts& after = Game().Kept->Counts;
    EXPECT_EQ(after.Fresh - before.Fresh, c.Way == TWay::Fresh ? 1u : 0u);
    EXPECT_EQ(after.FromStore - before.FromStore, c.Way == TWay::FromStore ? 1u : 0u);
    EXPECT_EQ(after.Patched - before.Patched, c.Way == TWay::Patched ? 1u : 0u);
    ASSERT_EQ(Frame(), "") << "the frame after";
  }
}

// A frame whose scene has nothing new is not walked at all; anything the walk paints from,
// changed alone, must still reach the next frame.
TEST_F(KeptSceneTest, ANewSceneInputAloneIsWalkedAndNothingNewIsNot) {
  const auto selected = [](KeptSceneTest& t) -> TPerson& {
    return *t.Game().Persons[static_cast<std::size_t>(t.Game().Selected)];
  };
  struct TCase {
    const char* Name;
    std::function<void(KeptSceneTest&)> Happen;
    bool Unwalked;
  };
  const TCase cases[] = {
      {"nothing", [](KeptSceneTest&) {}, true},
      {"a person's next picture", [&](KeptSceneTest& t) { selected(t).Frame = (selected(t).Frame + 1) % 3; }, false},
      {"a person turned", [&](KeptSceneTest& t) { selected(t).Direction = (selected(t).Direction + 1) % 4; }, false},
      {"another person selected", [](KeptSceneTest& t) { t.Game().Selected = t.Game().Selected % 3 + 1; }, false},
      {"the free view scrolled a few pixels",
       [](KeptSceneTest& t) {
         t.Game().FreeView = true;
         t.Game().ScrollX += 6;
       },
       false},
      {"a terrain tile's picture moved on the sheet",
       [](KeptSceneTest& t) { t.Game().Tiles[0]->SourceRect = t.Game().Tiles[4]->SourceRect; }, false},
      {"a person's picture moved on the sheet",
       [&](KeptSceneTest& t) {
         const auto at = static_cast<std::size_t>(selected(t).FrameIndex());
         t.Game().FrameRects[at] = t.Game().FrameRects[(at + 1) % t.Game().FrameRects.size()];
       },
       false},
      {"the person's cell painted", [&](KeptSceneTest& t) {
         t.Game().Map->SetCell(Terrain, selected(t).X, selected(t).Y, (t.Game().Map->GetCell(Terrain, selected(t).X, selected(t).Y) / 4 + 1) % 6);
       }, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Restart();
    // Wandering would change the scene on its own: a path of no steps holds everyone still.
    for (const auto& person : Game().Persons)
      if (person) {
        person->AtWill = false;
        person->Path.assign(100, '0');
      }
    for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(Frame(), "") << "frame " << frame;
    const std::uint64_t before = Game().Kept->Counts.Unwalked;
    c.Happen(*this);
    ASSERT_EQ(Frame(), "");
    EXPECT_EQ(Game().Kept->Counts.Unwalked - before, c.Unwalked ? 1u : 0u);
    ASSERT_EQ(Frame(), "") << "the frame after";
  }
}

// The see-through pattern belongs to the screen, not to the picture: a person behind tall
// terrain, seen through it, while the view moves by steps that do and do not keep the pattern.
TEST_F(KeptSceneTest, APersonSeenThroughTerrainWhileTheViewMoves) {
  TMap& map = *Game().Map;
  const TPerson& p = *Game().Persons[static_cast<std::size_t>(Game().Selected)];
  for (const TPoint front : {TPoint{0, 1}, TPoint{-1, 0}, TPoint{-1, 1}})
    map.SetCell(Height, p.X + front.X, p.Y + front.Y, 9);
  WorldStep();  // lit, so the columns and the person are drawn
  ASSERT_EQ(Frame(), "");
  const std::int32_t right = ScreenWidth - 1, bottom = ScreenHeight - 1;
  const TPoint edges[] = {{right / 2, 0}, {right / 2, bottom}, {0, bottom / 2}, {right, bottom / 2}, {0, 0}, {right, bottom}};
  for (const TPoint edge : edges) {
    SCOPED_TRACE(::testing::Message() << "pointer at " << edge.X << ", " << edge.Y);
    CursorTableMove(edge);
    for (int frame = 0; frame < 4; ++frame) ASSERT_EQ(Frame(), "") << "frame " << frame;
  }
  EXPECT_GT(Game().Kept->Counts.Moved, 20u);
}

// With the kept scene off every frame is drawn afresh and nothing kept is left to go stale.
TEST_F(KeptSceneTest, TurnedOffAndOnAgain) {
  for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(Frame(), "");
  Game().KeepScene = false;
  GameSystem->Map->SetCell(Height, Game().Persons[1]->X, Game().Persons[1]->Y + 1, 3);
  for (int frame = 0; frame < 3; ++frame) ASSERT_EQ(Frame(), "");
  const std::uint64_t fresh = Game().Kept->Counts.Fresh;
  Game().KeepScene = true;
  ASSERT_EQ(Frame(), "");
  EXPECT_EQ(Game().Kept->Counts.Fresh, fresh + 1);
}
}  // namespace
