#pragma once
// Saved games on disk: one file per slot, "Save/Game<slot>.sav" in the per-user folder, slots 0
// to 12. Slot 0 is the quick save, slots 2 and 3 take turns for the autosave; the others are the
// player's. Game::Save and Game::Load write and read a whole game; the slot list reads only the
// header.

#include <string>

constexpr int kSaveSlotCount = 13;

// The first record of a saved game, enough to label its slot.
struct SaveHeader {
    int version = 0;
    std::string description; // the scenario's name when saved
    std::string dateText;    // the game date when saved, "day/month/year"
};

// The slot's file name as the game passes it to the per-user folder ("Save\Game4.sav").
std::string SaveSlotName(int slot);

// Reads the header of the slot's file. False when the slot is out of range, the file is missing
// or its header is damaged.
bool ReadSaveHeader(int slot, SaveHeader& out);
