// Mission 19, the last of the campaign: three rival factions at a crossroads of nations. The player
// must own a city, four factories and earn 2,500,000 from manufacturing, while rivals that had been
// pacified turn to war again every fifth year. Winning it leads to the campaign's end page.
#include "core/random.h"
#include <cassert>

#include "economy/building_type.h"
#include "economy/town.h"
#include "missions/campaign.h"
#include "missions/goal_list.h"
#include "missions/levels_late.h"
#include "missions/listeners.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/player.h"

namespace {
// These numbers are stored as goal ids in saved games, so changing one would break old saves.
enum : int { kCity = 0, kFactories = 1, kManufacturing = 2, kDefeatRivals = 3, kBonus = 4 };
// Together these give the years 10, 15, 20 and so on.
constexpr int kFirstWarYear = 10;
constexpr int kWarEveryYears = 5;
const char* const kWarTexts[3] = {"Enough of this intrusion on our lands!",
                                  "We can tolerate your presence no more!",
                                  "Flee from the might of our armies!"};
} // namespace

int HumanCityCount() {
    const Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    int n = 0;
    // The comparison adds 1 for each town that is both owned by the player and exactly at city
    // level.
    for (const Town* t : game->towns) n += t->Owner == HUMAN_PLAYER && t->Level == TownLevelCity;
    return n;
}

int HumanFactoryCount() {
    const Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    // Adds up factories over all the player's towns above site level, so four may be spread over
    // several towns.
    int n = 0;
    for (const Town* t : game->towns)
        if (t->Owner == HUMAN_PLAYER && t->Level > TownLevelSite)
            n += t->CountBuildingsOfType(BT_Factory);
    return n;
}

// Moves at most one rival per call: the first, from a random start, whose stance is still at or
// above RELATION_HOSTILE.
void ArtRivalsReturnToWar() {
    Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    const int years = game->lastYear;
    if (years < kFirstWarYear || years % kWarEveryYears != 0) return;
    const int r = GameRand() % 3;
    for (int i = 0; i < 3; ++i) {
        // Visits factions 2 to 4 once each, starting anywhere: r = 2 gives 4, then 2, then 3.
        const int f = (r + i) % 3 + 2;
        Player* rival = GetPlayer(f);
        if (!rival) continue;
        uint8_t& stance = rival->relations[HUMAN_PLAYER];
        // A rival already below hostile has nothing left to lose, so the next one is tried.
        if (stance < RELATION_HOSTILE) continue;
        const int old = stance;
        stance = uint8_t(old - 1);
        // Two or more steps above hostile, the drop by one is all that happens this time.
        if (stance > RELATION_HOSTILE) return; // a step closer to war
        // From one step above hostile, or from hostile itself, the stance goes straight to war.
        stance = RELATION_WAR;
        // War is announced only when the rival was neutral; one already hostile slips into it
        // without message or dialog.
        if (old == RELATION_NEUTRAL) {
            const Scenario* s = GetCurrentScenario();
            const std::string rivalName = s ? s->FactionName(f) : rival->name;
            const std::string humanName = s ? s->FactionName(HUMAN_PLAYER) : std::string();
            AddMessage(rivalName + " Declares War on " + humanName + "!");
            // The text follows the number of rivals passed over, not the faction: if the first one
            // tried declares war, it says the first text.
            game->diplomacy.ShowWarDialog(f, kWarTexts[i]);
        }
        return;
    }
}

void SLevelArt::SetupObjectives() {
    // The value falls by 3 with each mission index while the first year shown by GetDateText rises
    // by 3, so the two add up to 1820 whatever the index.
    SetBonusObjective(kBonus, 124 - 3 * CurrentMissionIndex());
    AddListener(new LTracker(kManufacturing, GoodsEarningsTotal, 2500000, "Make $",
                             " from Manufacturing", "", -1, -1));
    AddListener(new LTracker(kFactories, HumanFactoryCount, 4, "Own ", " Factories", "", -1, -1));
    // The only tracker here given a message and a further goal, kManufacturing; Begin does not
    // hand that goal out itself.
    AddListener(new LTracker(kCity, HumanCityCount, 1, "Own ", " City.",
                             "Congratulations on owning a city in this territory!\n\nNow build a "
                             "strong industrial base and generate a rich supply of manufactures "
                             "from your Factories and Workshops.\n\n<i1>(Make and sell Carpets, "
                             "Goods, Tools, Weapons)<i0>",
                             kManufacturing, -1));
}

// Starts with two goals only. Their group keeps its countdown of 0, so it opens in the next pass.
void SLevelArt::Begin() {
    for (int i = 0; i < 3; ++i) SetupFaction(i);
    TuneSupplyMarkets(3.0f, 1, 0.6f, 1.0f, 20.0f);
    if (GoalList* goals = GetGoalList())
        goals->AddGroup(
            "This territory is set at a crucial junction between the civilised nations "
            "of the world.\n\nYou must compete against rival factions to secure a "
            "foothold in this region, then apply your skills to develop an industrial "
            "hub.\n\nConstruct a city and fill it with the best industrial buildings.",
            kCity, kFactories);
}

std::string SLevelArt::ObjectiveText(int objective) const {
    // Only this goal has its title here; the others are left to the base class.
    if (objective == kDefeatRivals) return DefeatAllFactionsText;
    return Scenario::ObjectiveText(objective);
}

void SLevelArt::UpdateDaily() {
    Scenario::UpdateDaily();
    GoalList* goals = GetGoalList();
    if (!goals) return;
    // Offered past a tenth of the 2,500,000 target; exactly 250,000 is not enough.
    if (GoodsEarningsTotal() > 250000 && !goals->HasGoal(kBonus)) goals->AddGoal(kBonus);
    CloseWhenNoRivalsLeft(kDefeatRivals);
    // The manufacturing goal alone decides the win: city, factories and rivals are not asked about
    // here. The test comes last so that the day's other updates are done first.
    if (goals->IsGoalClosed(kManufacturing))
        WinMission(
            "MISSION SUCCESS!\n\nYou truly are a Titan of Industry!\n\nGenerations of "
            "pioneers will look to your example as you tamed the wilderness and created "
            "abundant riches from your steadfast operation.\n\n");
}

void SLevelArt::OnNewYear() { ArtRivalsReturnToWar(); }
