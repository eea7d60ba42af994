#pragma once
#include <cstdint>

// The command ids are named in world/command_type.h; a UICommand only carries one.
enum GameCommand : int32_t;

// What a button, a list row or a clickable text link sends to Game::HandleCommand: a command id
// and a value. (0, 0) means no command.
struct UICommand {
    GameCommand command{};
    int32_t value = 0;

    bool IsNone() const { return command == GameCommand{} && value == 0; }
    friend bool operator==(const UICommand&, const UICommand&) = default;
};
