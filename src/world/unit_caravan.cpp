// Caravans: camels carry 10 load each; the food and water the route needs take their share and
// the rest is cargo. At each end the caravan trades through the two markets, buys the camels it
// lacks and rests 15 days; computer caravans pick a new destination after every round trip.
// Also the settler party that walks to a newly founded town.

#include <cassert>
#include <algorithm>
#include <cmath>

#include "core/random.h"
#include "economy/building.h"
#include "economy/market.h"
#include "economy/markup.h"
#include "economy/supply_point.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "missions/tech_type.h"
#include "render/icon_type.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/player.h"
#include "world/unit.h"
#include "world/unit_map.h"
#include "world/world_map.h"
#include "world/game_type.h"

using namespace unitmap;

namespace {

// Camels counted whole, half a camel rounding up.
int RoundCamels(float camels) { return int(std::floor(camels + 0.5f)); }

// Food and water per camel scaled by the human's supply upgrades.
float SupplyPerCamel(const Unit& u, float food, float water) {
    // Other owners keep the unscaled amounts. With food 4, water 2 and factors 0.75 and 0.5, the
    // human's camel needs 3 + 1 = 4.
    if (u.owner == HUMAN_PLAYER) {
        food *= TechFactor(TN_CamelBreeding);
        water *= TechFactor(TN_WaterSkins);
    }
    return food + water;
}

} // namespace

// 2.5 camels count as 3 and carry 30; 0.4 of a camel carries nothing.
int Unit::Capacity() const { return RoundCamels(camels) * CAMEL_LOAD; }

// Food per camel follows the whole travel time, water only the longest dry stretch. Each leg is
// timed at the speed of its end point. A total of 960 with a longest stretch of 120 gives 20 food
// and 5 water. A route of fewer than two points needs neither, and a null output is skipped.
void Unit::SupplyNeeds(const std::vector<WorldPos>& route, float* food, float* water) const {
    float total = 0.0f, run = 0.0f, longest = 0.0f;
    for (size_t i = 1; i < route.size(); ++i) {
        const float t = Dist(route[i - 1], route[i]) / SpeedAt(route[i]);
        total += t;
        run += t;
        if (TerrainOf(CellOf(route[i])).flags & TERRAIN_FLAG_WATER_SOURCE) run = 0.0f;
        longest = std::max(longest, run);
    }
    if (food) *food = total / 480.0f * 10.0f;
    if (water) *water = longest / 240.0f * 10.0f;
}

// Uses the stored needs per camel, counts at least one camel and cuts the fraction off. Three
// camels at 4 each need 12, or 6 when the home building's factor is 2; without a building or a
// town at home the factor stays 1.
int Unit::SuppliesRequired() const {
    const float n = float(std::max(1, RoundCamels(camels)));
    float k = 1.0f;
    const Town* town = TownOnCell(CellOf(home));
    if (homeBuilding && town) k = homeBuilding->OutputFactor(*town);
    return int(SupplyPerCamel(*this, foodPerCamel, waterPerCamel) * n / k);
}

int Unit::FreeCapacity() const { return std::max(0, Capacity() - SuppliesRequired()); }

// Tries a route in a local vector instead of the caravan's own path, and works from that route's
// needs rather than the stored ones. Five camels carry 50; with supplies of 20 the share is 0.6,
// and supplies of 50 or more give 0.
float Unit::CargoShare(int fromCell, int toCell) {
    std::vector<WorldPos> route;
    BuildPath(route, {fromCell, toCell});
    float food = 0.0f, water = 0.0f;
    SupplyNeeds(route, &food, &water);
    const float n = float(std::max(1, RoundCamels(camels)));
    const int supplies = int(SupplyPerCamel(*this, food, water) * n);
    const int capacity = Capacity();
    return float(std::max(0, capacity - supplies)) / float(capacity > 0 ? capacity : 1);
}

