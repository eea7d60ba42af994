#pragma once
// A whole map of moving parts for the long runs (the ten-year unit soak and the town benchmark):
// a 48 x 32 desert crossed by foothills and oases, twelve towns of the standard layouts (camps,
// towns and cities of the human and two computer factions) bound to the map, four supply points
// near the edges and four bandit camps, each with its first bandit group. The towns fit out their
// caravans, scouts and patrols themselves. No test framework here: the benchmark includes it too.

#include <algorithm>
#include <string>
#include <utility>

#include "../economy/standard_towns.h"

#include "economy/supply_point.h"
#include "world/battle.h"
#include "world/camp.h"
#include "world/game.h"
#include "world/player.h"
#include "world/unit.h"
#include "world/world_map.h"

namespace unitscene {

inline constexpr int kWidth = 48;
inline constexpr int kHeight = 32;
inline constexpr int kScoutHut = 27; // the building type, staffed by 10

// Terrain by a fixed pattern (no draws): an off-map rim, foothill bands every eight rows,
// scattered oases and a mountain ridge. Every cell starts explored.
inline void PaintMap(CWorldMap& map) {
    map.SetSize(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            MapCell& c = map.Cell(map.CellIndex(x, y));
            c.flags = CELL_EXPLORED;
            if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1)
                c.terrain = TERRAIN_OFF_MAP;
            else if (y % 8 == 4)
                c.terrain = TERRAIN_FOOTHILLS;
            else if ((x * 7 + y * 3) % 23 == 0)
                c.terrain = TERRAIN_OASIS;
            else if (x == 24 && y > 6 && y < 26)
                c.terrain = TERRAIN_MOUNTAIN;
            else
                c.terrain = TERRAIN_DESERT;
            c.resource = ((x * 13 + y * 5) % 37 == 0) ? uint8_t((x + y) % 8) : uint8_t(255);
        }
    }
}

// Twelve towns (owners 0, 3, 4 in turn; levels camp, town, city in turn), supply points and
// camps. place(town, key, count, workers) puts up the standard buildings.
template <class PlaceFn>
void Populate(Game& game, CWorldMap& map, PlaceFn&& place) {
    static const int towns[12][2] = {{6, 6},   {16, 5},  {32, 6}, {42, 7},  {7, 15},  {18, 14},
                                     {31, 16}, {41, 15}, {6, 25}, {17, 26}, {33, 24}, {42, 26}};
    const int owners[3] = {0, 3, 4};
    for (int i = 0; i < 12; ++i) {
        auto* t = new Town;
        t->Name = "Scene " + std::to_string(i);
        t->Owner = owners[i % 3];
        t->RaiseLevel(TownLevelCamp);
        map.AddLocation(t, LOC_TOWN, map.CellIndex(towns[i][0], towns[i][1]));
        econtest::FurnishStandardTown(t, TownLevelCamp + i % 3, place);
        // The human's towns fit out a scout each and a second caravan (which, with the first
        // bound for the nearest supply point, prefers a town).
        if (t->Owner == 0) {
            place(t, kScoutHut, 1, 10);
            place(t, econtest::gamekey::TradePost, 1, 5);
        }
    }
    for (auto [x, y] : {std::pair{2, 10}, std::pair{45, 20}, std::pair{24, 2}, std::pair{12, 29}})
        map.AddSupplyPoint(map.CellIndex(x, y));
    for (auto [x, y] :
         {std::pair{12, 10}, std::pair{37, 11}, std::pair{12, 20}, std::pair{36, 21}}) {
        auto* camp = new Camp;
        map.AddLocation(camp, LOC_CAMP, map.CellIndex(x, y));
        auto* bandit = new Unit;
        bandit->Init(BANDIT_OWNER, UNIT_BANDIT, map.CellCentre(camp->cell));
        bandit->size = 5;
        bandit->strength = 5.0f;
        game.units.push_back(std::unique_ptr<Unit>(bandit));
    }
    for (int p : {3, 4}) game.players[size_t(p)]->defeated = false;
}

// One game day as the frame loop runs it at normal speed: movement in half-day frames, then the
// passes that fall due (Game::AdvanceDays).
inline void RunDay(Game& game) {
    game.dayStep = 0.5f;
    game.Tick();
    game.Tick();
    game.AdvanceDays(1);
}

} // namespace unitscene
