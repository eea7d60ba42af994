#include "world/game.h"

// The command table (speeds, views, building, orders, menus, diplomacy) arrives with the command
// dispatcher; until then a command reaches the game and nothing acts on it.
void Game::HandleCommand(UICommand /*command*/, int /*button*/) {}