// The outbound flag says which half of the round trip is under way. Each end trades only when the
// flag shows a fresh arrival and then flips it, so the steps spent resting there don't trade
// again.
void Unit::CaravanStep() {
    if (wait > 0) return;
    if (RoundCamels(camels) == 0) {
        position = home;
        SetState(UNIT_IDLE);
        return;
    }
    float share = 0.0f;
    Unit* enemy = nullptr;
    // The scan also resets daysSinceSeen when a unit of the human is near, which the exploration
    // test at the destination reads further down.
    ScanForPatrolTargets(&share, &enemy);

    const bool atHome = AtHome();
    const bool atDestination = Dist2(position, destination) < 0.5f;
    const CWorldMap* map = GetWorldMap();
    const int homeCell = CellOf(home);
    const int destCell = CellOf(destination);
    // The destination is unusable when it is home itself or has lost its market. At home a new one
    // is chosen at once; elsewhere the caravan turns back first.
    if (homeCell == destCell || !map || !map->MarketAt(destCell)) {
        if (atHome) {
            destination = ChooseTradeDestination();
            PlanRoute(home, destination);
            wait = 0;
            outbound = true;
        } else {
            // The path must be emptied, because the last branch picks UNIT_GOING towards goalPoint
            // only when there is none.
            path.clear();
            goalPoint = home;
            pathIndex = -1;
            SetState(UNIT_GOING);
        }
    }
    // Returning here skips buying and trading, even at a market, and clearing outbound turns the
    // caravan homeward.
    if (morale < 0.25f) {
        SetState(UNIT_FOLLOWING_PATH);
        outbound = false;
        return;
    }
    // Near a strong enemy it keeps moving without stopping to trade; outbound is untouched, so its
    // direction holds.
    if (enemy && share > 0.75f) {
        SetState(UNIT_FOLLOWING_PATH);
        return;
    }
    if (atHome) {
        // Camels are bought before the trade, so they already count in the cargo it moves.
        BuyCamels(home);
        if (!outbound) {
            // Just home: sell what it brought, then set out again.
            TradeAtDestination(destination, home);
            if (owner != HUMAN_PLAYER || atDestination) {
                destination = ChooseTradeDestination();
                PlanRoute(home, destination);
            } else if (waypointCells.size() >= 2) {
                BuildPath(path, waypointCells);
            } else {
                PlanRoute(home, destination);
            }
            // The new wait sends this step into UNIT_WAITING below. The caravan leaves in a later
            // step, once wait is 0 and morale is back to exactly 1.
            wait = 15;
            outbound = true;
        }
        if (wait == 0 && morale == 1.0f) {
            SetState(UNIT_FOLLOWING_PATH);
            goalPoint = destination;
        } else {
            SetState(UNIT_WAITING);
        }
    } else if (atDestination) {
        BuyCamels(destination);
        if (outbound) {
            // The trade must come before outbound is cleared, since it picks the report and load
            // fields by that flag.
            TradeAtDestination(home, destination);
            wait = 15;
            outbound = false;
            if (UnitSightingWindow() > daysSinceSeen) MarkCell(destCell, CELL_EXPLORED);
        }
        if (wait != 0) {
            SetState(UNIT_WAITING);
        } else {
            SetState(UNIT_FOLLOWING_PATH);
            goalPoint = home;
        }
    } else {
        // A route ordered while the caravan was out starts where it stood then. Back at that
        // start on the way home, the route is joined to home: otherwise the caravan would wait
        // there for ever, never to trade again.
        if (!outbound && pathIndex == 0 && !path.empty() && Dist2(position, path.front()) < 0.5f) {
            // The test of the first waypoint keeps home from being inserted twice. The insertion
            // stays in waypointCells, so later rebuilds start at home too.
            if (waypointCells.size() >= 2 && waypointCells.front() != homeCell) {
                waypointCells.insert(waypointCells.begin(), homeCell);
                BuildPath(path, waypointCells);
            } else {
                PlanRoute(home, destination);
            }
        }
        SetState(path.empty() ? UNIT_GOING : UNIT_FOLLOWING_PATH);
    }
}

