/*
 * Puts a message box on the screen and blocks in an event loop of its own until the box is closed.
 * RunMessageBox chooses the display, lays the text out in a TMessageBoxView within BoxLimitsOn,
 * makes a hidden window of the view's size with a software renderer on its surface, and hands
 * these to TBoxLoop. The loop paints the view, tests clicks against the view's button and sets
 * aside events that others need. A step that fails before the window is shown makes RunMessageBox
 * return false.
 */
#include "platform/MessageBoxWindow.h"

#include <memory>
#include <vector>

namespace {

constexpr int ScreenMargin = 32;
constexpr int TitleBarRoom = 32;
constexpr TBoxLimits FallbackScreen{640, 480};

struct TWindowFree {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct TRendererFree {
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};

bool ClosingKey(SDL_Keycode key) { return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE; }

bool Inside(const SDL_Rect& rect, int x, int y) {
  const SDL_Point point{x, y};
  return SDL_PointInRect(&point, &rect) == SDL_TRUE;
}

class TBoxLoop {
 public:
  TBoxLoop(const TMessageBoxView& view, SDL_Window& window, SDL_Renderer& renderer, SDL_Window* parent)
      : View(view), Window(window), Renderer(renderer), Box(SDL_GetWindowID(&window)),
        Parent(parent != nullptr ? SDL_GetWindowID(parent) : 0) {}

  void Run() {
    Paint();
    SDL_Event event;
    while (Open && SDL_WaitEvent(&event) != 0) Handle(event);
    // Pushed only after the loop: while it runs, SDL_WaitEvent would hand each one straight back
    // to Handle.
    for (SDL_Event& kept : PassOn) SDL_PushEvent(&kept);
  }

 private:
  // Keys meant for the window the box stands in front of are the box's; events pushed without
  // a window too.
  bool KeysFor(Uint32 window) const { return window == Box || window == 0 || (Parent != 0 && window == Parent); }
  // Unlike keys, clicks on the parent do not count: their coordinates are relative to that window
  // and would be tested against the wrong place.
  bool PointerFor(Uint32 window) const { return window == Box || window == 0; }

  // An event taken from the queue ends here unless it goes into PassOn, so keys and clicks made
  // while the box is up do not reach the game later.
  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_KEYDOWN:
        // Repeats are ignored so that an Enter still held down from before does not close the box
        // at once.
        if (KeysFor(event.key.windowID) && event.key.repeat == 0 && ClosingKey(event.key.keysym.sym)) Open = false;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (PointerFor(event.button.windowID) && event.button.button == SDL_BUTTON_LEFT)
          Pressed = Inside(View.Button(), event.button.x, event.button.y);
        break;
      case SDL_MOUSEBUTTONUP:
        if (PointerFor(event.button.windowID) && event.button.button == SDL_BUTTON_LEFT) {
          // Like any button: pressed and released on it.
          if (Pressed && Inside(View.Button(), event.button.x, event.button.y)) Open = false;
          Pressed = false;
        }
        break;
      case SDL_WINDOWEVENT:
        if (event.window.windowID != Box) {
          PassOn.push_back(event);
        } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          Open = false;
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN) {
          Paint();
        }
        break;
      case SDL_QUIT:
        // The quit closes the box and is kept as well, so the program still gets it after the box
        // is gone.
        PassOn.push_back(event);
        Open = false;
        break;
      default: break;
    }
  }

  void Paint() {
    SDL_SetRenderDrawColor(&Renderer, TMessageBoxView::Background.r, TMessageBoxView::Background.g,
                           TMessageBoxView::Background.b, 255);
    SDL_RenderClear(&Renderer);
    View.Draw(Renderer, 0, 0);
    // Presenting completes the drawing in the surface's memory; the update after it copies that
    // memory to the screen, so the order matters.
    SDL_RenderPresent(&Renderer);
    SDL_UpdateWindowSurface(&Window);
  }

  const TMessageBoxView& View;
  SDL_Window& Window;
  SDL_Renderer& Renderer;
  // Ids rather than pointers, because events name their windows by id; 0 stands for no window.
  Uint32 Box;
  Uint32 Parent;
  bool Open = true;
  bool Pressed = false;
  std::vector<SDL_Event> PassOn;
};

}  // namespace

// A usable area of 1920 x 1080 gives 1856 x 984. When SDL reports no usable area, the fallback
// gives 576 x 384.
TBoxLimits BoxLimitsOn(int display) {
  SDL_Rect area{0, 0, FallbackScreen.Width, FallbackScreen.Height};
  if (SDL_GetDisplayUsableBounds(display, &area) != 0 || area.w <= 0 || area.h <= 0)
    area = {0, 0, FallbackScreen.Width, FallbackScreen.Height};
  return {area.w - 2 * ScreenMargin, area.h - 2 * ScreenMargin - TitleBarRoom};
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the order of ShowMessageBox's own
bool RunMessageBox(const std::string& text, const std::string& caption, SDL_Window* parent) {
  if (parent == nullptr) parent = SDL_GetKeyboardFocus();
  if (parent == nullptr) parent = SDL_GetMouseFocus();
  int display = parent != nullptr ? SDL_GetWindowDisplayIndex(parent) : 0;
  if (display < 0) display = 0;

  const TMessageBoxView view(text, BoxLimitsOn(display));
  if (!view.Ready()) return false;
  // Hidden until the surface and the renderer exist, so an early return destroys a window the
  // player has not seen.
  const std::unique_ptr<SDL_Window, TWindowFree> window(
      SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                       view.Width(), view.Height(), SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR));
  if (!window) return false;
  // Only X11 knows modal windows; elsewhere staying on top has to do.
  if (parent != nullptr) SDL_SetWindowModalFor(window.get(), parent);
  // Drawn in memory into the window's own surface, shown by plain X calls: no GL, whose software
  // renderer can hang for good when memory runs short, which is when this box is most needed.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  SDL_Surface* surface = SDL_GetWindowSurface(window.get());
  if (surface == nullptr) return false;
  // Declared after the window and so destroyed before it: the renderer draws into a surface that
  // the window owns.
  const std::unique_ptr<SDL_Renderer, TRendererFree> renderer(SDL_CreateSoftwareRenderer(surface));
  if (!renderer) return false;
  SDL_ShowWindow(window.get());
  SDL_RaiseWindow(window.get());
  TBoxLoop(view, *window, *renderer, parent).Run();
  return true;
}
