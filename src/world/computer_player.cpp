// The computer factions' decisions: the daily growth of their wealth, the monthly expansion, war
// and peace, target marks for their patrols, and the building order of their towns' planner.

#include <cassert>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/random.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/hazard.h"
#include "economy/market_town.h"
#include "economy/population.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/player.h"
#include "world/sector.h"
#include "world/unit.h"
#include "world/world_map.h"

namespace {

constexpr int kWealthCap = 60000;         // daily growth stops at or above this
constexpr int kWarWealth = 40000;         // a hostile faction above this may go to war again
constexpr int kFoundingWaitPerTown = 90;  // days between foundings, per town owned
constexpr int kMostTowns = 12;            // most towns a faction founds
constexpr float kPlannerDays = 7200.0f;   // DaysAtLevel that gives a town its full budget
constexpr float kPlannerScaleCap = 1.25f; // ... and the most it counts
constexpr float kPlannerBudget = 354940.0f;
constexpr float kRichTownWealth = 250000.0f;
constexpr float kFullPatrolLoot = 50000.0f; // human loot at which caravans get full guards
constexpr float kUnlimitedBudget = 1e9f;

float IncomeFactor(int faction) {
    const Scenario* scenario = GetCurrentScenario();
    return scenario ? scenario->AIIncomeFactor(faction) : 1.0f;
}

float CellDistance(int a, int b) {
    const CWorldMap* map = GetWorldMap();
    assert(map); // a player plays on the game's map
    const WorldPos p = map->CellCentre(a);
    const WorldPos q = map->CellCentre(b);
    return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
}

// A hazard counts as short at level 2 or worse (0 is the worst, 5 none).
bool Short(const Town& town, int hazard) {
    const Hazard* h = town.GetHazard(hazard);
    return h && h->Level() <= 2;
}

float Housing(const Town& town, int popClass) {
    const Population* p = town.GetPopulation(popClass);
    return p ? p->housing : 0.0f;
}

} // namespace

void PlayerAI::UpdateDaily() {
    Player::UpdateDaily();
    daysSinceFounding += 1;
    if (wealth < kWealthCap) wealth = int(float(wealth) + 10.0f * IncomeFactor(index));
}

void PlayerAI::OnAttacked(int attacker) {
    if (Scenario* scenario = GetCurrentScenario())
        if (scenario->OnFactionAttacked(index, attacker)) return;
    if (attacker < 0 || attacker >= int(relations.size())) return;
    const int old = relations[size_t(attacker)];
    relations[size_t(attacker)] = RELATION_WAR;
    if (attacker == HUMAN_PLAYER && old != RELATION_WAR && old != RELATION_HOSTILE) {
        AddMessage(ScenarioFactionName(index) + " Declares War on " +
                   ScenarioFactionName(HUMAN_PLAYER) + "!");
        if (Game* game = GetGame())
            game->diplomacy.ShowWarDialog(index, "Your attack on us will be avenged!");
    }
}

bool PlayerAI::PayFromWealth(Town* town, float cost, const std::string& label) {
    if (!(cost <= float(wealth))) return false;
    wealth = int(float(wealth) - cost);
    AddMoney(town, -cost, LedgerGovernment, label);
    return true;
}

void PlayerAI::UpdateMonthly() {
    Game* game = GetGame();
    CWorldMap* map = GetWorldMap();
    assert(game); // a computer player is one of its game's
    if (index < 0 || index > 7) return;
    const Scenario* scenario = GetCurrentScenario();

    if (!scenario || scenario->AllowAIExpansion()) {
        const int humanSites = game->CountResourceSites(HUMAN_PLAYER);
        const int ownSites = game->CountResourceSites(index);
        const int humanTowns = game->CountLiveTowns(HUMAN_PLAYER);
        const int own = game->CountTowns(index);
        if (relations[HUMAN_PLAYER] == RELATION_WAR) {
            if (own == 0) {
                // At war with the human and nothing left to fight from: beaten.
                defeated = true;
                RaiseScenarioEvent(EVENT_FACTION_DEFEATED, index);
                return;
            }
        } else if (daysSinceFounding > kFoundingWaitPerTown * own && own < kMostTowns &&
                   (own < humanTowns || ownSites < humanSites) &&
                   (own == 0 || GameRand() % 12 == 0)) {
            const int site = ChooseExpansionSite();
            if (site != -1 && map) {
                map->FoundTown(site, index, false);
                daysSinceFounding = 0;
            }
        }
    }

    for (Town* t : game->towns) t->targetMarks[size_t(index)] = TARGET_NONE;

    for (int j = 0; j < 8; ++j) {
        if (j == index) continue;
        uint8_t& stance = relations[size_t(j)];
        if (stance == RELATION_WAR) {
            if (wealth > 0) {
                if (Town* target = FindTargetTown(j))
                    target->targetMarks[size_t(index)] =
                        GameRand() % 3 != 0 ? TARGET_RAID : TARGET_ATTACK;
            } else {
                stance = RELATION_HOSTILE;
            }
        }
        const bool allowed = !scenario || scenario->AllowWarDeclaration(index, j);
        if (allowed && stance == RELATION_HOSTILE && wealth > kWarWealth) stance = RELATION_WAR;
    }

    // A copy: the planner never removes a town, but it must not walk a list that could change.
    const std::vector<Town*> towns = game->towns.pointers();
    for (Town* t : towns)
        if (t->Owner == index) PlanTown(t);
}

