#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/KeyState.h"

namespace {
// Reads each key as a frame does, at once after its event: whether it counts as pressed.
class TKeyReadingForm : public TForm {
 public:
  explicit TKeyReadingForm(std::vector<bool>& pressed) : Pressed(pressed) {}
  void FormKeyDown(std::int32_t key) override { Pressed.push_back(WasPressed(KeyState(key))); }

 private:
  std::vector<bool>& Pressed;
};

SDL_Event KeyDown(SDL_Keycode key, bool repeat) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.sym = key;
  return event;
}

SDL_Event KeyUp(SDL_Keycode key) {
  SDL_Event event{};
  event.type = SDL_KEYUP;
  event.key.keysym.sym = key;
  return event;
}

// A held key's auto-repeat reaches the form as more key-downs, but only the first is a press:
// otherwise one long press raises a cell, or paints, or steps, many times.
// The box says what went wrong in words a player reads; memory that ran out is not "std::bad_alloc".
TEST(ApplicationTest, AnErrorsMessageAndOneForMemoryThatRanOut) {
  EXPECT_EQ(ErrorMessage(std::runtime_error("640 x 480 mode failed")), "640 x 480 mode failed");
  EXPECT_EQ(ErrorMessage(std::bad_alloc()), "There is not enough memory for the game.");
  EXPECT_EQ(ErrorMessage(std::bad_array_new_length()), "There is not enough memory for the game.");
}

TEST(ApplicationTest, AHeldKeysAutoRepeatIsOnePress) {
  const struct {
    const char* Name;
    SDL_Keycode Key;
  } keys[] = {{"keypad plus", SDLK_KP_PLUS}, {"keypad minus", SDLK_KP_MINUS}, {"arrow", SDLK_UP}, {"digit", SDLK_3}};
  for (const auto& key : keys) {
    SCOPED_TRACE(key.Name);
    Application.Initialize();
    KeyTableReset();
    KeyTableSetFocus(true);
    std::vector<bool> pressed;
    Application.CreateForm(std::make_unique<TKeyReadingForm>(pressed));
    SDL_Event events[] = {KeyDown(key.Key, false), KeyDown(key.Key, true), KeyDown(key.Key, true),
                          KeyDown(key.Key, true),  KeyUp(key.Key),         KeyDown(key.Key, false)};
    for (SDL_Event& event : events) ASSERT_EQ(SDL_PushEvent(&event), 1);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_EQ(Application.Run(), ExitNormal);
    EXPECT_EQ(pressed, (std::vector<bool>{true, false, false, false, true}));
  }
  KeyTableReset();
}
}  // namespace
