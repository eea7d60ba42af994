// Mission 13: gemstones in the far north, exported through a long staged caravan chain.
#include "economy/goods.h"
#include "missions/campaign.h"
#include "missions/goal_list.h"
#include "missions/levels_middle.h"
#include "missions/listeners.h"
#include "world/game.h"
#include "world/game_stats.h"

namespace {

// ShortageElasticity hands this value out for gemstones alone; other goods get no override.
constexpr float kGemElasticity = 4.0f;

// Finding the gems leads to exporting them, and the export total then decides both the bonus and
// the win. The discovery event in OnEvent is the link between the two stages.
enum : int {
    kFindGems = 0,
    kExportGems = 1,
    kBonus = 2,
};

} // namespace

void SLevelDiamonds::SetupObjectives() {
    SetBonusObjective(kBonus, 104 - 3 * CurrentMissionIndex());
    // The per-good export figures are addressed by adding the good to STAT_EXPORTED. UpdateDaily
    // reads the same entry, where the bonus asks for more than 800, half of this target.
    AddListener(new LTracker(kExportGems, STAT_EXPORTED + GoodGemstones, 1600, "Export ",
                             " Gemstones", {}));
}

void SLevelDiamonds::Begin() {
    TuneSupplyMarkets(3.0f, GoodGemstones, 5.0f, 20.0f);
    if (GoalList* goals = GetGoalList())
        goals->AddGroup(
            "The explorer's discovery has been marked on your map in the far North.\n\n"
            "The route from the nearest supply point to the site is long and desolate "
            "so you will need a staged trade route to reach it and supply your "
            "miners.\n\nThis is an extremely important project and you will be well "
            "funded!",
            kFindGems);
    // The marker is shown even without a goal list and stays until OnEvent takes it down on
    // discovery.
    MarkerOn(0);
}

// A false result leaves the reference untouched, so the caller must have its own value ready; it
// may use the reference as an override only on true.
bool SLevelDiamonds::ShortageElasticity(int good, float& elasticity) const {
    if (good != GoodGemstones) return false;
    elasticity = kGemElasticity;
    return true;
}

std::string SLevelDiamonds::ObjectiveText(int objective) const {
    if (objective == kFindGems) return "Scout the Mountains to the North";
    return Scenario::ObjectiveText(objective);
}

void SLevelDiamonds::OnEvent(int event, int argument) {
    Scenario::OnEvent(event, argument);
    GoalList* goals = GetGoalList();
    // The last test makes the discovery count once: a repeated event would otherwise offer the
    // export group again. Since the exit comes before MarkerOff, unrelated events leave the marker
    // alone.
    if (!goals || event != EVENT_RESOURCE_DISCOVERED || argument != GoodGemstones ||
        HasGoalOrGroup(kExportGems))
        return;
    goals->SetGoalState(kFindGems, true);
    goals->AddGroup(
        "Your scouts have discovered <#ED7>Gemstones<#> in the mountains.\n\nYou will "
        "need a strong supply chain to provide for the miners, as well as channelling "
        "the Gemstones to sell through the Supply Point.\n\nYou can build extra "
        "<#ED7>Markets<#> and <#ED7>Warehouses<#> to encourage trade along the route, "
        "and expand your caravans too.",
        kExportGems);
    MarkerOff(0);
}

void SLevelDiamonds::UpdateDaily() {
    Scenario::UpdateDaily();
    GoalList* goals = GetGoalList();
    if (!goals) return;
    // Three conditions must hold together, and the check for an existing goal keeps the bonus from
    // being added daily.
    if (!goals->HasGoal(kBonus) && PastBonusMidpoint(*this) &&
        int(GetGameStats().Get(STAT_EXPORTED + GoodGemstones)) > 800)
        goals->AddGoal(kBonus);
    if (goals->IsGoalClosed(kExportGems))
        WinMission(
            "MISSION SUCCESS!\n\nCongratulations governor, you built a good supply chain "
            "into the mountains and we have cornered the market in Gemstones!\n\n");
}
