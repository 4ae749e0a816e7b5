#pragma once
// A top-level window with the events the game's main window handles, over an SDL window.
#include <cstdint>
#include <string>

#include "platform/Types.h"

struct SDL_Window;

enum class TBorderStyle { None, Single };
enum class TWindowState { Normal, Minimized };

class TForm {
 public:
  TForm() = default;
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  // The window, made (hidden) on first use.
  SDL_Window* Handle();
  bool HandleAllocated() const { return Window != nullptr; }

  // Client area position and size; with a border the frame is drawn around it.
  void SetBounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
  void SetBorderStyle(TBorderStyle style);
  // The player may resize and maximise the window.
  void SetResizable(bool resizable);
  // Sizes the client area to the largest whole multiple of width x height (at least 1) whose
  // window, frame included, fits the work area of the display that holds it, and centres it there.
  void FitToWorkArea(std::int32_t width, std::int32_t height);
  // After a change of the screen: a window that no longer fits its work area is fitted to it
  // as above; one that fits but lies partly outside is centred there; any other stays put.
  void KeepOnWorkArea(std::int32_t width, std::int32_t height);
  // Hides the pointer over the window (the game draws its own).
  void SetCursorNone(bool none);
  void SetWindowState(TWindowState state);
  // Raised and given the keyboard, as when first shown.
  void BringToFront();
  // Asks the message loop to end after the current event, as closing the window does.
  void Close();
  bool CloseRequested() const { return Closing; }
  // The client area in screen coordinates.
  TRect ClientOnScreen() const;

  virtual void FormCreate() {}
  virtual void FormShow() {}
  virtual void FormClose() {}
  virtual void FormKeyDown(std::int32_t /*key*/) {}
  // Alt+Enter: full screen to a window, or back.
  virtual void FormToggleFullScreen() {}
  virtual void FormPaint() {}
  virtual void FormDestroy() {}
  // The screen under the window changed size or depth, or a monitor came or went.
  virtual void FormScreenChanged() {}
  // The application became active (true) or another one did (false).
  virtual void WMActivateApp(bool /*active*/) {}

  std::string Caption;

 private:
  friend class TApplication;
  void Show();

  SDL_Window* Window = nullptr;
  TRect Bounds{0, 0, 179, 39};
  TBorderStyle Border = TBorderStyle::Single;
  bool Resizable = false;
  bool Closing = false;
};
