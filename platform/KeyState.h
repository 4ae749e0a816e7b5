#pragma once
// Keyboard and mouse-button state as the game sees it, fed by the platform's event loop.
#include <cstdint>

// Virtual-key codes the game asks for.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CONTROL = 0x11;  // either Ctrl key
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_ADD = 0x6B;       // numeric-keypad plus
constexpr int VK_SUBTRACT = 0x6D;  // numeric-keypad minus
constexpr int VK_F12 = 0x7B;

// High byte: down now. Low byte: pressed since the previous query of this key; every query
// clears that mark. Always 0 while the main window lacks the keyboard focus (marks are kept).
std::uint16_t KeyState(std::int32_t code);

inline bool IsDown(std::uint16_t state) { return (state & 0xFF00) != 0; }
inline bool WasPressed(std::uint16_t state) { return (state & 0x00FF) != 0; }

// Feeding side, used by the event loop (and by tests).
void KeyTableDown(std::int32_t code);
void KeyTableUp(std::int32_t code);
void KeyTableSetFocus(bool focused);
void KeyTableReset();
// Forgets which keys are held (their releases go to whichever window has the focus now).
void KeyTableReleaseAll();
