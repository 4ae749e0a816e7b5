#pragma once
// The application object: one main form, the message loop and its hooks.
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "platform/Form.h"

union SDL_Event;

// Exit codes: the player ended the game (F12, Escape, closing the window, SIGINT or SIGTERM),
// or it ended after an error (shown in a box and on stderr, or no display).
constexpr int ExitNormal = 0;
constexpr int ExitError = 1;
// A command line the game does not understand.
constexpr int ExitUsage = 2;

class TApplication {
 public:
  // Starts the video and event subsystems; throws when there is no display.
  void Initialize();
  // Makes `form` the main form and runs its FormCreate. An error there is shown in a box and
  // the application then ends without showing the form.
  void CreateForm(std::unique_ptr<TForm> form);
  // Shows the main form and runs the message loop until it closes; then destroys the form.
  // Returns the exit code.
  int Run();
  // The executable's full path.
  std::string ExeName() const;
  // A main window lives on the display: from CreateForm to the end of Run's teardown.
  bool Running() const { return MainForm != nullptr; }
  // Shows an error through OnException, or in a box of its own when there is no hook.
  void HandleException(const std::exception& error);

  std::string Title;
  std::function<void(const std::exception&)> OnException;
  std::function<void()> OnMinimize;
  std::function<void()> OnRestore;
  // Set `done` to false to be called again as soon as the queue is empty.
  std::function<void(bool& done)> OnIdle;
  // Runs before every event taken from the queue is dispatched.
  std::function<void(bool& handled)> OnMessage;

 private:
  void Dispatch(const SDL_Event& event);
  bool Terminated() const;

  std::unique_ptr<TForm> MainForm;
  bool CreateFailed = false;
  int ExitCode = ExitNormal;
};

// What an error says to the player: its own message, or for memory that ran out one they can read.
std::string ErrorMessage(const std::exception& error);

// The one application object.
extern TApplication Application;
