/*
 * Walks the game's unit list through one filter, either counting the matches or stopping at the
 * n-th.
 */
#include "world/caravan_list.h"

#include "world/game.h"
#include "world/unit.h"
#include "world/game_type.h"

bool IsListedCaravan(const Unit* unit) {
    return unit && unit->owner == HUMAN_PLAYER && unit->kind == UNIT_CARAVAN;
}

Unit* NthCaravan(int n) {
    const Game* game = GetGame();
    if (!game || n < 0) return nullptr;
    // The filter is tested before n--, so units that are not listed caravans do not use up the
    // count.
    for (Unit* unit : game->units)
        if (IsListedCaravan(unit) && n-- == 0) return unit;
    return nullptr;
}

int ListedCaravanCount() {
    const Game* game = GetGame();
    int n = 0;
    if (game)
        for (const Unit* unit : game->units) n += IsListedCaravan(unit) ? 1 : 0;
    return n;
}
