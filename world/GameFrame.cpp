#include "world/GameFrame.h"

#include "platform/Cursor.h"
#include "platform/KeyState.h"
#include "world/GameSystem.h"
#include "world/Globals.h"
#include "world/Host.h"
#include "world/MoveOrder.h"

namespace {
constexpr TRect Pointer(std::int32_t frame) { return {417 + 18 * frame, 16, 417 + 18 * frame + 18, 16 + 18}; }
constexpr TRect RedDiamond{453, 16, 453 + 64, 16 + 23};
constexpr TRect YellowDiamond{517, 16, 517 + 64, 16 + 23};

// True when the mouse pushed at an edge.
bool EdgeScroll(TSystem& g, TPoint mouse) {
  bool moved = false;
  bool sideways = false;
  if (mouse.X <= 0) {
    g.ScrollX -= 30;
    sideways = moved = true;
  }
  if (mouse.X >= ScreenWidth - 1) {
    g.ScrollX += 30;
    sideways = moved = true;
  }
  const std::int32_t step = sideways ? 14 : 28;
  if (mouse.Y <= 0) {
    g.ScrollY -= step;
    moved = true;
  }
  if (mouse.Y >= ScreenHeight - 1) {
    g.ScrollY += step;
    moved = true;
  }
  return moved;
}

// Whole cell steps out of the pixel offsets: X + 1, Y + 1 is 60 px right; X - 1, Y + 1 is 28 px down.
void CarryScroll(TSystem& g) {
  if (g.ScrollX < -30) {
    --g.ViewY;
    --g.ViewX;
    g.ScrollX += 60;
  }
  if (g.ScrollX >= 30) {
    ++g.ViewY;
    ++g.ViewX;
    g.ScrollX -= 60;
  }
  if (g.ScrollY < -14) {
    --g.ViewY;
    ++g.ViewX;
    g.ScrollY += 28;
  }
  if (g.ScrollY >= 14) {
    ++g.ViewY;
    --g.ViewX;
    g.ScrollY -= 28;
  }
}

bool AnyArrowDown() {
  for (int key : {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT})
    if (IsDown(KeyState(key))) return true;
  return false;
}

void HandleCursor(TSystem& g, TPoint oldScroll) {
  TMap& map = *g.Map;
  g.CursorFrame = (g.CursorFrame + 1) % 2;
  const TPoint raw = GetCursorPos();
  const TPoint p{static_cast<std::uint16_t>(raw.X), static_cast<std::uint16_t>(raw.Y)};
  const TPoint c = map.ScreenToMap(p);
  const TPoint s = map.MapToScreen(c);
  const std::uint8_t h = map.GetCell(Height, c.X, c.Y);

  if (WasPressed(KeyState(VK_ADD)) && map.GetCell(Height, c.X, c.Y) < 9)
    map.SetCell(Height, c.X, c.Y, static_cast<std::uint8_t>(map.GetCell(Height, c.X, c.Y) + 1));
  if (WasPressed(KeyState(VK_SUBTRACT)) && map.GetCell(Height, c.X, c.Y) > 0)
    map.SetCell(Height, c.X, c.Y, static_cast<std::uint8_t>(map.GetCell(Height, c.X, c.Y) - 1));
  const std::uint8_t who = map.GetCell(Occupant, c.X, c.Y);
  if (IsDown(KeyState(VK_LBUTTON)) && who >= 1 && who <= 3) g.Selected = who;
  if (WasPressed(KeyState(VK_RBUTTON))) MoveOrder(g.Selected, c);
  for (int code = '1'; code <= '6'; ++code)
    if (IsDown(KeyState(code))) {
      g.PaintTerrain = code - '1';
      map.SetCell(Terrain, c.X, c.Y, static_cast<std::uint8_t>(g.PaintTerrain));
    }

  // Drawn with this frame's offsets from before scrolling, like the scene it goes over.
  const TPoint at{s.X - oldScroll.X, s.Y - oldScroll.Y};
  if (h > 0) {
    g.Blit(at.X, at.Y, 1, YellowDiamond, true);
    g.Blit(at.X, at.Y - 13 * h, 1, RedDiamond, true);
  } else {
    g.Blit(at.X, at.Y, 1, RedDiamond, true);
  }
  g.Blit(p.X - oldScroll.X, p.Y - oldScroll.Y, 1, Pointer(g.CursorFrame), true);
}
}  // namespace

void FrameUpdate() {
  TSystem& g = *GameSystem;
  g.DrawScene();
  const TPoint mouse = GetCursorPos();
  const TPoint oldScroll{g.ScrollX, g.ScrollY};
  // A pointer out on the desktop, or over an inactive window, is not pushing at our edges.
  const bool moved = CursorOverActiveClient() && EdgeScroll(g, mouse);
  CarryScroll(g);
  if (moved && !AnyArrowDown()) {
    if (!g.FreeView) {
      g.FreeView = true;
      if (const TPerson* p = g.Persons[static_cast<std::size_t>(g.Selected)].get()) {
        g.ViewX = p->X;
        g.ViewY = p->Y;
        g.ScrollX = 0;
        g.ScrollY = 0;
      }
    }
  } else {
    HandleCursor(g, oldScroll);
  }
  if (Basic) Basic->PresentFrame();
}

void GameFrame() {
  if (!GameSystem || !GameSystem->Map) return;
  FrameUpdate();
  GameSystem->Map->ClearLight();
  for (int n = 1; n <= 3; ++n)
    if (GameSystem->Persons[n]) GameSystem->Persons[n]->Update();
}