int PlayerAI::ChooseExpansionSite() const {
    const CWorldMap* map = GetWorldMap();
    const Game* game = GetGame();
    assert(map && game); // a computer player is one of its game's
    const int n = map->CellCount();
    if (n <= 0) return -1;
    const int start = GameRand() % n;
    float best = 1e9f;
    int result = -1;
    for (int k = 0; k < n; ++k) {
        const int cell = (start + k) % n;
        const MapCell& c = map->Cell(cell);
        if (c.terrain <= TERRAIN_OFF_MAP_2 || SectorIndexAt(cell) >= 0 || c.location ||
            (c.flags & CELL_NEAR_SETTLED) || !IsGoodIndex(c.resource))
            continue;
        float nearest = 1e9f;
        bool any = false;
        for (const Town* t : game->towns) {
            if (t->Owner != index) continue;
            any = true;
            nearest = std::min(nearest, CellDistance(cell, t->cell));
        }
        if (!any) return cell;
        if (nearest < best) {
            best = nearest;
            result = cell;
        }
    }
    return result;
}

Town* PlayerAI::FindTargetTown(int enemy) const {
    const Game* game = GetGame();
    assert(game); // a computer player is one of its game's
    const Town* base = nullptr;
    for (const Town* t : game->towns) {
        if (t->Owner == index) {
            base = t;
            break;
        }
    }
    if (!base) return nullptr;
    Town* target = nullptr;
    float best = 1e9f;
    for (Town* t : game->towns) {
        if (t->Owner != enemy || t->Level <= TownLevelSite) continue;
        const float score = CellDistance(base->cell, t->cell) + float(t->Defence());
        if (score < best) {
            best = score;
            target = t;
        }
    }
    return target;
}

void PlayerAI::TryBuild(Town* town, int buildKey, float budget) {
    const int type = BuildKeyType(buildKey);
    const BuildingType* row = GetBuildingType(type);
    if (!town || !row) return;
    if (row->Rank > town->Level) return;
    if (!(budget > town->Wealth)) return;
    // The type's own tech level: a type the tree has not opened is built only now and then.
    if (BuildingTypeTechLevel(type) == 0 && GameRand() % 100 != 0) return;
    town->PlaceBuildingAuto(buildKey);
    town->Wealth += row->Cost;
}

namespace {

// One planning pass over a computer town: its share s of the planner's scale, the budget that
// share gives, the faction's income factor, and the faction that builds.
struct TownPlan {
    PlayerAI& faction;
    Town& town;
    float s, budget, incomeFactor;

