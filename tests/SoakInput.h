#pragma once
// Seeded random input for long runs of the game frame, fed through the tables the platform's
// event loop fills: key and button transitions, pointer moves, focus and the pointer leaving
// the window, in the order the event loop writes them.
#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/Cursor.h"
#include "platform/KeyState.h"
#include "world/GameSystem.h"
#include "world/Globals.h"

// Our own generator: the game's shared one keeps the sequence the persons draw from.
class TSoakRandom {
 public:
  explicit TSoakRandom(std::uint64_t seed) : State(seed) {}
  // splitmix64: every seed, zero included, gives a full-period stream.
  std::uint64_t Next() {
    std::uint64_t z = (State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // lo..hi, both included.
  std::int32_t Between(std::int32_t lo, std::int32_t hi) {
    return lo + static_cast<std::int32_t>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  bool PerMille(std::uint32_t chance) { return Next() % 1000 < chance; }

 private:
  std::uint64_t State;
};

// The edges to push at (-1 the low one, +1 the high one, 0 neither). Three pushes in four go
// towards the selected person when it is off the middle of the screen, so the view keeps coming
// back to where the persons walk.
inline TPoint EdgeTowardsSelected(const TSystem& g, TSoakRandom& rng) {
  TPoint push{0, 0};
  if (rng.PerMille(750)) {
    const TPerson& p = *g.Persons[static_cast<std::size_t>(g.Selected)];
    TPoint s = g.Map->MapToScreen({p.X, p.Y});
    s = {s.X + 30 - (g.FreeView ? g.ScrollX : 0), s.Y + 14 - (g.FreeView ? g.ScrollY : 0)};
    push = {s.X < 160 ? -1 : s.X > ScreenWidth - 160 ? 1 : 0, s.Y < 120 ? -1 : s.Y > ScreenHeight - 120 ? 1 : 0};
  }
  while (push.X == 0 && push.Y == 0) push = {rng.Between(-1, 1), rng.Between(-1, 1)};
  return push;
}

class TSoakInput {
 public:
  explicit TSoakInput(std::uint64_t seed) : Rng(seed) {}

  // The events that arrive between two frames. Reads the world only to aim like a player does:
  // at a person, or at the edge that brings the persons back into view.
  void BetweenFrames(const TSystem& g) {
    Window();
    if (Inside) Pointer(g);
    if (Focused)
      for (std::size_t i = 0; i < Keys.size(); ++i) Key(i);
  }

 private:
  struct TKey {
    std::int32_t Code;
    std::uint32_t DownPerMille;  // chance per frame that a released key goes down
    std::uint32_t UpPerMille;    // chance per frame that a held key comes up
  };
  // Escape is rare: on the idle selected person it asks the host to close the window.
  static constexpr std::array<TKey, 16> Keys{{
      {VK_LBUTTON, 30, 300}, {VK_RBUTTON, 30, 400}, {VK_UP, 25, 150},     {VK_DOWN, 25, 150},
      {VK_LEFT, 25, 150},    {VK_RIGHT, 25, 150},   {VK_HOME, 8, 500},    {VK_ESCAPE, 3, 500},
      {VK_ADD, 15, 400},     {VK_SUBTRACT, 15, 400}, {'1', 3, 200},       {'2', 3, 200},
      {'3', 3, 200},         {'4', 3, 200},          {'5', 3, 200},       {'6', 3, 200},
  }};

  enum class TAim { Still, Wander, Jump, Edge, Person };
  // How far past the screen's edges the pointer goes, over the black bars of a scaled screen.
  static constexpr std::int32_t Beyond = 300;

  // Focus loss and the pointer leaving, each for a while, as a window on a desktop sees them.
  void Window() {
    if (Focused && Rng.PerMille(1)) {
      Focused = false;
      CursorTableSetFocus(false);
      KeyTableSetFocus(false);
      KeyTableReleaseAll();
      Held.fill(false);
    } else if (!Focused && Rng.PerMille(20)) {
      Focused = true;
      CursorTableMove(At);
      CursorTableEnter(Inside);
      CursorTableSetFocus(true);
      KeyTableSetFocus(true);
    }
    if (Inside && Rng.PerMille(1)) {
      Inside = false;
      CursorTableEnter(false);
    } else if (!Inside && Rng.PerMille(30)) {
      Inside = true;
      CursorTableMove(At);
      CursorTableEnter(true);
    }
  }

  void Pointer(const TSystem& g) {
    if (--AimFrames <= 0) {
      AimFrames = Rng.Between(1, 90);
      Aim = static_cast<TAim>(Rng.Between(0, 4));
      // Short pushes: a long one runs far past the persons (the edge-push test does that).
      if (Aim == TAim::Edge) {
        Push = EdgeTowardsSelected(g, Rng);
        AimFrames = Rng.Between(1, 24);
      }
      if (Aim == TAim::Person) Target = Rng.Between(1, 3);
    }
    const std::int32_t w = ScreenWidth, h = ScreenHeight;
    switch (Aim) {
      case TAim::Still: return;
      case TAim::Wander:
        At = {std::clamp(At.X + Rng.Between(-24, 24), 1, w - 2), std::clamp(At.Y + Rng.Between(-24, 24), 1, h - 2)};
        break;
      case TAim::Jump: At = {Rng.Between(0, w - 1), Rng.Between(0, h - 1)}; break;
      case TAim::Edge: At = OnEdge(Push); break;
      case TAim::Person: {
        const TPerson& p = *g.Persons[static_cast<std::size_t>(Target)];
        const TPoint box = g.Map->MapToScreen({p.X + Rng.Between(-1, 1), p.Y + Rng.Between(-1, 1)});
        // A person far out of view puts the pointer no farther than the desktop reaches.
        At = {std::clamp(box.X + 30 + Rng.Between(-8, 8), -Beyond, w - 1 + Beyond),
              std::clamp(box.Y + 14 + Rng.Between(-5, 5), -Beyond, h - 1 + Beyond)};
        break;
      }
    }
    CursorTableMove(At);
  }

  // On the pushed edges (-1 the low one, +1 the high one), anywhere between on an axis with 0;
  // mostly the edge pixel itself, sometimes beyond it.
  TPoint OnEdge(TPoint push) {
    const auto along = [&](std::int32_t side, std::int32_t size) {
      const std::int32_t beyond = Rng.PerMille(250) ? Rng.Between(1, Beyond) : 0;
      if (side < 0) return -beyond;
      if (side > 0) return size - 1 + beyond;
      return Rng.Between(1, size - 2);
    };
    return {along(push.X, ScreenWidth), along(push.Y, ScreenHeight)};
  }

  // A key goes down or up; a quick tap goes down and up between two frames.
  void Key(std::size_t i) {
    const TKey& key = Keys[i];
    if (Held[i]) {
      if (!Rng.PerMille(key.UpPerMille)) return;
      KeyTableUp(key.Code);
      Held[i] = false;
    } else if (Rng.PerMille(key.DownPerMille)) {
      KeyTableDown(key.Code);
      if (Rng.PerMille(300))
        KeyTableUp(key.Code);
      else
        Held[i] = true;
    }
  }

  TSoakRandom Rng;
  TPoint At{320, 240};
  TAim Aim = TAim::Still;
  std::int32_t AimFrames = 0;
  TPoint Push{};
  std::int32_t Target = 1;
  std::array<bool, Keys.size()> Held{};
  bool Focused = true;
  bool Inside = true;
};
