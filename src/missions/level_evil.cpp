// Mission 17: two rival powers on a rich map. The company pays a monthly allowance that grows
// every five years; the goal is a wealth of 5,000,000, with a hospital, a factory and the defeat
// of every rival as further objectives.
#include <cassert>
#include <algorithm>

#include "core/text_format.h"
#include "economy/building_type.h"
#include "economy/ledger_type.h"
#include "missions/campaign.h"
#include "missions/goal_list.h"
#include "missions/levels_late.h"
#include "missions/listeners.h"
#include "world/game.h"
#include "world/game_stats.h"
#include "world/player.h"

namespace {
// Wealth opens the hospital, factory and bonus goals and decides the win, while rivals are checked
// separately each day. The allowance runs beside the goals: EvilAllowance sets the sum, the
// monthly hook pays it and the yearly hook announces a rise.
enum : int { kWealth = 0, kHospital = 1, kFactory = 2, kDefeatRivals = 3, kBonus = 4 };
} // namespace

// Integer division makes five-year steps: years 0 to 4 give 200, 5 to 9 give 400, 10 to 14 give
// 600 and 15 to 19 give 800. From year 20 the cap of 1000 holds, so year 25 would reach 1200 but
// still gives 1000.
int EvilAllowance(int year) { return std::min((year / 5 + 1) * 200, 1000); }

void SLevelEvil::SetupObjectives() {
    SetBonusObjective(kBonus, 116 - 3 * CurrentMissionIndex());
    AddListener(new LTracker(kWealth, 78, 5000000, "Achieve Wealth $", "", "", -1, -1));
    AddUnlockPair(kHospital, BT_Hospital);
    AddUnlockPair(kFactory, BT_Factory);
    AddListener(new LBuild(kHospital, BT_Hospital, "Build Hospital in a City.", "", -1, -1));
    AddListener(new LBuild(kFactory, BT_Factory, "Build Factory in a City.", "", -1, -1));
}

void SLevelEvil::Begin() {
    // Both rivals are set up before the goal list is asked for, so they do not depend on it.
    SetupFaction(0);
    SetupFaction(1);
    if (GoalList* goals = GetGoalList())
        goals->AddGroup(
            "This territory appears to be abundant in natural resources.\n\nYou are "
            "not alone in your colonial expansion - settle this land peacefully or "
            "crush your competition at your discretion.",
            kWealth);
}

// Defeating the rivals has no listener in SetupObjectives, so its text is supplied here.
std::string SLevelEvil::ObjectiveText(int objective) const {
    if (objective == kDefeatRivals) return DefeatAllFactionsText;
    return Scenario::ObjectiveText(objective);
}

void SLevelEvil::UpdateDaily() {
    Scenario::UpdateDaily();
    GoalList* goals = GetGoalList();
    if (!goals) return;
    const int w = int(GetGameStats().Get(STAT_WEALTH));
    // The comparison is strict, as with the other wealth steps below: exactly 1000000 does not yet
    // bring the hint.
    if (w > 1000000)
        AddHint(PlanHint("Expand your cities and show off the scientific talents of your "
                         "population.\n\nBuild a Hospital in a City to greatly improve the medical "
                         "care for your population.\n\n<i1>Obtain the Hospital Plans from the "
                         "<#ED7>Upgrade Page "),
                kHospital, 0, BT_Hospital);
    if (w > 2000000)
        AddHint(PlanHint("The peak of the industrial age is the mechanised Factory.\n\nBuild a "
                         "Factory in a City to produce the full range of products available to "
                         "your workshops.\n\n<i1>Obtain the Factory Plans from the <#ED7>Upgrade "
                         "Page "),
                kFactory, 0, BT_Factory);
    if (w > 2500000 && !goals->HasGoal(kBonus)) goals->AddGoal(kBonus);
    CloseWhenNoRivalsLeft(kDefeatRivals);
    // Only the wealth goal is asked for, so the mission can be won with rivals still standing and
    // the hospital or factory unbuilt.
    if (goals->IsGoalClosed(kWealth))
        WinMission(
            "MISSION SUCCESS!\n\nCongratulations you have emerged as the superior force in "
            "this territory!\n\nYour people enjoy untold luxury and wealth.");
}

void SLevelEvil::OnNewMonth() {
    const Game* game = GetGame();
    Player* human = GetPlayer(HUMAN_PLAYER);
    assert(game); // a mission's script runs inside its game
    if (!human) return;
    // The sum is worked out anew from lastYear on each payment, so a rise needs no stored amount.
    // OnNewYear uses the same field, which keeps the announced figure in line with the paid one.
    human->AddMoney(nullptr, float(EvilAllowance(game->lastYear)), LedgerTotal, "Allowance");
}

void SLevelEvil::OnNewYear() {
    Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    const int y = game->lastYear;
    // Comparing with the year before finds the steps without a second list of years. The rise to
    // 400 in year 5 passes without a message; years 10, 15 and 20 announce 600, 800 and 1000.
    // After that the cap makes both sides equal and the messages stop.
    if (y <= 5 || EvilAllowance(y) <= EvilAllowance(y - 1)) return;
    game->diplomacy.ShowMessageDialog(
        0,
        "ALLOWANCE INCREASED\n\nYour good work has earnt you extra investment.\n\nYour "
        "allowance has increased to $" +
            MoneyText(EvilAllowance(y)) + " per month.");
}