// Scores a supply point 2 and a town its market size plus 1, adds up to 1 for nearness, then
// divides by the owner's caravans on the route plus one. A town of market size 3 a quarter
// diagonal away scores 4.75, but 2.375 once another caravan serves it, so a supply point half a
// diagonal away wins with 2.5.
WorldPos Unit::ChooseTradeDestination() {
    CWorldMap* map = GetWorldMap();
    const Game* game = GetGame();
    const int homeCell = CellOf(home);
    const WorldPos world = map ? map->WorldSize() : WorldPos{};
    const float diagonal = std::sqrt(world.x * world.x + world.y * world.y);
    int best = -1;
    float bestScore = 0.0f;
    if (map) {
        // A copy: the cargo test below runs route searches but never changes the location list.
        const std::vector<CLoc*> candidates = map->locations;
        for (const CLoc* loc : candidates) {
            if (!loc || loc->cell == homeCell) continue;
            if (loc->kind != LOC_TOWN && loc->kind != LOC_SUPPLY_POINT) continue;
            // Only the human's caravans are held to explored cells and to routes that leave room
            // for cargo. The cargo test comes last because it searches a route.
            if (owner == HUMAN_PLAYER &&
                (!CellHas(loc->cell, CELL_EXPLORED) || !(CargoShare(homeCell, loc->cell) > 0.0f)))
                continue;
            float score = loc->kind == LOC_SUPPLY_POINT
                              ? 2.0f
                              : static_cast<const Town*>(loc)->MarketSize() + 1.0f;
            const float d = Dist(home, map->CellCentre(loc->cell));
            score += 1.0f - (diagonal > 0.0f ? d / diagonal : 0.0f);
            int n = 0;
            if (game) {
                for (const Unit* u : game->units) {
                    if (u == this || u->kind != UNIT_CARAVAN || u->owner != owner) continue;
                    const int h = CellOf(u->home);
                    const int t = CellOf(u->destination);
                    // A caravan running the same pair of cells in the opposite direction counts as
                    // well.
                    if ((h == homeCell && t == loc->cell) || (h == loc->cell && t == homeCell)) ++n;
                }
            }
            score /= float(n + 1);
            if (score > bestScore) {
                bestScore = score;
                best = loc->cell;
            }
        }
    }
    // Home as the answer makes CaravanStep search again at a later step, after a delay of 30 to
    // 36.
    if (best < 0) {
        delay = GameRand() % 7 + 30;
        return home;
    }
    return map->CellCentre(best);
}

// Moves goods from the first point's market to the second's, filling whatever FreeCapacity allows
// now. If either market is missing or both are the same, nothing changes, and the previous report
// stays.
void Unit::TradeAtDestination(WorldPos from, WorldPos to) {
    const CWorldMap* map = GetWorldMap();
    assert(map); // a unit walks on the game's map
    const int fromCell = CellOf(from);
    const int toCell = CellOf(to);
    Market* source = map->MarketAt(fromCell);
    Market* market = map->MarketAt(toCell);
    if (!source || !market || source == market) return;

    const float cargo = float(FreeCapacity());
    std::string* report = outbound ? &reportAtDestination : &reportAtHome;
    float* load = outbound ? &loadAtDestination : &loadAtHome;
    Town* homeTown = owner == HUMAN_PLAYER ? TownOnCell(CellOf(home)) : nullptr;
    const float profit =
        market->CaravanTrade(*source, cargo, report, load, owner == HUMAN_PLAYER, homeTown);
    // Computer caravans move goods through the markets as well; only the human's profit reaches
    // the building and the scenario.
    if (owner != HUMAN_PLAYER) return;
    if (homeBuilding) {
        homeBuilding->Income += profit;
        homeBuilding->AddXP(homeTown, profit);
    }
    if (Scenario* s = GetCurrentScenario()) s->OnCaravanTrade(fromCell, toCell, profit);
}

void Unit::BuyCamels(WorldPos point) {
    if (!(float(camelsWanted) > camels)) return;
    const CWorldMap* map = GetWorldMap();
    Market* market = map ? map->MarketAt(CellOf(point)) : nullptr;
    Player* player = GetPlayer(owner);
    if (!market || !player) return;
    Town* homeTown = TownOnCell(CellOf(home));
    float need = float(camelsWanted) - camels;
    // Buying one camel at a time lets stock, price and cash be checked anew for each. From 3.5
    // camels with 6 wanted it buys two and stops at 5.5; the first pass also takes a fraction, so
    // the next visit can buy the last 0.5.
    do {
        const float q = std::min(need, 1.0f);
        if (!market->CanSupply(GOOD_CAMELS, q, false)) break;
        const float cost = market->Price(GOOD_CAMELS, q, false) * q;
        if (!(player->GetCash() > cost)) break;
        const float value = market->Withdraw(GOOD_CAMELS, q);
        player->AddMoney(homeTown, value, LedgerTertiary, "Caravan Buy Camels");
        camels += q;
        need -= q;
    } while (need >= 1.0f);
}

