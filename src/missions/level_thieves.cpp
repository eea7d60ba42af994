// Mission 10: banditry on the rival's trade route -- loot its caravans and raid its towns, or, once
// offered, wipe it out in open war. The rival's reactions are the mission's to shape.
#include <cassert>
#include <algorithm>

#include "economy/building_type.h"
#include "economy/markup.h"
#include "missions/campaign.h"
#include "missions/goal_list.h"
#include "missions/levels_middle.h"
#include "missions/listeners.h"
#include "render/icon_type.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/player.h"

namespace {

// Offers two roads to victory, banditry or the destruction of the rival, and steers the rival's
// mood between them. Founding a town opens the loot and raid goals, whose amounts are tracked by
// listeners. The war goal, kDefeatRival, is the hinge: until it is listed, the rival may not
// declare war on the human. OfferWar lists it, called either by an attack after a banditry goal is
// met or by UpdateDaily once enough years have passed. CheckVictory then reads the closed goals.
constexpr int kRival = 2;
constexpr int kRivalStartWealth = 10000;
constexpr int kYearsBeforeWarOffer = 10;

enum : int {
    kFoundTown = 0,
    kLoot = 1,
    kRaid = 2,
    kDefeatRival = 3,
    kBonus = 4,
};

// One of the two goals is enough here. That opens the way to war and the bonus, whereas
// CheckVictory asks for both.
bool BanditrySuccess() {
    const GoalList* goals = GetGoalList();
    return goals && (goals->IsGoalClosed(kLoot) || goals->IsGoalClosed(kRaid));
}

} // namespace

void SLevelThieves::SetupObjectives() {
    AddListener(new LTracker(kLoot, HumanPatrolLoot, 50000, "Loot $", " from Caravans", {}));
    AddListener(new LTracker(kRaid, HumanRaidingIncome, 60000, "Raid $", " from Enemy Towns", {}));
    SetBonusObjective(kBonus, 10);
}

void SLevelThieves::Begin() {
    LoadMissionLayout("Outlines/Thieves.txt");
    // The starting wealth is set only if the rival exists and is computer-run; otherwise the cast
    // gives null.
    if (auto* rival = dynamic_cast<PlayerAI*>(GetPlayer(kRival))) rival->wealth = kRivalStartWealth;
    if (GoalList* goals = GetGoalList())
        goals->AddGroup(
            "You should setup a base of operations and then get to work bleeding the "
            "gold from the Bharat trade route.\n\nA town near the centre of the map "
            "would be able to strike at the whole route.",
            kFoundTown);
}

// The factor climbs in a straight line from a quarter to full as the human's raiding income grows:
// 0 gives 0.25, 50,000 gives 0.5 + 0.5 * 0.25 = 0.625, and 100,000 or more gives 1. The faction is
// ignored, so each one asked about gets the same figure.
float SLevelThieves::AIIncomeFactor(int /*faction*/) const {
    const float x = std::clamp(float(HumanRaidingIncome()) / 100000.0f, 0.0f, 1.0f);
    return x + (1.0f - x) * 0.25f;
}

// Blocks a single case, the rival against the human before the war goal is listed. War in the
// other direction, or between other factions, is allowed.
bool SLevelThieves::AllowWarDeclaration(int faction, int target) const {
    return !(faction == kRival && target == HUMAN_PLAYER && !HasGoalOrGroup(kDefeatRival));
}

// Returns true when the attack was the human's on the rival, even if nothing changed, and false
// for any other pair. The stance moves at most one step per attack: to war after successful
// banditry, or else to hostile.
bool SLevelThieves::OnFactionAttacked(int faction, int attacker) {
    if (faction != kRival || attacker != HUMAN_PLAYER) return false;
    Player* rival = GetPlayer(kRival);
    Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    if (!rival) return true;
    // A reference, so the assignments below change the rival's own relation table. The copy in the
    // next line keeps the stance from before the attack.
    uint8_t& stance = rival->relations[HUMAN_PLAYER];
    const uint8_t before = stance;
    const std::string them = FactionName(kRival);
    const std::string us = FactionName(HUMAN_PLAYER);
    // War once banditry has paid off and the war is not yet on the table; otherwise a rival at
    // peace turns hostile. Never both: one attack gives one answer.
    if (BanditrySuccess() && !HasGoalOrGroup(kDefeatRival)) {
        stance = RELATION_WAR;
        // Lists the war goal, so the next attack no longer enters this branch and the declaration
        // is made once.
        OfferWar();
        AddMessage(them + " declares War on " + us + "!");
        game->diplomacy.ShowWarDialog(kRival, "Your attack on us will be avenged!");
    } else if (before != RELATION_HOSTILE && before != RELATION_WAR) {
        // A rival already hostile or at war does not get here, so repeated attacks bring no
        // further message or dialog.
        stance = RELATION_HOSTILE;
        AddMessage(them + " becomes Hostile to " + us + "!");
        game->diplomacy.ShowHostileDialog(kRival,
                                          "Beware, your trespass on our lands will be punished!");
    }
    return true;
}

