#pragma once
// The system pointer: visible while the show count is 0 or more and the window does not hide it.
// Where it is hidden, the window shows the game's own pointer, if the game gave one.

// Raises or lowers the show count; returns the new count.
int ShowCursor(bool show);
void SetWindowCursorHidden(bool hidden);
bool CursorVisible();

struct SDL_Cursor;
// The game's pointer picture for this frame; nullptr: no pointer at all. The cursor stays the
// caller's, who takes it off (nullptr) before freeing it.
void ShowGamePointer(SDL_Cursor* cursor);
struct SDL_Window;
// Or a pointer the display server plays itself over `window` (an X cursor of its connection),
// as ShowGamePointer but for the kind; 0: no pointer at all.
void ShowServerPointer(SDL_Window* window, unsigned long cursor);

// While one lives the system pointer is shown whatever the count says: a message box in front
// of the game must be usable with the mouse.
class TSystemPointerShown {
 public:
  TSystemPointerShown();
  ~TSystemPointerShown();
  TSystemPointerShown(const TSystemPointerShown&) = delete;
  TSystemPointerShown& operator=(const TSystemPointerShown&) = delete;
};

// Confines the pointer to the window, or frees it.
void ClipCursorToWindow(SDL_Window* window, bool clip);