std::string Unit::CapacityText(bool shortForm, WorldPos routeEnd) const {
    const int capacity = Capacity();
    const int supplies = SuppliesRequired();
    const int free = FreeCapacity();
    std::string colour = "<#FFF>";
    // With a capacity of 50, supplies of 50 or more show red, 38 to 49 orange and up to 37 white.
    if (supplies >= capacity)
        colour = "<#F00>";
    else if (supplies > capacity * 3 / 4)
        colour = "<#F80>";
    // Below half a camel there is no capacity at all: nothing of it is free.
    const int percent = capacity > 0 ? free * 100 / capacity : 0;
    std::string out;
    if (shortForm) {
        out = "Cargo/Load: " + colour + std::to_string(percent) + "%<#>\n";
        out += "Cargo: " + colour + std::to_string(free) + "<#>\n";
    } else {
        out = "Total Capacity:\t\t" + std::to_string(capacity) + "\t\t";
        out += "Supplies Required:\t\t" + colour + std::to_string(supplies) + "<#>\n";
        out += "Cargo Capacity:\t\t" + colour + std::to_string(free) + "<#>\t\t";
        out += "Cargo/Load:\t\t" + colour + std::to_string(percent) + "%<#>\n";
    }
    const CWorldMap* map = GetWorldMap();
    if (!map || map->LacksKnownMarket(CellOf(routeEnd)))
        out += "<#F00>Can't trade on this route!\n- Must end on Settlement " + IconTag(ICON_CAMP) +
               IconTag(ICON_HOUSING) + IconTag(ICON_ADMINISTRATION) + "\n- or Supply Point " +
               IconTag(ICON_UPGRADE_ARROW) + ".<#>\n";
    // Equality is enough, as it leaves no room for cargo. This warning can appear together with
    // the one above.
    if (supplies >= capacity)
        out += "<#F00>Can't trade on this route!\n- Too many supplies required.<#>\n";
    return out;
}

// The party starts from the owner's nearest other town above site level, else from the nearest
// supply point, which the human must have explored, else from the new town itself. Squared
// distances are enough for comparing.
void CWorldMap::AddSettlerOnRoute(Town* town) {
    Game* game = GetGame();
    assert(game); // a unit lives in its game's list
    if (!town) return;
    const WorldPos target = CellCentre(town->cell);
    int source = -1;
    float best = 0.0f;
    for (const Town* t : game->towns) {
        if (t == town || t->Level <= TownLevelSite || t->Owner != town->Owner) continue;
        const float d = Dist2(CellCentre(t->cell), target);
        if (source < 0 || d < best) {
            source = t->cell;
            best = d;
        }
    }
    if (source < 0) {
        for (const SupplyPoint* p : supplyPoints) {
            if (town->Owner == HUMAN_PLAYER && !CellHas(p->cell, CELL_EXPLORED)) continue;
            const float d = Dist2(CellCentre(p->cell), target);
            if (source < 0 || d < best) {
                source = p->cell;
                best = d;
            }
        }
    }
    if (source < 0) source = town->cell;
    if (town->Owner == HUMAN_PLAYER) AddLocationMessage(town, "New Settler on Route!");

    Unit* u = game->units.push_back(std::make_unique<Unit>());
    u->Init(town->Owner, UNIT_SETTLER, CellCentre(source));
    u->homeBuilding = nullptr;
    // Home is the new town and destination the starting point, so the walk is a return trip:
    // SettlerStep sets the town up once the unit is at home.
    u->home = target;
    u->destination = CellCentre(source);
    u->goalPoint = u->home;
    u->outbound = false;
    u->PlanRoute(u->home, u->destination);
    // The path runs from home outwards and is walked backwards, so the index starts at its last
    // point: 11 for a path of 12. It must be set after PlanRoute, as it depends on the path's
    // size.
    u->pathIndex = int(u->path.size()) - 1;
}
