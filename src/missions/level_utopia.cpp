// Mission 12: the raider winters. Every other year after the tenth a larger wave of raiders comes
// down from the north; each one beaten pays a bounty that grows with the years.
#include "core/random.h"
#include <cassert>

#include "core/text_format.h"
#include "missions/campaign.h"
#include "missions/goal_list.h"
#include "missions/levels_middle.h"
#include "missions/listeners.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/game_stats.h"
#include "world/player.h"
#include "world/unit.h"

namespace {

constexpr int kRival = 2;
constexpr int kQuietYears = 10;
constexpr float kBountyPerYear = 50.0f;

// These ids are used both by the trackers and by the goal list calls below, so the two sides must
// keep the same numbers.
enum : int {
    kDefeat10 = 0,
    kDefeat30 = 1,
    kDefeat100 = 2,
    kWealth = 3,
};

} // namespace

// The three defeat trackers read the same running count, and nothing here resets it between goals:
// after the first ten raiders, the goal of 30 needs only 20 more. Each of the first two passes the
// id of the next goal as its follow-up.
void SLevelUtopia::SetupObjectives() {
    AddListener(new LTracker(kDefeat10, STAT_MISSION, 10, "Defeat ", " Raiders",
                             "Take care governor, the Bandit raids are getting stronger.\n\nKeep "
                             "your defenses up.",
                             kDefeat30));
    AddListener(new LTracker(kDefeat30, STAT_MISSION, 30, "Defeat ", " Raiders",
                             "Year on year the raids on your towns are getting deadlier and "
                             "costlier.\n\nMake sure you keep your defense plans well funded.",
                             kDefeat100));
    AddListener(new LTracker(kDefeat100, STAT_MISSION, 100, "Defeat ", " Raiders",
                             "Sterling work Governor, I think you finally have the Bandits on the "
                             "run.\n\nYour defenses are standing strong and will scare off even "
                             "the most desperate bandit."));
    AddListener(new LTracker(kWealth, STAT_WEALTH, 1000000, "Achieve Wealth $", "", {}));
}

// Only the wealth goal and the first defeat goal are put in play here. The trackers for 30 and 100
// skip their check until their own goal is open.
void SLevelUtopia::Begin() {
    TuneSupplyMarkets(3.0f);
    SetupFaction(0);
    if (GoalList* goals = GetGoalList())
        goals->AddGroup(
            "Exploit the natural resources in this region.\n\nIt is rumoured that "
            "migrant bandits live to the North, if they trespass on your lands kill "
            "them to receive a bounty.",
            kWealth, kDefeat10);
}

bool SLevelUtopia::AllowAIExpansion() const {
    const Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    const float human = PopulationOf(HUMAN_PLAYER);
    const float rival = PopulationOf(kRival);
    const int humanTowns = game->CountLiveTowns(HUMAN_PLAYER);
    const int rivalTowns = game->CountTowns(kRival);
    // Expansion is refused only when all three conditions hold. Against a rival with 300 people in
    // 2 towns, a human with 600 people in 4 towns gets false; a 601st resident or a fifth town
    // gives true. A rival without towns also gives true.
    return !(human <= 2.0f * rival && humanTowns <= 2 * rivalTowns && rivalTowns != 0);
}

// True for remainders 1 and 2. The draw itself matters even if the answer is unused, because
// removing it would shift the later numbers of the shared generator.
bool SLevelUtopia::RaiderTargetHook() { return GameRand() % 3 > 0; }

void SLevelUtopia::OnEvent(int event, int argument) {
    Scenario::OnEvent(event, argument);
    const Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    if (event != EVENT_RAIDER_DEFEATED) return;
    // This count feeds the three defeat trackers, so it must rise by exactly one for each raider
    // beaten.
    GetGameStats().Add(STAT_MISSION, 1.0f);
    // A raider beaten in year 11 pays 50 * 11 = 550.
    const float bounty = kBountyPerYear * float(YearsPassed());
    if (Player* human = GetPlayer(HUMAN_PLAYER))
        human->AddMoney(nullptr, bounty, LedgerTotal, "Raider Bounty");
    AddMessage("$" + MoneyText(bounty) + " Raider Bounty!");
}

Unit* SLevelUtopia::SpawnRaider(int a) {
    // The leading :: is needed to reach the free function, since this method's own name hides it.
    // The lambda draws anew on each call: with a = 5, a draw of 4 gives (4 + 2 + 1) * 1.5 = 10.5.
    return ::SpawnRaider(kRaiderBases, [a] { return float(GameRand() % 7 + a / 2 + 1) * 1.5f; });
}

void SLevelUtopia::OnNewYear() {
    const GoalList* goals = GetGoalList();
    const Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    // Closing the goal of 100 ends the waves; without a goal list they carry on.
    if ((goals && goals->IsGoalClosed(kDefeat100))) return;
    const int a = YearsPassed() - kQuietYears;
    // Only odd values pass, so the first wave comes in year 11 with a = 1 and the next in year 13
    // with a = 3.
    if (a < 0 || a % 2 == 0) return;
    // The bound is inclusive, giving a + 1 raiders: two in year 11, four in year 13.
    for (int i = 0; i <= a; ++i) SpawnRaider(a);
}

void SLevelUtopia::UpdateDaily() {
    Scenario::UpdateDaily();
    const GoalList* goals = GetGoalList();
    // Both final goals must be closed, in either order; the smaller defeat goals are not tested
    // here.
    if (goals && goals->IsGoalClosed(kDefeat100) && goals->IsGoalClosed(kWealth))
        WinMission(
            "MISSION SUCCESS!\n\nYou survived a relentless attack by Bandit Raiders and "
            "emerged not only fighting fit, but fabulously wealthy too.\n\nExquisite "
            "management sir!");
}
