#pragma once
// A key pressed as the platform layer reports it, straight into the game's input handler.
#include "shell/input.h"

inline void Press(int key) {
    const InputEvent e{INPUT_KEY_PRESSED, 0, key};
    GameInputHandler(&e);
}
