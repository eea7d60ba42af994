#include "world/game_save.h"

#include "world/game.h"

std::string SaveSlotName(int slot) { return "Save\\Game" + std::to_string(slot) + ".sav"; }

// The archive's records for the whole game are written by the saved-game work; until then no slot
// holds a readable game and every save reports failure.
bool ReadSaveHeader(int, SaveHeader&) { return false; }

bool Game::Save(int) { return false; }

bool Game::Load(int) { return false; }
