/*
 * Helpers that mission scripts call to steer a running game: they end it, post goal groups,
 * rescale supply markets, put raiders on the map and pay rewards. Nothing is stored here; each
 * helper works on what it is passed or on what the global getters return. A missing goal list or
 * human player only makes a helper do less, while a missing game or map trips an assertion.
 */
#include "missions/campaign.h"

#include <cassert>
#include <memory>

#include "core/random.h"
#include "economy/goods.h"
#include "economy/ledger_type.h"
#include "economy/market.h"
#include "economy/markup.h"
#include "economy/supply_point.h"
#include "missions/goal_list.h"
#include "missions/scenario.h"
#include "render/icon_type.h"
#include "world/game.h"
#include "world/game_type.h"
#include "world/player.h"
#include "world/unit.h"
#include "world/world_map.h"

namespace {

// The upgrade page's icon in the inline icon set.

void EndWithText(const std::string& text, MissionState result) {
    const Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    // Once the state has left MISSION_RUNNING, a later call neither adds a second text nor changes
    // the result.
    if (game->missionState != MISSION_RUNNING) return;
    // The group must be open before EndMission, because the profile's win handler appends the
    // award text to the goal list's current group. Without a goal list the mission still ends,
    // just without a text.
    if (GoalList* goals = GetGoalList()) {
        goals->AddGroup(text, -1, -1, -1, -1);
        goals->OpenLastGroup();
    }
    EndMission(result);
}

} // namespace

bool HasGoalOrGroup(int goal) {
    const GoalList* goals = GetGoalList();
    return goals && (goals->HasGoal(goal) || goals->FindGroupOfGoal(goal) != -1);
}

void WinMission(const std::string& successText) { EndWithText(successText, MISSION_WON); }

void LoseMission(const std::string& failureText) { EndWithText(failureText, MISSION_LOST); }

std::string PlanHint(const std::string& fixedText) {
    return fixedText + IconTag(ICON_UPGRADE_ARROW) + "<#><i0>";
}

GoalGroup* AddHint(const std::string& text, int goal, int delayDays, int buildingLine) {
    GoalList* goals = GetGoalList();
    // This test lets a script ask for the same hint every day and still show it once.
    if (!goals || HasGoalOrGroup(goal)) return nullptr;
    GoalGroup* group = goals->AddGroup(text, goal, -1, -1, -1);
    if (!group) return nullptr;
    if (delayDays > 0) group->countdown = delayDays;
    if (buildingLine >= 0) group->AddBuildingLine(buildingLine);
    return group;
}

void TuneSupplyMarkets(float spanFactor, int specialGood, float priceFactor, float upperSpanFactor,
                       float lowerSpanFactor) {
    CWorldMap* map = GetWorldMap();
    assert(map); // a game is played on its map
    for (SupplyPoint* point : map->supplyPoints) {
        if (!point || !point->market) continue;
        for (SupplyGood& good : point->market->goods) {
            // The factors multiply the present values, so a second call compounds with the first.
            // The special good gets both: spanFactor 2 and upperSpanFactor 1.5 make its surplus
            // span three times as wide.
            good.SurplusSpan *= spanFactor;
            good.ShortageSpan *= spanFactor;
        }
        if (!IsGoodIndex(specialGood)) continue;
        SupplyGood& special = point->market->goods[size_t(specialGood)];
        special.PriceFactor *= priceFactor;
        special.SurplusSpan *= upperSpanFactor;
        special.ShortageSpan *= lowerSpanFactor;
    }
}

Unit* SpawnRaider(std::span<const int> baseCells, const std::function<float()>& strength) {
    Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    if (baseCells.empty()) return nullptr;
    const int base = baseCells[size_t(GameRand()) % baseCells.size()];
    auto unit = std::make_unique<Unit>();
    // Each draw is 0 to 4, so a difference lies between -4 and 4, with small offsets likeliest; r4
    // = 4 and r2 = 1 give x = 3. Separate statements fix the order of the draws, which the
    // arguments of a single call would not.
    const int r1 = GameRand() % 5;
    const int r2 = GameRand() % 5;
    const int r3 = GameRand() % 5;
    const int r4 = GameRand() % 5;
    // The offset is the centre of the small cell (r4 - r2, r3 - r1), or nothing off the map.
    const WorldPos offset = CellId::Centre(CellId::FromXY(r4 - r2, r3 - r1));
    const WorldPos centre = CellId::Centre(base);
    unit->Init(BANDIT_OWNER, UNIT_RAIDER, WorldPos{centre.x + offset.x, centre.y + offset.y});
    // An empty strength function is allowed and gives strength 0. A strength of 7.9 gives size 7.
    const float s = strength ? strength() : 0.0f;
    unit->strength = s;
    unit->size = int(s);
    return game->units.push_back(std::move(unit));
}

int CaravanDestinationCell(const Unit& caravan) {
    if (!caravan.waypointCells.empty()) return caravan.waypointCells.back();
    const CWorldMap* map = GetWorldMap();
    assert(map); // a game is played on its map
    return map->CellAtWorld(caravan.destination);
}

void PayBonus(float amount, const std::string& label) {
    if (Player* human = GetPlayer(HUMAN_PLAYER))
        human->AddMoney(nullptr, amount, LedgerTotal, label);
}

bool LoadMissionLayout(const std::string& outlineFile) {
    if (Scenario* scenario = GetCurrentScenario()) scenario->SetupFaction(0);
    Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    return game->LoadMapLayout(outlineFile);
}
