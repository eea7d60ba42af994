#pragma once
#include <cstdint>

// The layouts of a saved game, oldest first: each adds the record it is named for
// (data/FORMATS.md describes them). A save always writes the newest.
enum SaveVersion : int32_t {
    SAVE_VERSION_OLDEST = 101,          // the original layout
    SAVE_VERSION_SMOOTHED_INCOME = 102, // a building's smoothed income
    SAVE_VERSION_SIMULATION = 103,      // the generator, town wealth, the ledgers' residues
    SAVE_VERSION_UNIT_EXTRAS = 104,     // sighting, loads and waypoints of the units
    SAVE_VERSION_LAND_CELL = 105,       // the cell whose land the towns build on
    SAVE_VERSION_NEWEST = SAVE_VERSION_LAND_CELL,
};
// Type ids written before each polymorphic object of a saved game.
enum SaveTypeId : int {
    SAVE_NULL = 0,
    SAVE_LOC = 1,
    SAVE_TOWN = 2,
    SAVE_CAMP = 3,
    SAVE_SUPPLY_POINT = 4,
    SAVE_BUILDING = 5,
    SAVE_UNIT = 6,
    SAVE_BATTLE = 7,
    SAVE_PLAYER_HUMAN = 8,
    SAVE_PLAYER_AI = 9,
    SAVE_COMBATANT_UNIT = 10,
    SAVE_COMBATANT_CAMP = 11,
    SAVE_COMBATANT_SECTOR = 12,
    SAVE_SECTOR = 13,
};
