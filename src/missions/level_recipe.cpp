// Mission 18: a megalopolis. Four conditions must hold on the same day: a city of 2,000
// residents, that city's popularity at 200, a wealth of 2,000,000 and no debts. The goals' progress
// texts show each condition green while it holds and grey while it does not; on the winning day
// all four goals close as done, so the campaign records them.
#include <cassert>
#include <algorithm>
#include <cmath>

#include "core/text_format.h"
#include "economy/hazard.h"
#include "economy/markup.h"
#include "economy/town.h"
#include "missions/campaign.h"
#include "missions/goal_list.h"
#include "missions/levels_late.h"
#include "world/game.h"
#include "world/game_stats.h"
#include "world/player.h"

namespace {
enum : int { kResidents = 0, kPopularity = 1, kWealth = 2, kNoDebts = 3, kBonus = 4 };
constexpr int kResidentTarget = 2000;
constexpr int kPopularityTarget = 200;
constexpr int kWealthTarget = 2000000;

float TownPopularity(const Town& town) {
    const Hazard* popularity = town.GetHazard(HZ_Popularity);
    return popularity ? popularity->Ratio() : 0.0f;
}

// Counts a met condition and opens the progress text in green, or in grey when it is not met.
void MarkCondition(int& count, std::string& text, bool met) {
    if (met) ++count;
    text += ColourTag(met ? 0xFF00FF00u : 0xFF888888u);
}

void SetProgressText(int goal, const std::string& text) {
    if (GoalList* goals = GetGoalList())
        if (Goal* g = goals->FindGoal(goal)) g->progress = text;
}

// The wealth as a 32-bit figure; beyond that range it reads as the smallest one.
int WealthFigure() {
    const double w = double(GetGameStats().Get(STAT_WEALTH));
    if (!(w >= -2147483648.0 && w < 2147483648.0)) return INT32_MIN;
    return int(w);
}

std::string Fraction(int have, int need) {
    return "(" + GroupedNumberText(have) + "/" + GroupedNumberText(need) + ")<#>";
}

} // namespace

const Town* RecipeCity() {
    const Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    const Town* chosen = nullptr;
    for (const Town* t : game->towns) {
        if (t->Level <= TownLevelTown || t->Owner != HUMAN_PLAYER) continue;
        const float weight = float(std::min(t->ResidentCount(), kResidentTarget)) +
                             std::min(TownPopularity(*t) * 1000.0f, 2000.0f);
        if (weight > 0.0f) chosen = t;
    }
    return chosen;
}

void SLevelRecipe::SetupObjectives() { SetBonusObjective(kBonus, 150 - 3 * CurrentMissionIndex()); }

void SLevelRecipe::Begin() {
    TuneSupplyMarkets(3.0f);
    if (GoalList* goals = GetGoalList())
        goals->AddGroup(
            "It is time to build a gigantic city to stand as a monument to our "
            "strength.\n\nTake your time to settle this land and then raise a city to "
            "eclipse all our rivals.",
            kResidents, kPopularity, kWealth, kNoDebts);
}

std::string SLevelRecipe::ObjectiveText(int objective) const {
    switch (objective) {
        case kResidents: return "City of 2000 citizens.";
        case kPopularity: return "City Popularity of 200.";
        case kWealth: return "Achieve Wealth $2 Million.";
        case kNoDebts: return "Pay off all Debts";
        default: return Scenario::ObjectiveText(objective);
    }
}

void SLevelRecipe::UpdateDaily() {
    Scenario::UpdateDaily();
    GoalList* goals = GetGoalList();
    if (!goals) return;
    int count = 0;
    if (goals->HasGoal(kNoDebts)) {
        const PlayerHuman* human = GetGame() ? GetGame()->GetHuman() : nullptr;
        const int debt = human ? human->loanBalance : 0;
        std::string text;
        MarkCondition(count, text, debt < 1);
        SetProgressText(kNoDebts, text + "($" + GroupedNumberText(debt) + ")<#>");
    }
    if (goals->HasGoal(kWealth)) {
        const int e = WealthFigure();
        std::string text;
        MarkCondition(count, text, e > kWealthTarget - 1);
        SetProgressText(kWealth, text + Fraction(e, kWealthTarget));
    }
    const Town* city = RecipeCity();
    if (goals->HasGoal(kResidents)) {
        const int f = city ? city->ResidentCount() : 0;
        std::string text;
        MarkCondition(count, text, f > kResidentTarget - 1);
        SetProgressText(kResidents, text + Fraction(f, kResidentTarget));
    }
    if (goals->HasGoal(kPopularity)) {
        const int l = city ? int(TownPopularity(*city) * 100.0f) : 0;
        std::string text;
        MarkCondition(count, text, l > kPopularityTarget - 1);
        SetProgressText(kPopularity, text + Fraction(l, kPopularityTarget));
    }
    if (count > 1 && !goals->HasGoal(kBonus)) goals->AddGoal(kBonus);
    const Game* game = GetGame();
    if (count == 4 && game && game->missionState == MISSION_RUNNING) {
        // Every condition holds today: the goals close with the victory, so the campaign counts
        // them among the objectives done.
        for (int goal : {kResidents, kPopularity, kWealth, kNoDebts})
            goals->SetGoalState(goal, true);
        WinMission(
            "MISSION SUCCESS!\n\nWell done governor you have built a mighty megalopolis!\n\n"
            "Your people enjoy happy lives under your generous government.");
    }
}