// Neither caller may come here once the war goal is listed; both test HasGoalOrGroup first, and
// nothing in here repeats that test.
void SLevelThieves::OfferWar() {
    if (GoalList* goals = GetGoalList())
        goals->AddGroup(
            "Good work governor, you might be strong enough to wipe out the Bharat "
            "trade route entirely.\n\nI'll leave it up to you - reach your banditry "
            "targets, or destroy the Bharat in open war.",
            kDefeatRival);
}

std::string SLevelThieves::ObjectiveText(int objective) const {
    if (objective == kFoundTown) return "Found a Town.";
    if (objective == kDefeatRival) return "Defeat all Bharat Towns";
    return Scenario::ObjectiveText(objective);
}

void SLevelThieves::OnEvent(int event, int argument) {
    Scenario::OnEvent(event, argument);
    GoalList* goals = GetGoalList();
    // Besides the right event and building, the founding goal must still be open, so a second town
    // hall does not open the loot and raid groups again.
    if (!goals || event != EVENT_BUILDING_FINISHED || argument != BT_TownHall ||
        !goals->IsGoalOpen(kFoundTown))
        return;
    goals->SetGoalState(kFoundTown, true);
    goals->AddGroup(
        "Time to start draining these caravan routes!\n\nWhen you are ready, click on "
        "a Bharat unit or town and initiate Diplomacy. Then choose to turn Hostile. "
        "Once Hostile your patrols will attack and loot enemy caravans.",
        kLoot);
    // The group returned is needed to set its countdown, and it may be null. The loot group above
    // gets no countdown.
    if (GoalGroup* raid = goals->AddGroup(
            "You should also Raid their towns directly. Click on an enemy town and choose "
            "<#ED7>Raid Town<#>\n\n<i1>Unlock Raiding from the <#ED7>Upgrade Page " +
                IconTag(ICON_UPGRADE_ARROW) +
                "<#><i0>\n\nRaiding will continue until you order otherwise or the town runs out "
                "of loot. You can check the Raid's success in the message stream.",
            kRaid))
        raid->countdown = 30;
}

void SLevelThieves::UpdateDaily() {
    Scenario::UpdateDaily();
    GoalList* goals = GetGoalList();
    const Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    if (!goals) return;
    // Closes the goal even if war was never offered, so a rival destroyed early still counts as a
    // victory.
    if (!goals->IsGoalClosed(kDefeatRival) && LivingRivalCount() == 0)
        goals->SetGoalState(kDefeatRival, true);
    // The offer also comes without any banditry, once more than 10 years have passed; exactly 10
    // is not enough.
    if (!HasGoalOrGroup(kDefeatRival) && YearsPassed() > kYearsBeforeWarOffer) OfferWar();
    // The bonus needs one banditry goal met by the deadline year, which itself still counts.
    // Destroying the rival does not earn it.
    if (!goals->HasGoal(kBonus) && game->GetYear() <= bonusDeadline && BanditrySuccess())
        goals->AddGoal(kBonus);
    // Kept at the end so that goals closed in this update count today.
    CheckVictory();
}

void SLevelThieves::CheckVictory() {
    const GoalList* goals = GetGoalList();
    if (!goals) return;
    // Conquest is tested first, so if both roads are completed on the same day its message is the
    // one shown.
    if (goals->IsGoalClosed(kDefeatRival))
        WinMission(
            "MISSION SUCCESS!\n\nBrutal work Governor, you have destroyed the opposition in "
            "this region.\n\nWe are now free to monopolise the trade in this area.\n\n");
    else if (goals->IsGoalClosed(kLoot) && goals->IsGoalClosed(kRaid))
        WinMission(
            "MISSION SUCCESS!\n\nCongratulations, your time as a banditeer has been most "
            "profitable.\n\nYour disruption to Bharat trade has raised the price of Spice "
            "considerably, well done!");
}
