// Mission 2: settle freely, scout, care for health and security, grow a caravan and trade.

#include <cassert>

#include "core/text_format.h"
#include "economy/building_type.h"
#include "missions/campaign.h"
#include "missions/goal_list.h"
#include "missions/levels_early.h"
#include "missions/listeners.h"
#include "missions/mission_view.h"
#include "ui/item_ref.h"
#include "world/command_type.h"
#include "world/game.h"
#include "world/game_stats.h"

namespace {

// Kept in saved games as goal ids, so existing values must not change.
enum : int {
    kScout = 0,
    kSurgery = 1,
    kWatchhouse = 2,
    kCamels = 3,
    kTradeProfit = 4,
    kBonus = 5,
};

// The title in ObjectiveText spells out this 8 by hand, so the two must be changed together; the
// profit title takes its number from kProfitTarget.
constexpr int kResourcesToScout = 8;
constexpr int kProfitTarget = 125000;
// Half of kProfitTarget, written as a separate number: a new target does not move it.
constexpr float kBonusThreshold = 62500.0f;
constexpr float kDiscoveryBonus = 20000.0f;

const char* const kIntro =
    "Setup a trade network in this territory.\n\nYou are free to handle this mission as you "
    "wish, experiment with your new skills but keep an eye on your gold reserves as it is easy "
    "to over spend.\n\nYou will have more to trade if your towns produce their own resources, "
    "seek out resource sites.\n\nSpeed up scouting by building multiple ScoutHuts in your "
    "settlement - each supports one Scout unit.";

const char* const kTradeHint =
    "Once you have settled in, focus on your trade network.\n\nYou can build several TradePosts "
    "in each town. Each will automatically try to find a route to a new trade destination. "
    "Remember to build a new TradePost when your scouts discover new Supply Points round the "
    "map.\n\nYou can increase the capacity of a trade route by expanding the Caravan. Click on "
    "the TradePost (in town) or Caravan (on the map) to view its details - then click the '+' "
    "by <#ED7>Camels<#> to order the Caravan to buy more camels for the route.\n\n<i1>N.B. It is "
    "worth expanding a Caravan when it is operating close to full capacity already - the "
    "Caravan details has a capacity bar which fills up to show how much of the capacity was used "
    "on the last journey.\n  It is more efficient to expand an existing Caravan rather than "
    "creating multiple TradePosts with the same destination.<i0>";

// Stops with its markup tags still open. OnEvent passes it, like the surgery text below, through
// PlanHint before showing it.
const char* const kWatchhouseHint =
    "The Militias enabled by your Armory will go some way towards protecting your Town, but to "
    "stamp out crime and protect from invasion you will need a dedicated police force.\n\nThe "
    "Watchhouse trains and supports police within your town, significantly improving "
    "Security.\n\n<i1>Obtain the Watchhouse Plans from the <#ED7>Upgrade Page ";

const char* const kSurgeryHint =
    "Your workforce is being worn down by illness!\n\nYour Town's health depends not only on "
    "Food and Water supplies, but also on dedicated medical care.\n\nThe Surgery will help keep "
    "your workforce at peak efficiency, and also avoid the negative impact on Morale that "
    "sickness brings.\n\n<i1>Obtain the Surgery Plans from the <#ED7>Upgrade Page ";

const char* const kSuccess =
    "MISSION SUCCESS!\n\nYou have settled well in this territory governor. You are ready to get "
    "to work in the dangerous lands further into this wilderness.\n\n";

// Some building type of the category can be built in the current town.
bool CategoryHasBuildable(int category) {
    // Stops at the first match. A row may be null, so it is tested before its category is read.
    for (int type = 0; type < BuildingTableRows; ++type) {
        const BuildingType* row = GetBuildingType(type);
        if (row && row->Category == category && !IsBuildingLocked(type)) return true;
    }
    return false;
}

} // namespace

void SLevelBasic::SetupObjectives() {
    // The same goal and building pairs are used again for the listeners below; keep the two sets
    // in step.
    AddUnlockPair(kWatchhouse, BT_GuardPost);
    AddUnlockPair(kSurgery, BT_Surgery);
    SetBonusObjective(kBonus, 13);
    AddListener(
        new LBuild(kWatchhouse, BT_GuardPost, "Build a Watchhouse to improve Security.", ""));
    AddListener(new LBuild(kSurgery, BT_Surgery, "Build a Surgery to supply medical care.", ""));
}

