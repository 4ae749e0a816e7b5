/*
 * Draws the scene, lets the mouse scroll or act on the map, presents the picture, then steps the
 * world. Scrolling comes after the scene is drawn, so it shows in the next one, while this frame's
 * overlays still use the old offsets. When an edge push moved the view and no arrow key is down,
 * the pointer is hidden; otherwise cursor, edits, selection and orders are handled. FrameUpdate
 * relies on GameSystem and its map, which GameFrame checks first.
 */
#include "world/GameFrame.h"

#include <array>

#include "platform/Cursor.h"
#include "platform/KeyState.h"
#include "world/GameSystem.h"
#include "world/Globals.h"
#include "world/Host.h"
#include "world/MoveOrder.h"
#include "world/SheetLayout.h"

namespace {
using iso::CellH;
using iso::CellW;
using iso::HalfCellH;
using iso::HalfCellW;

// True when the mouse pushed at an edge.
bool EdgeScroll(TSystem& g, TPoint mouse) {
  bool moved = false;
  bool sideways = false;
  if (mouse.X <= 0) {
    g.ScrollX -= HalfCellW;
    sideways = moved = true;
  }
  if (mouse.X >= ScreenWidth - 1) {
    g.ScrollX += HalfCellW;
    sideways = moved = true;
  }
  // In a corner both axes move half a cell; straight up or down moves a whole cell height.
  const std::int32_t step = sideways ? HalfCellH : CellH;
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

// Whole cell steps out of the pixel offsets: X + 1, Y + 1 is a cell width right; X - 1, Y + 1
// a cell height down.
void CarryScroll(TSystem& g) {
  // One carry per axis is enough for offsets that start within half a cell, as a push adds at most
  // half a width or one height. Two pushes left from 0 reach -CellW, which carries back to 0 with
  // the view one cell further.
  if (g.ScrollX < -HalfCellW) {
    --g.ViewY;
    --g.ViewX;
    g.ScrollX += CellW;
  }
  if (g.ScrollX >= HalfCellW) {
    ++g.ViewY;
    ++g.ViewX;
    g.ScrollX -= CellW;
  }
  if (g.ScrollY < -HalfCellH) {
    --g.ViewY;
    ++g.ViewX;
    g.ScrollY += CellH;
  }
  if (g.ScrollY >= HalfCellH) {
    ++g.ViewY;
    --g.ViewX;
    g.ScrollY -= CellH;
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
  // The diamond marks the top the scene drew.
  const std::uint8_t h = map.DrawnHeight(c.X, c.Y);

  if (WasPressed(KeyState(VK_ADD)) && map.GetCell(Height, c.X, c.Y) < iso::MaxHeight)
    map.SetCell(Height, c.X, c.Y, static_cast<std::uint8_t>(map.GetCell(Height, c.X, c.Y) + 1));
  if (WasPressed(KeyState(VK_SUBTRACT)) && map.GetCell(Height, c.X, c.Y) > 0)
    map.SetCell(Height, c.X, c.Y, static_cast<std::uint8_t>(map.GetCell(Height, c.X, c.Y) - 1));
  const std::uint8_t who = map.GetCell(Occupant, c.X, c.Y);
  // A cell without person 1 to 3 keeps the selection. The order below goes to whoever was just
  // picked.
  if (IsDown(KeyState(VK_LBUTTON)) && who >= 1 && who <= 3) g.Selected = who;
  if (WasPressed(KeyState(VK_RBUTTON))) MoveOrder(g.Selected, c);
  // Key '3' paints terrain 2; of several held, the highest wins.
  for (int code = '1'; code <= '6'; ++code)
    if (IsDown(KeyState(code))) {
      g.PaintTerrain = code - '1';
      map.SetCell(Terrain, c.X, c.Y, static_cast<std::uint8_t>(g.PaintTerrain));
    }

  // Drawn with this frame's offsets from before scrolling, like the scene it goes over.
  const TPoint at{s.X - oldScroll.X, s.Y - oldScroll.Y};
  // On raised ground yellow marks the base and red the top: at h = 2 red lies two StepHeights
  // higher.
  if (h > 0) {
    g.Blit(at.X, at.Y, 1, sheet::Rect(sheet::YellowDiamond), true);
    g.Blit(at.X, at.Y - iso::StepHeight * h, 1, sheet::Rect(sheet::RedDiamond), true);
  } else {
    g.Blit(at.X, at.Y, 1, sheet::Rect(sheet::RedDiamond), true);
  }
  const std::array<TRect, 2> arrows{sheet::Rect(sheet::Arrow(0)), sheet::Rect(sheet::Arrow(1))};
  const auto frame = static_cast<std::size_t>(g.CursorFrame) % arrows.size();
  if (!Basic || !Basic->ShowPointer(arrows, frame, {-oldScroll.X, -oldScroll.Y}))
    g.Blit(p.X - oldScroll.X, p.Y - oldScroll.Y, 1, arrows[frame], true);
}
}  // namespace

void FrameUpdate() {
  GameSystem->DrawScene();
  FrameOverScene();
}

void FrameOverScene() {
  TSystem& g = *GameSystem;
  const TPoint mouse = GetCursorPos();
  const TPoint oldScroll{g.ScrollX, g.ScrollY};
  // A pointer out on the desktop, or over an inactive window, is not pushing at our edges.
  const bool moved = CursorOverActiveClient() && EdgeScroll(g, mouse);
  CarryScroll(g);
  if (moved && !AnyArrowDown()) {
    // No pointer is drawn while the view scrolls.
    if (Basic) Basic->ShowPointer({}, 0, {});
    // The first push only enters free view at the selected person's cell; zeroing the offsets
    // discards the push itself.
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
  // Has to follow the last blit over the scene, since it declares the overlays complete.
  g.SceneOverlaid();
  if (Basic) Basic->PresentFrame();
}

void WorldStep() {
  if (!GameSystem || !GameSystem->Map) return;
  // Clearing after the updates would wipe the light they lay down for the next scene.
  GameSystem->Map->ClearLight();
  for (int n = 1; n <= 3; ++n)
    if (GameSystem->Persons[n]) GameSystem->Persons[n]->Update();
}

void GameFrame() {
  if (!GameSystem || !GameSystem->Map) return;
  FrameUpdate();
  WorldStep();
}