    float Count(int type) const { return float(town.CountBuildingsOfType(type)); }
    void Build(int buildKey) const { faction.TryBuild(&town, buildKey, budget); }
    // A chain of candidates: each needs its own 1-in-5 draw and its count test; the first that
    // passes both is built.
    void Chain(std::initializer_list<std::pair<int, float>> candidates) const {
        for (const auto& [type, limit] : candidates) {
            if (GameRand() % 5 != 0) continue;
            if (Count(type) < limit) {
                Build(type);
                return;
            }
        }
    }
    float Price(int good, bool buying) const { return town.Market->Price(good, 1.0f, buying); }
};

// 1. The trade posts' caravans: guards grow with the town and with what the human's patrols have
//    looted from caravans so far; camels grow with the town.
void ManageCaravans(const Town& town, float population) {
    const float P = std::clamp(float(HumanPatrolLoot()) / kFullPatrolLoot, 0.0f, 1.0f);
    for (const Building* b : town.Buildings) {
        if (b->Type != BT_TradePost || !b->LinkedUnit) continue;
        Unit* u = b->LinkedUnit;
        u->size = int(float(int(population / 40.0f)) * P);
        u->camelsWanted = std::max(u->camelsWanted, int(population / 10.0f) + 10);
    }
}

// 2-3. Housing for the workers.
void PlanHousing(const TownPlan& plan) {
    const Town& town = plan.town;
    const float slaves = Housing(town, PopSlaves);
    const float citizens = Housing(town, PopCitizens);
    if (slaves + citizens + 100.0f < town.TotalJobs) plan.Build(BT_Apartment);
    if (citizens < town.TotalJobs || citizens == 0.0f) {
        if (GameRand() % 3 == 0 && slaves < 10.0f * citizens)
            plan.Build(BT_SlaveQuarters);
        else
            plan.faction.TryBuild(&plan.town, BT_House, kUnlimitedBudget);
    }
}

// 5-10. Repairs, water, a palace for a rich town, trade posts, inns and barracks, then security
// and medicine when they run short.
void PlanServices(const TownPlan& plan) {
    const Town& town = plan.town;
    const float s = plan.s, F = plan.incomeFactor;
    if (const Hazard* repairs = town.GetHazard(HZ_Repairs); repairs && repairs->Level() < 2)
        plan.Build(BT_BuildingYard);
    if (Short(town, HZ_Water)) plan.Build(BT_Well);
    if (town.Wealth > kRichTownWealth && plan.Count(BT_Palace) == 0.0f && s > 0.75f)
        plan.Build(BT_Palace);
    if (plan.Count(BT_TradePost) < 3.0f * s + 1.0f) plan.Build(BT_TradePost);
    if (plan.Count(BT_Inn) < 3.0f * s) plan.Build(BT_Inn);
    if (plan.Count(BT_Baracks) < 8.0f * s * F + 1.0f) plan.Build(BT_Baracks);
    if (Short(town, HZ_Security))
        plan.Chain({{BT_GuardPost, 6.0f * s * F},
                    {BT_ScoutHut, 3.0f * s * F},
                    {BT_Armory, (2.0f * s + 1.0f) * F}});
    if (Short(town, HZ_Medical))
        plan.Chain({{BT_Surgery, 2.0f * s + 0.75f}, {BT_Hospital, 1.5f * s}});
}

// 11. Unused resource sites first, then a second building on each. True when one was built.
bool PlanResources(const TownPlan& plan) {
    for (int round = 1; round <= 2; ++round) {
        for (int g = 0; g < GoodCount; ++g) {
            if (ResourceBuildingForGood(g) < 0) continue;
            if (plan.town.SitesInUse[size_t(g)] < round * plan.town.ResourceSites[size_t(g)]) {
                plan.Build(BuildKeyResource + g);
                return true;
            }
        }
    }
    return false;
}

// 12. One line of industry or trade by the prices of the town's market.
void PlanIndustry(const TownPlan& plan) {
    const float s = plan.s;
    switch (GameRand() % 6) {
        case 0:
            if (plan.Price(GoodGoods, false) > 1.75f * plan.Price(GoodMinerals, true))
                plan.Build(BT_Factory);
            for (int g : {GoodGoods, GoodTools, GoodWeapons})
                if (plan.Price(g, false) > 1.25f * plan.Price(GoodMinerals, true))
                    plan.Build(BuildKeyIndustry + g);
            break;
        case 1:
            if (plan.Count(BT_Market) < 2.0f * s) plan.Build(BT_Market);
            break;
        case 2:
            if (plan.Count(BT_Warehouse) < 4.0f * s + 1.0f) plan.Build(BT_Warehouse);
            break;
        case 3:
            if (plan.Count(BT_CamelYard) < 4.0f * s &&
                plan.Price(GoodFood, true) < plan.Price(GoodCamels, false))
                plan.Build(BT_CamelYard);
            break;
        case 4:
            if (plan.Count(BT_Stables) < 3.0f * s &&
                plan.Price(GoodFood, true) < plan.Price(GoodHorses, false))
                plan.Build(BT_Stables);
            break;
        default: break;
    }
}

// 13-14. Recreation and worship when they run short.
void PlanRecreationAndWorship(const TownPlan& plan) {
    const float s = plan.s;
    if (Short(plan.town, HZ_Recreation))
        plan.Chain({{BT_TeaHouse, 2.0f * s + 1.0f},
                    {BT_Saloon, 2.0f * s + 1.0f},
                    {BT_Casino, 2.0f * s},
                    {BT_DrugDen, 2.0f * s + 1.0f},
                    {BT_Theatre, 1.5f * s}});
    if (Short(plan.town, HZ_Spiritual))
        plan.Chain({{BT_Chapel, 2.0f * s + 1.0f},
                    {BT_Church, 2.0f * s},
                    {BT_Cathedral, 1.1f * s},
                    {BT_Shrine, 3.0f * s + 2.0f},
                    {BT_Monastery, 1.5f * s}});
}

} // namespace

void PlayerAI::PlanTown(Town* town) {
    const Game* game = GetGame();
    assert(game); // a computer player is one of its game's
    if (!town) return;
    int rank = 0;
    for (const Town* t : game->towns) {
        if (t == town) break;
        if (t->Owner == index) ++rank;
    }
    const float s =
        std::min(float(town->DaysAtLevel) / kPlannerDays, kPlannerScaleCap) / float(rank + 1);
    const TownPlan plan{*this, *town, s, s * kPlannerBudget, IncomeFactor(index)};
    float population = 0.0f;
    for (int c = 0; c < PopClassCount; ++c) population += town->ClassCount(c);

    ManageCaravans(*town, population);
    PlanHousing(plan);
    // 4. Too many vacancies: nothing more until they are filled.
    if (town->TotalJobs > float(town->TotalWorkers + 20)) return;
    PlanServices(plan);
    if (PlanResources(plan)) return;
    PlanIndustry(plan);
    PlanRecreationAndWorship(plan);
}
