#pragma once
// Moves of the last two missions' playthroughs: a city site the settlers can reach, and the
// industry that turns the land's ore into manufactures.
//
//   Town* town = SurveyedCamp(p, 6.0f); // a camp by a known supply point, its land surveyed
//   BuildIndustry(p, {{BuildKeyIndustry + 2, 2}});
//   CaravanDispatch caravans{p, site, NearestSupplyPoints(p, site, 2)}; // caravan_moves.h
//   caravans.RouteNew(); // after the days pass, for the caravans new at home
//
// Settlers walk from the nearest supply point the player has seen; on the large maps of the last
// missions the best land overall may lie weeks away from every one of them. Their land is not
// surveyed: the town knows its food and ore sites only once a scout has walked them.

#include <algorithm>
#include <cmath>
#include <vector>

#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/town.h"
#include "ui/item_ref.h"
#include "missions/city_builder.h"
#include "missions/playthrough_moves.h"
#include "missions/scripted_player.h"
#include "world/command_type.h"
#include "world/unit.h"
#include "world/world_map.h"

namespace missiontest {

inline float CellDistance(int a, int b) {
    const WorldPos p = CellId::Centre(a), q = CellId::Centre(b);
    return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
}

// The free cell within `radius` of a known supply point with the most food, ore and luxuries of
// the land within two rings of it (food and ore first: the city eats and its workshops need ore).
// -1 when none.
inline int SettlerReachableCitySite(const ScriptedPlayer& player, float radius) {
    const CWorldMap& map = player.Map();
    const std::vector<int> known = player.KnownSupplyPoints();
    int best = -1, bestScore = 0;
    for (int cell = 0; cell < map.CellCount(); ++cell) {
        if (!map.CanFoundTown(cell, HUMAN_PLAYER)) continue;
        float nearest = 1e9f;
        for (int sp : known) nearest = std::min(nearest, CellDistance(cell, sp));
        if (nearest > radius) continue;
        const CityBuilder::Land land = CityBuilder::LandAround(map, cell);
        const int score =
            6 * std::min(land.food, 2) + 5 * std::min(land.ore, 2) + std::min(land.luxuries, 3);
        if (score > bestScore) best = cell, bestScore = score;
    }
    return best;
}

// The plans of a building key bought on the upgrade page, with those of the good it makes or
// gathers; true when the key can then be built.
inline bool BuyPlans(ScriptedPlayer& p, int key) {
    const BuildingType* row = GetBuildingType(BuildKeyType(key));
    if (!row) return false;
    for (int node : {row->UnlockNode, row->UpgradeNode})
        if (node >= 0) p.BuyTech(node);
    for (int g : {BuildKeyIndustryGood(key), BuildKeyResourceGood(key)})
        if (g >= 0 && GoodTypes()[size_t(g)].TechId >= 0) p.BuyTech(GoodTypes()[size_t(g)].TechId);
    return IsBuildItemAvailable(key);
}

// A camp on the best land within `radius` of a known supply point, then a scout hut, and days
// played until the scouts have surveyed the sector (at most `surveyDays`). The town, or null when
// the settlers never made camp.
inline Town* SurveyedCamp(ScriptedPlayer& p, float radius, int surveyDays = 200) {
    const int site = SettlerReachableCitySite(p, radius);
    Town* town = site >= 0 ? Settle(p, site) : nullptr;
    if (!town) return nullptr;
    if (!BuyPlans(p, BT_ScoutHut) || !p.Build(BT_ScoutHut)) return nullptr;
    p.PlayDays(surveyDays);
    return p.EnterTown(site);
}

// The known supply points nearest the cell, at most `count`.
inline std::vector<int> NearestSupplyPoints(const ScriptedPlayer& p, int cell, size_t count) {
    std::vector<int> points = p.KnownSupplyPoints();
    std::sort(points.begin(), points.end(),
              [&](int a, int b) { return CellDistance(a, cell) < CellDistance(b, cell); });
    points.resize(std::min(points.size(), count));
    return points;
}

// The free cell with the most resource sites (food, ore and luxuries) within two rings; -1 when
// the map offers none.
inline int RichestSite(const ScriptedPlayer& p) {
    int best = -1, bestScore = 0;
    for (int cell = 0; cell < p.Map().CellCount(); ++cell) {
        if (!p.Map().CanFoundTown(cell, HUMAN_PLAYER)) continue;
        const CityBuilder::Land land = CityBuilder::LandAround(p.Map(), cell);
        const int score = land.food + land.ore + land.luxuries;
        if (score > bestScore) best = cell, bestScore = score;
    }
    return best;
}

} // namespace missiontest
