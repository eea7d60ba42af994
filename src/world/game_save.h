#pragma once
// Saved games on disk: one file per slot, "Save/Game<slot>.sav" in the per-user folder, slots 0
// to 12. Slot 0 is the quick save, slots 2 and 3 take turns for the autosave; the others are the
// player's. Game::Save and Game::Load write and read a whole game; the slot list reads only the
// header.
//
// The file is the save archive's fields in call order (core/sarc.h):
//
//   header      version, description (the scenario's name), date text ("day/month/year")
//   Game        view mode, current town, selected cell, build cursor, cursor rotation, chapter act,
//               a reserved 0, start day, day clock (double), last day, month and year, yearly
//               random, hover cell and hover site (x, y each), trade good, mission state, play
//               seconds (u64), idle seconds (float)
//   records     diplomacy, world map (with the supply points and sectors), the towns, camps, units
//               and players as object lists, the markers, the two battle lists, the active camera,
//               the word library's counter, the goods' availability, the statistics, the selected
//               unit's id, the mission index and difficulty, the goal list
//   version 103 the game generator's state and the month of the last wage warning, so a loaded
//               game draws the same numbers as the one that was saved; per town its wealth and
//               whether citizens are turned away; the parts of the ledgers and the human's cash
//               that their 4-byte floats drop
//   version 104 per unit the days since the human saw it, the loads of its last two trades and
//               the waypoint cells of the route the player gave it
//   version 105 the cell whose land the towns place buildings on (the place viewed last; -1 for
//               flat ground), built again on loading
//
// An object list is an i32 count, then per object its type id (world/save_type.h), its archive id
// and its own record. Loading reads the whole file into a world built apart from the running one,
// resolves its references, checks that it is complete and consistent, and only then swaps it in;
// a damaged file leaves the running game exactly as it was.

#include <string>

class SArc;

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

// The header record. Saving writes the archive's version (the newest layout); loading reads it,
// refuses a version this game cannot read and sets the archive's version to the file's, which the
// records then consult.
void SerializeSaveHeader(SArc& archive, SaveHeader& header);
