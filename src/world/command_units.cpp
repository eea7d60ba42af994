// The human player's orders to units and to the locations of the world map: guards, camels,
// attack marks, tribute, surveys, caravan routes, unit targets and read battle reports.

#include <algorithm>
#include <cassert>
#include <memory>

#include "economy/building_type.h"
#include "economy/markup.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "render/icon_type.h"
#include "world/battle.h"
#include "world/camp.h"
#include "world/caravan_list.h"
#include "world/game.h"
#include "world/player.h"
#include "world/player_commands.h"
#include "world/sector.h"
#include "world/unit.h"
#include "world/world_map.h"

namespace {

constexpr int kArmyKind = 6;

// Picks the unit whose guards change: the human's pending army, or else the selected unit. Null is
// a normal answer for the army, as Execute then raises one.
Unit* GuardedUnit(const Game& game, bool army) {
    if (!army) return game.GetSelectedUnit();
    const PlayerHuman* human = game.GetHuman();
    return human ? human->pendingUnit : nullptr;
}

Town* TownUnder(const Unit* unit) {
    const CWorldMap* map = GetWorldMap();
    assert(map); // the game is played on its map
    return unit ? map->TownAt(CellId::FromWorld(unit->position)) : nullptr;
}

// Gives null both for a cell index outside the map and for a cell with no location, so callers
// need only one test.
CLoc* LocationOnSelectedCell(const Game& game) {
    const CWorldMap* map = GetWorldMap();
    assert(map);
    if (game.selectedCell < 0 || game.selectedCell >= map->CellCount()) return nullptr;
    return map->Cell(game.selectedCell).location;
}

} // namespace

std::optional<Refusal> AssignGuardsCommand::Check(const Game& game) const {
    if (m_army) {
        // With no pending army a new one is raised at the current town.
        if (!game.GetHuman()) return Refusal{};
        if (!GuardedUnit(game, true) && !PlayersCurrentTown(game)) return Refusal{};
        return std::nullopt;
    }
    const Unit* unit = GuardedUnit(game, false);
    if (!unit || !TownUnder(unit)) return Refusal{};
    return std::nullopt;
}

void AssignGuardsCommand::Execute(Game& game, Announcements& /*out*/) {
    Unit* unit = GuardedUnit(game, m_army);
    // Reached only for an army, because Check refuses a missing selected unit. The same Check
    // ensured a current town, so town is not null here.
    if (!unit) {
        const Town* town = PlayersCurrentTown(game);
        unit = game.units.push_back(std::make_unique<Unit>());
        // The new army starts at the town's centre, which lets TownUnder below find that town and
        // draw guards from it.
        unit->Init(HUMAN_PLAYER, kArmyKind, CellId::Centre(town->cell));
        // Remembered as pending, so that the next army order changes this unit instead of raising
        // another.
        game.GetHuman()->pendingUnit = unit;
    }
    Town* town = TownUnder(unit);
    // Check does not test where an existing pending army stands, so one away from any town is
    // stopped here unchanged.
    if (!town) return;
    int n = m_n;
    // Only soldiers not already lent can join: with 30 workers and 25 lent, asking for 10 gives 5.
    // The outer max keeps n at 0 when more are lent than now work.
    if (n > 0) n = std::max(0, std::min(n, town->SoldierWorkers - town->GuardsLent));
    // No more can leave than the unit has: a size of 8 and an order of -10 give -8, so the size
    // ends at 0.
    if (n < 0) n = std::max(n, -unit->size);
    // The same clamped n goes to the unit and to the town's lent count, which keeps the two in
    // step.
    unit->size += n;
    town->GuardsLent += n;
    // Strength may not exceed size, so removing guards can lower it; adding guards does not raise
    // it.
    unit->strength = std::min(unit->strength, static_cast<float>(unit->size));
}

Unit* BuyCamelsCommand::Target(const Game& game) const {
    return m_list ? NthCaravan(game.selectedCaravan) : game.GetSelectedUnit();
}

std::optional<Refusal> BuyCamelsCommand::Check(const Game& game) const {
    if (!Target(game) || !game.GetPlayerChecked(HUMAN_PLAYER)) return Refusal{};
    return std::nullopt;
}

void BuyCamelsCommand::Execute(Game& game, Announcements& /*out*/) {
    Unit* unit = Target(game);
    const BuildingType* post = GetBuildingType(BT_TradePost);
    // A camel costs a tenth of a trade post's price, so changing that building's cost changes this
    // one too. Without the row, camels are free.
    const float perCamel = (post ? post->Cost : 0.0f) / 10.0f;
    int n = m_n;
    // A reduction stops at ten camels: with 15 wanted, an order of -10 becomes -5, and only those
    // five are paid back.
    if (n < 0) n = std::max(n, 10 - unit->camelsWanted);
    // The sign of n decides the direction: buying books a negative amount, giving camels up a
    // positive one.
    game.GetPlayerChecked(HUMAN_PLAYER)
        ->AddMoney(nullptr, -static_cast<float>(n) * perCamel, LedgerTotal, "Camels");
    unit->camelsWanted = std::max(unit->camelsWanted + n, 10);
    RaiseScenarioEvent(EVENT_CAMELS_CHANGED, n);
}

