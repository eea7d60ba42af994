#pragma once
// Window input: before the game runs it only cuts the start-up holds; from then
// on it keeps the pointer state, feeds the UI tree and hands keys and wheel steps
// to the game's input handler as InputEvent records.

#include "core/ui_screen.h"

union SDL_Event;

// The pointer position itself lives with the UI virtual screen (core/ui_screen.h).
// Held buttons: 1 left, 2 middle, 4 right.
extern int MouseButtonState;
// Wheel distance not yet turned into steps, in 120ths of a notch.
extern int WheelRemainder;

enum InputEventKind {
    INPUT_WHEEL = 1,
    INPUT_KEY_PRESSED = 4,
    INPUT_KEY_RELEASED = 5,
    INPUT_CLOSE = 6,
};

enum WheelDirection {
    WHEEL_AWAY = 2,   // away from the user
    WHEEL_TOWARD = 3, // toward the user
};

struct InputEvent {
    int kind = 0;
    int value = 0;
    int key = 0; // a KeyCode; 0 for wheel steps
};

// The program's key numbering.
enum KeyCode {
    KEY_NONE = 0,
    KEY_ESCAPE = 7,
    KEY_RIGHT = 8,
    KEY_LEFT = 9,
    KEY_UP = 10,
    KEY_DOWN = 11,
    KEY_ENTER = 12,
    KEY_TAB = 14,
    KEY_PAGEUP = 15,
    KEY_PAGEDOWN = 16,
    KEY_A = 17, // .. KEY_Z = 42
    KEY_0 = 43, // .. KEY_9 = 52 (main row)
    KEY_EQUALS = 53,
    KEY_INSERT = 54,
    KEY_SPACE = 55,
    KEY_F1 = 56, // .. KEY_F12 = 67
    KEY_RCONTROL = 68,
    KEY_LCONTROL = 69,
};

inline constexpr int KeyLetter(char c) { return KEY_A + (c - 'A'); }
inline constexpr int KeyDigit(int n) { return KEY_0 + n; }
inline constexpr int KeyF(int n) { return KEY_F1 + (n - 1); }

using InputCallbackFn = void (*)(const InputEvent* event);
extern InputCallbackFn InputCallback;

// The KeyCode of a virtual key, 0 when it has none.
int VirtualKeyToKeyCode(int vk);

// Before state 7: a key press, button press or wheel cuts the start-up holds.
void MarkStartupSkip(const SDL_Event& event);

// From state 7: one SDL event as the game's input.
void WindowEventToInput(const SDL_Event& event);

// Every window event, the framework's message callback: a gained focus reaches the sound bank,
// keys the held-key table, then the event cuts the start-up holds before state 7 and is the
// game's input from then on. SDL stays inside this translation unit and the platform layer.
void TranslateWindowEvent(const SDL_Event& event);

// Back to the start values (tests).
void ResetInputState();