void SLevelBasic::Begin() {
    TuneSupplyMarkets(3.0f);
    // Only scouting is asked for at first; the trade goals follow from the first discovery in
    // OnEvent.
    if (GoalList* goals = GetGoalList()) goals->AddGroup(kIntro, kScout);
}

void SLevelBasic::UpdateHudButtons() {
    const Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    // With no town on view the tabs are left as they are; otherwise each one is shown or hidden
    // anew, so a fresh unlock appears on the next call.
    if (!game->GetCurrentTown()) return;
    for (int category = 0; category < BuildingCategoryCount; ++category)
        ShowCategoryTab(category, CategoryHasBuildable(category));
}

std::string SLevelBasic::ObjectiveText(int objective) const {
    switch (objective) {
        case kScout: return "Scout 8 resource locations.";
        // Camels and profit are listed here although their goals arrive later; AddGoal asks for
        // the title when it creates the goal.
        case kCamels: return "Expand a Caravan by adding Camels.";
        case kTradeProfit: return "Earn $" + MoneyText(kProfitTarget) + " from your trade routes.";
        default: return Scenario::ObjectiveText(objective);
    }
}

void SLevelBasic::OnEvent(int event, int argument) {
    Scenario::OnEvent(event, argument);
    GoalList* goals = GetGoalList();
    if (!goals) return;
    switch (event) {
        case EVENT_RESOURCE_DISCOVERED:
            // Every discovery is paid, even after the scouting goal has closed.
            PayBonus(kDiscoveryBonus, "Objective Bonus");
            // This counter is the scouting progress: UpdateDaily reads STAT_MISSION back for
            // kScout.
            GetGameStats().Add(STAT_MISSION, 1.0f);
            // The group waits with countdown 60, and its goals do not exist until it opens.
            // Checking HasGoal alone would add a second copy at the next discovery in those days.
            if (!HasGoalOrGroup(kTradeProfit))
                if (GoalGroup* g = goals->AddGroup(kTradeHint, kCamels, kTradeProfit))
                    g->countdown = 60;
            break;
        case EVENT_BUILDING_FINISHED:
            // Each building leads to the next need: an armory to the watchhouse, a well to the
            // surgery.
            if (argument == BT_Armory)
                AddHint(PlanHint(kWatchhouseHint), kWatchhouse, 30, BT_GuardPost);
            else if (argument == BT_Well)
                AddHint(PlanHint(kSurgeryHint), kSurgery, 30, BT_Surgery);
            break;
        case EVENT_CAMELS_CHANGED:
            // The test is "not closed" instead of "open" because the player may buy camels before
            // the trade message opens. SetGoalState then adds the goal and closes it, and the
            // group's later AddGoal ignores the known id.
            if (argument >= 1 && !goals->IsGoalClosed(kCamels)) goals->SetGoalState(kCamels, true);
            break;
        default: break;
    }
}

void SLevelBasic::UpdateDaily() {
    Scenario::UpdateDaily();
    GoalList* goals = GetGoalList();
    if (!goals) return;
    const float profit = GetGameStats().Get(STAT_TRADE_PROFIT);
    if (goals->IsGoalOpen(kTradeProfit)) {
        // The profit is cut to whole dollars first, so 124,999.90 still falls short.
        if (Goal::SetProgress(int(profit), kProfitTarget, kTradeProfit))
            goals->SetGoalState(kTradeProfit, true);
        // Sits inside the profit goal's block, so the bonus is never offered before that goal is
        // in play. It needs more than 62,500, not exactly that.
        if (!goals->HasGoal(kBonus) && profit > kBonusThreshold) goals->AddGoal(kBonus);
    }
    // The progress text is refreshed only while the goal is open. Seven discoveries show (7/8),
    // and the eighth closes it on the next daily run.
    if (goals->IsGoalOpen(kScout) &&
        Goal::SetProgress(int(GetGameStats().Get(STAT_MISSION)), kResourcesToScout, kScout))
        goals->SetGoalState(kScout, true);
    // Scouting and profit decide the win; camels, surgery, watchhouse and bonus may still be open.
    if (goals->IsGoalClosed(kTradeProfit) && goals->IsGoalClosed(kScout)) WinMission(kSuccess);
}