std::optional<Refusal> AttackTargetCommand::Check(const Game& game) const {
    const CLoc* loc = LocationOnSelectedCell(game);
    if (!loc || m_value < 0 || m_value > 2) return Refusal{};
    // The location's kind must fit the order, so a town order does nothing on a camp's cell and
    // the reverse.
    if (loc->kind != (m_camp ? LOC_CAMP : LOC_TOWN)) return Refusal{};
    return std::nullopt;
}

void AttackTargetCommand::Execute(Game& game, Announcements& /*out*/) {
    // Indexed by the order's value, which Check has limited to 0 to 2; a new mark needs both the
    // table and that range extended.
    static const uint8_t marks[3] = {TARGET_ATTACK, TARGET_NONE, TARGET_RAID};
    LocationOnSelectedCell(game)->targetMarks[HUMAN_PLAYER] = marks[m_value];
}

std::optional<Refusal> CampTributeCommand::Check(const Game& game) const {
    const CLoc* loc = LocationOnSelectedCell(game);
    // This test is what makes the static_cast to Camp in Execute valid.
    if (!loc || loc->kind != LOC_CAMP) return Refusal{};
    return std::nullopt;
}

void CampTributeCommand::Execute(Game& game, Announcements& /*out*/) {
    auto* camp = static_cast<Camp*>(LocationOnSelectedCell(game));
    // Value 0 starts the tribute and any other value stops it.
    camp->payingTribute = m_value == 0;
    // Settled at once instead of at the month's end. PayTribute clears the paid flag first, so
    // stopping also ends the protection already bought for this month.
    camp->PayTribute();
}

std::optional<Refusal> MarkSectorCommand::Check(const Game& game) const {
    if (!SectorAt(game.selectedCell)) return Refusal{};
    return std::nullopt;
}

void MarkSectorCommand::Execute(Game& game, Announcements& /*out*/) {
    SectorAt(game.selectedCell)->surveyMarks += 1;
}

// --- routes and targets

std::optional<Refusal> AddWaypointCommand::Check(const Game& game) const {
    const Unit* unit = game.GetSelectedUnit();
    const CWorldMap* map = GetWorldMap();
    assert(map);
    // The range tests must stay ahead of the terrain test, which looks the cell up in the map.
    if (!unit || m_cell < 0 || m_cell >= map->CellCount() || map->Cell(m_cell).terrain < 2)
        return Refusal{}; // no caravan, or off the land
    if (unit->FreeCapacity() <= 0)
        return Refusal{"Caravan Route Impossible - Too Far! (Right Click  " +
                       IconTag(ICON_RIGHT_CLICK) + " to Cancel Route)"};
    return std::nullopt;
}

void AddWaypointCommand::Execute(Game& game, Announcements& out) {
    Unit* unit = game.selectedUnit;
    // Added before the market test, so that the closing market is itself the last stop of the
    // route sent below.
    unit->waypointCells.push_back(m_cell);
    const WorldPos centre = CellId::Centre(m_cell);
    // A cell without a known market is only a stop on the way: the order mode stays on and more
    // waypoints can follow. A known market completes the route.
    if (!GetWorldMap()->KnownMarketAt(m_cell)) {
        out.FloatOnMap(centre, "Waypoint Added", 0xFF00FF00u);
        return;
    }
    game.SendCaravanOnRoute(unit->waypointCells);
    game.orderMode = ORDER_NONE;
    out.Message("Changed Caravan Route");
    RaiseScenarioEvent(EVENT_CARAVAN_ROUTE_CHANGED, m_cell);
    out.FloatOnMap(centre, "Route Complete!", 0xFF00FF00u);
}

std::optional<Refusal> UnitTargetCommand::Check(const Game& game) const {
    const Unit* unit = game.GetSelectedUnit();
    if (!unit || unit->owner != HUMAN_PLAYER) return Refusal{};
    return std::nullopt;
}

void UnitTargetCommand::Execute(Game& game, Announcements& out) {
    Unit* unit = game.selectedUnit;
    unit->targetPoint = m_point;
    unit->goalPoint = m_point;
    out.FloatOnMap(m_point, "Orders Sent!", 0xFF00FF00u);
}

std::optional<Refusal> DismissBattleReportCommand::Check(const Game& game) const {
    // Only the battle at the front counts: while it is unfinished, the order is refused even if
    // later ones are complete.
    const auto& battles = game.battles[0];
    if (battles.empty() || !battles.front()->IsComplete()) return Refusal{};
    return std::nullopt;
}

void DismissBattleReportCommand::Execute(Game& game, Announcements& /*out*/) {
    game.battles[0].remove(game.battles[0].front());
}
