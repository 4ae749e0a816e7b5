#pragma once
// A scripted stretch of play, the same for the frame benchmark and the kept-scene test: acts of
// walking (right clicks far away, arrow taps), scrolling (the pointer on an edge), raising and
// lowering cells, painting terrain and standing idle, their order, lengths and aims drawn from
// one fixed seed. The same seed on the same map plays the same frames, every run.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "SoakInput.h"
#include "platform/Cursor.h"
#include "platform/KeyState.h"
#include "platform/Random.h"
#include "world/GameSystem.h"
#include "world/Globals.h"

class TScriptedSession {
 public:
  static constexpr std::uint64_t DefaultSeed = 0x5E55;
  static constexpr int Frames = 10'000;

  // The shipped map, the input tables at rest and the persons' generator seeded too.
  static void StartWorld(const std::string& mapPath, std::uint64_t seed = DefaultSeed) {
    KeyTableReset();
    CursorTableMove({ScreenWidth / 2, ScreenHeight / 2});
    CursorTableEnter(true);
    CursorTableSetFocus(true);
    KeyTableSetFocus(true);
    RandSeed(static_cast<std::uint32_t>(seed));
    CreateWorld(mapPath);
  }

  explicit TScriptedSession(std::uint64_t seed = DefaultSeed) : Rng(seed) {}

  // What the player does before the next frame. Reads the world only to aim as a player does.
  void BetweenFrames(const TSystem& g) {
    if (--ActFrames <= 0) NextAct(g);
    ++InAct;
    switch (Act) {
      case TAct::Walk: Walk(); break;
      case TAct::Scroll: break;  // the pointer stays on its edge
      case TAct::Raise: Raise(g); break;
      case TAct::Paint: Paint(); break;
      case TAct::Idle: break;
    }
    CursorTableMove(At);
  }

  // How many frames of each act have been played.
  std::array<int, 5> ActCounts{};

 private:
  enum class TAct { Walk, Scroll, Raise, Paint, Idle };

  void NextAct(const TSystem& g) {
    if (Act == TAct::Paint) KeyTableUp(PaintKey);
    // The first act walks while the view still follows the selected person; the first push at
    // an edge frees the view for good.
    const std::int32_t roll = Started ? Rng.Between(0, 99) : 0;
    Started = true;
    Act = roll < 30 ? TAct::Walk : roll < 50 ? TAct::Scroll : roll < 65 ? TAct::Raise : roll < 80 ? TAct::Paint : TAct::Idle;
    InAct = 0;
    ActFrames = Rng.Between(60, 400);
    switch (Act) {
      case TAct::Scroll:
        // Short pushes, mostly towards the selected person, so the view keeps finding the persons.
        ActFrames = Rng.Between(10, 60);
        At = OnEdge(EdgeTowardsSelected(g, Rng));
        break;
      case TAct::Paint:
        PaintKey = '1' + Rng.Between(0, 5);
        At = NearSelected(g, 2);
        KeyTableDown(PaintKey);
        break;
      case TAct::Walk:
      case TAct::Raise:
      case TAct::Idle: At = Inside(At); break;
    }
    ActCounts[static_cast<std::size_t>(Act)] += ActFrames;
  }

  // Now and then an order: mostly a right click far across the screen, else a few arrow taps;
  // sometimes Home first, to take another person.
  void Walk() {
    if (InAct % 90 == 1) {
      if (Rng.PerMille(200)) Tap(VK_HOME);
      if (Rng.PerMille(700)) {
        At = {Rng.Between(40, ScreenWidth - 41), Rng.Between(40, ScreenHeight - 41)};
        Tap(VK_RBUTTON);
        Arrow = 0;
      } else {
        Arrow = VK_LEFT + Rng.Between(0, 3);
      }
    }
    if (Arrow != 0 && InAct % 8 == 0) Tap(Arrow);
  }

  // The pointer on a cell near the selected person, a level up or down every few frames.
  void Raise(const TSystem& g) {
    if (InAct % 40 == 1) At = NearSelected(g, 3);
    if (InAct % 12 == 0) Tap(Rng.PerMille(600) ? VK_ADD : VK_SUBTRACT);
  }

  // The held digit paints wherever the pointer drifts.
  void Paint() { At = Inside({At.X + Rng.Between(-6, 6), At.Y + Rng.Between(-4, 4)}); }

  static void Tap(std::int32_t code) {
    KeyTableDown(code);
    KeyTableUp(code);
  }

  static TPoint Inside(TPoint p) {
    return {std::clamp(p.X, 2, ScreenWidth - 3), std::clamp(p.Y, 2, ScreenHeight - 3)};
  }

  // The pointer as it would lie on the selected person's cell, give or take `spread` cells.
  TPoint NearSelected(const TSystem& g, std::int32_t spread) {
    const TPerson& p = *g.Persons[static_cast<std::size_t>(g.Selected)];
    const TPoint box = g.Map->MapToScreen({p.X + Rng.Between(-spread, spread), p.Y + Rng.Between(-spread, spread)});
    const TPoint scroll = g.FreeView ? TPoint{g.ScrollX, g.ScrollY} : TPoint{};
    return Inside({box.X + 30 - scroll.X, box.Y + 14 - scroll.Y});
  }

  TPoint OnEdge(TPoint push) {
    const auto along = [&](std::int32_t side, std::int32_t size) {
      return side < 0 ? 0 : side > 0 ? size - 1 : Rng.Between(40, size - 41);
    };
    return {along(push.X, ScreenWidth), along(push.Y, ScreenHeight)};
  }

  TSoakRandom Rng;
  bool Started = false;
  TAct Act = TAct::Idle;
  int ActFrames = 0;
  int InAct = 0;
  TPoint At{320, 240};
  std::int32_t PaintKey = '1';
  std::int32_t Arrow = 0;
};
