// Mission 7: the silk secret. Silk is traded on the map but made only by the rival until the
// player holds a town working a silk site.
#include "core/text_format.h"
#include <cassert>

#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/town.h"
#include "missions/campaign.h"
#include "missions/goal_list.h"
#include "missions/levels_middle.h"
#include "missions/listeners.h"
#include "missions/tech_tree.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/player.h"

namespace {

// Takes the player from finding silk, through capturing a place that makes it, to selling enough
// of it to win. The first step is driven by an event in OnEvent, which also pays out the mission
// funds; the later ones are polled in UpdateDaily. Silk's entry in the goods table changes along
// the way: Begin restricts it, and holding a silk site frees it. The drug den and the defeat of
// the rivals are side goals that do not affect the victory.
enum : int {
    kScoutSilk = 0,
    kCaptureLodge = 1,
    kSellSilk = 2,
    kDrugDenGoal = 3,
    kNoRivals = 4,
};

// Silk's availability: traded at supply points only, then usable and traded.
constexpr uint8_t kSilkTradedOnly = 2;
constexpr uint8_t kSilkFree = 3;

// Writes into the goods table itself, so the change holds for everything that reads that table. A
// table too short to have a silk entry is left alone.
void SetSilkAvailability(uint8_t value) {
    auto& goods = GoodTypes();
    if (size_t(GoodSilk) < goods.size()) goods[size_t(GoodSilk)].Availability = value;
}

} // namespace

void SLevelMulberry::SetupObjectives() {
    AddUnlockPair(kDrugDenGoal, BT_DrugDen);
    AddListener(new LBuild(kDrugDenGoal, BT_DrugDen, "Build a Drug Den to sell Opium.", {}));
}

void SLevelMulberry::Begin() {
    LoadMissionLayout("Outlines/Mulberry.txt");
    TuneSupplyMarkets(3.0f, GoodSilk, 1.5f, 20.0f);
    if (GoalList* goals = GetGoalList())
        goals->AddGroup(
            "The people of this land protect the secret method of making "
            "<#ED7>Silk<#>.\n\nTheir monopoly of knowledge drives prices sky high for "
            "the rest of the world!\n\nWe must discover their secret, seek out the Silk "
            "industry in this region.",
            kScoutSilk);
    // Must be in force before the first daily update, since the step that lifts it runs there.
    SetSilkAvailability(kSilkTradedOnly);
}

std::string SLevelMulberry::ObjectiveText(int objective) const {
    switch (objective) {
        case kScoutSilk: return "Scout for Silk Industry";
        case kCaptureLodge: return "Capture a Silk Lodge";
        case kSellSilk: return "Produce $" + MoneyText(float(kSilkTarget)) + " of Silk";
        case kNoRivals: return "Defeat the Kashgar in this Region";
        default: return Scenario::ObjectiveText(objective);
    }
}

void SLevelMulberry::OnEvent(int event, int argument) {
    Scenario::OnEvent(event, argument);
    GoalList* goals = GetGoalList();
    // The closed test makes this a one-time step: a second silk discovery neither opens the group
    // nor pays the funds again.
    if (!goals || event != EVENT_RESOURCE_DISCOVERED || argument != GoodSilk ||
        goals->IsGoalClosed(kScoutSilk))
        return;
    goals->SetGoalState(kScoutSilk, true);
    goals->AddGroup(
        "Your scouts have discovered a <#ED7>Silk Lodge<#> that appears to be the base "
        "of operations of the Silk industry in the area.\n\nThere is only so much our "
        "scouts can observe from a distance. You must take over a settlement with a "
        "<#ED7>Silk Lodge<#> so we can investigate their methods in detail.\n\nWhile "
        "a military solution is possible, it may be safer to build up your finances "
        "and win the Town through Diplomacy.\n\nIn either case here is a hoard of $" +
            MoneyText(float(kMissionFunds)) + " to aid in your mission, do not fail us.",
        kCaptureLodge);
    // The money is booked to the human player under its own ledger text, and kMissionFunds also
    // feeds both messages, so the sum paid and the sum announced stay equal.
    if (Player* human = GetPlayer(HUMAN_PLAYER))
        human->AddMoney(nullptr, float(kMissionFunds), LedgerTotal, "Mission Funds");
    AddMessage("$" + MoneyText(float(kMissionFunds)) + " Mission Funds!");
}

void SLevelMulberry::UpdateDaily() {
    Scenario::UpdateDaily();
    GoalList* goals = GetGoalList();
    if (!goals) return;
    // Sales are cut to whole money units, and this one figure serves both the goal and the hint.
    const int silk = int(HumanIndustrySales(GoodSilk));
    if (Goal::SetProgress(silk, kSilkTarget, kSellSilk)) goals->SetGoalState(kSellSilk, true);
    // Opium is suggested once silk sales pass half the target, while the main goal is still under
    // way.
    if (silk > kSilkTarget / 2)
        AddHint(
            "The locals appear to enjoy using a new drug - Opium.\n\nYou should build some "
            "establishments to make profit from this recreation.",
            kDrugDenGoal);
    // The presence of kSellSilk marks that this step has been taken, so it runs once. Testing it
    // first also spares the walk through all towns on later days. Losing the site afterwards does
    // not take silk away again.
    if (!HasGoalOrGroup(kSellSilk) && OwnsSilkSite()) {
        goals->SetGoalState(kCaptureLodge, true);
        goals->AddGroup(
            "At last, we have access to this mysterious technology.\n\nWe have even "
            "found several of the Silk workers to interrogate.\n\nThey seem willing to "
            "exchange ideas in return for their lives.\n\nNow we can start our own "
            "Silk production for the first time!",
            kSellSilk);
        SetSilkAvailability(kSilkFree);
        TechTree* tree = GetTechTree();
        // The size is checked before the entry is read; -1 stands for no node when the table has
        // no silk.
        const int node = GoodTypes().size() > size_t(GoodSilk) ? GoodTypes()[GoodSilk].TechId : -1;
        // A missing tree or node ends in a null pointer and is skipped. The level is raised from 0
        // to 1 but never lowered, so a node already at 2 keeps its level.
        if (TechNode* n = tree ? tree->Node(node) : nullptr; n && n->Level < 1) n->Level = 1;
    }
    // Beating the rivals closes this goal but does not end the mission, because the victory test
    // below looks at silk sales alone.
    if (!goals->IsGoalClosed(kNoRivals) && LivingRivalCount() == 0)
        goals->SetGoalState(kNoRivals, true);
    if (goals->IsGoalClosed(kSellSilk))
        WinMission(
            "MISSION SUCCESS!\n\nAmazing discoveries Governor.\n\nThe ability to grow and "
            "weave Silk will make us rich indeed, and this new recreation - Opium - will "
            "keep the people well entertained.\n\n");
}

// A single building on a silk site in a human town is enough. The test goes by the good of the
// site, not by the building's type, and it stops at the first match.
bool SLevelMulberry::OwnsSilkSite() {
    const Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    for (const Town* t : game->towns) {
        // Skips rival towns, whose silk sites would otherwise count as captured.
        if (t->Owner != HUMAN_PLAYER) continue;
        for (const Building* b : t->Buildings)
            if (b->SiteGood == GoodSilk) return true;
    }
    return false;
}
