#pragma once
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
