#pragma once
#include <cstdint>

// What a button, a list row or a clickable text link sends to Game::HandleCommand: a command id
// (a GameCommand) and a value. (0, 0) means no command.
struct UICommand {
    int32_t command = 0;
    int32_t value = 0;

    bool IsNone() const { return command == 0 && value == 0; }
    friend bool operator==(const UICommand&, const UICommand&) = default;
};
