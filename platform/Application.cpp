#include "platform/Application.h"

#include <SDL.h>

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Cursor.h"
#include "platform/ExeFolder.h"
#include "platform/HostLoop.h"
#include "platform/KeyCodes.h"
#include "platform/KeyState.h"
#include "platform/MessageBox.h"
#include "platform/ScreenWatch.h"
#include "platform/Texts.h"
#include "platform/WindowClass.h"

TApplication Application;

namespace {
// Drivers that show nothing: SDL falls back to one when no display opens.
bool ShowsNothing(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

std::string NoDisplayReason(std::string_view driver) {
  const char* display = SDL_getenv("DISPLAY");
  if (display && *display)
    return Text("no X11 or Wayland display could be opened (DISPLAY is \"%s\"); SDL fell back to its %s driver",
                {display, driver});
  return Text("no X11 or Wayland display could be opened (DISPLAY is not set); SDL fell back to its %s driver", {driver});
}
}  // namespace

void TApplication::Initialize() {
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  ClaimWindowClass();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw std::runtime_error(Text("No display: %s", {SDL_GetError()}));
  // A window nobody can see or close would run for ever; the headless tests ask for such a
  // driver by name.
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const char* driver = SDL_GetCurrentVideoDriver();
  if ((asked == nullptr || *asked == '\0') && driver != nullptr && ShowsNothing(driver)) {
    const std::string reason = NoDisplayReason(driver);
    SDL_Quit();
    throw std::runtime_error(Text("No display: %s", {reason}));
  }
  // No window has the focus, nor the pointer, until ours gets them.
  KeyTableSetFocus(false);
  CursorTableSetFocus(false);
  CursorTableEnter(false);
}

void TApplication::CreateForm(std::unique_ptr<TForm> form) {
  MainForm = std::move(form);
  try {
    MainForm->FormCreate();
  } catch (const std::exception& error) {
    // No hook is installed this early: the platform's own box, then an orderly end.
    ShowMessageBox(ErrorMessage(error), Title);
    CreateFailed = true;
    ExitCode = ExitError;
  }
}

std::string TApplication::ExeName() const { return ExePath(); }

std::string ErrorMessage(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return Text("There is not enough memory for the game.");
  return error.what();
}

void TApplication::HandleException(const std::exception& error) {
  // Whatever the hook does, the program now ends after an error: a caller must be able to tell.
  ExitCode = ExitError;
  if (OnException) {
    OnException(error);
  } else {
    ShowMessageBox(ErrorMessage(error), Title);
    if (MainForm) MainForm->Close();
  }
}

bool TApplication::Terminated() const { return !MainForm || MainForm->CloseRequested(); }

int TApplication::Run() {
  if (MainForm && !CreateFailed) {
    try {
      MainForm->Show();
    } catch (const std::exception& error) {
      HandleException(error);
    }
    while (!Terminated()) {
      SDL_Event event;
      if (SDL_PollEvent(&event)) {
        bool handled = false;
        try {
          if (OnMessage) OnMessage(handled);
        } catch (const std::exception& error) {
          // An error escaping the message hook ends the loop, and with it the program.
          ShowMessageBox(ErrorMessage(error), Title);
          ExitCode = ExitError;
          break;
        }
        if (!handled) {
          try {
            Dispatch(event);
          } catch (const std::exception& error) {
            HandleException(error);
          }
        }
        continue;
      }
      bool done = true;
      if (OnIdle) {
        try {
          OnIdle(done);
        } catch (const std::exception& error) {
          HandleException(error);
        }
      }
      if (done) SDL_WaitEventTimeout(nullptr, 100);
      HostYield();
    }
  }
  if (MainForm) {
    try {
      MainForm->FormDestroy();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s\n", error.what());
      ExitCode = ExitError;
    }
    MainForm.reset();
  }
  SDL_Quit();
  return HostExit(ExitCode);
}

void TApplication::Dispatch(const SDL_Event& event) {
  TForm& form = *MainForm;
  if (IsScreenChange(event)) {
    form.FormScreenChanged();
    // The picture may lie elsewhere now: the pointer is mapped through its new place.
    CursorTableMove(GamePointer(form.Handle()));
    return;
  }
  switch (event.type) {
    case SDL_QUIT: form.Close(); break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      // Alt+Enter belongs to the window, as in every game: it is no key of the game's.
      if ((key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) && (key.mod & KMOD_ALT) != 0) {
        if (!event.key.repeat) form.FormToggleFullScreen();
        break;
      }
      const std::int32_t code = VirtualKey(event.key.keysym);
      if (code == 0) break;
      // Auto-repeat is not a new press.
      if (!event.key.repeat) KeyTableDown(code);
      form.FormKeyDown(code);
      break;
    }
    case SDL_KEYUP: KeyTableUp(VirtualKey(event.key.keysym)); break;
    case SDL_MOUSEBUTTONDOWN: KeyTableDown(MouseButtonKey(event.button.button)); break;
    case SDL_MOUSEBUTTONUP: KeyTableUp(MouseButtonKey(event.button.button)); break;
    case SDL_MOUSEMOTION: {
      SDL_Window* window = SDL_GetWindowFromID(event.motion.windowID);
      // A pointer leaving the window comes as one last motion held to the window's edge, which
      // is no push at that edge: by the time it is taken here, the window has lost the pointer.
      // Any other motion is the pointer over the window, entered or not: a page's canvas has
      // it from the start, so no enter ever comes to undo a change of size.
      if (window != nullptr) {
        const bool over = SDL_GetMouseFocus() == window;
        CursorTableEnter(over);
        if (!over) break;
      }
      CursorTableMove(MotionToGame(window, {event.motion.x, event.motion.y}));
      break;
    }
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: form.Close(); break;
        case SDL_WINDOWEVENT_EXPOSED: form.FormPaint(); break;
        case SDL_WINDOWEVENT_MINIMIZED:
          if (OnMinimize) OnMinimize();
          break;
        case SDL_WINDOWEVENT_RESTORED:
          if (OnRestore) OnRestore();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          CursorTableMove(GamePointer(form.Handle()));
          // Only ever out: the pointer's coming in is told by its own event.
          if (!PointerOverWindow(form.Handle())) CursorTableEnter(false);
          break;
        case SDL_WINDOWEVENT_ENTER:
          CursorTableMove(GamePointer(form.Handle()));
          CursorTableEnter(true);
          break;
        case SDL_WINDOWEVENT_LEAVE: CursorTableEnter(false); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          CursorTableMove(GamePointer(form.Handle()));
          // The pointer may have entered before the window was there to be told.
          CursorTableEnter(SDL_GetMouseFocus() == form.Handle());
          CursorTableSetFocus(true);
          KeyTableSetFocus(true);
          form.WMActivateApp(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          CursorTableSetFocus(false);
          KeyTableSetFocus(false);
          KeyTableReleaseAll();
          form.WMActivateApp(false);
          break;
        default: break;
      }
      break;
    default: break;
  }
}
