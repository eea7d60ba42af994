// Mission 16: an east-west trade route on a prepared map. The supply points are tuned by their
// place in the list so that trade between the first two and the others pays; bandit camps regrow
// every year and raider waves come every third year.
#include <cassert>
#include <span>

#include "core/random.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/market.h"
#include "economy/supply_point.h"
#include "missions/campaign.h"
#include "missions/goal_list.h"
#include "missions/levels_late.h"
#include "missions/listeners.h"
#include "world/game.h"
#include "world/game_stats.h"
#include "world/map_gen.h"
#include "world/world_map.h"

namespace {
// Wealth is the thread that runs through the mission: it opens the fortress, casino and palace
// goals in steps, adds the bonus and finally decides the win. Begin loads the layout and tunes its
// markets once, while the yearly hook brings camps and raiders independently of the goals.
enum : int { kWealth = 0, kFortress = 1, kPalace = 2, kCasino = 3, kBonus = 4 };
// At this many camps or more the yearly regrowth stops until some have been removed.
constexpr size_t kMostCamps = 6;
} // namespace

// The factors are multiplied into the records in place, so this must run once for each loaded
// layout: a second pass would turn a span factor of 0.75 into 0.5625.
void TuneColdSupplyMarkets() {
    const CWorldMap* map = GetWorldMap();
    assert(map); // a game is played on its map
    for (size_t i = 0; i < map->supplyPoints.size(); ++i) {
        const SupplyPoint* point = map->supplyPoints[i];
        // A skipped entry still uses up its index, so the places of the later points, and with
        // them their price pattern, do not shift.
        if (!point || !point->market) continue;
        for (int g = 0; g < GoodCount; ++g) {
            SupplyGood& record = point->market->goods[size_t(g)];
            const float span = i < 2 ? 0.75f : 3.0f;
            record.SurplusSpan *= span;
            record.ShortageSpan *= span;
            if (i < 2) continue;
            // Price factors alternate like a chessboard over point and good. Point 2 with good 0
            // sums to 2 and is divided, while point 3 with good 0 sums to 3 and is multiplied.
            // From equal starting factors, neighbouring points therefore differ by 2.5 times 2.5,
            // or 6.25, on the same good.
            if ((i + size_t(g)) % 2 == 1)
                record.PriceFactor *= 2.5f;
            else
                record.PriceFactor /= 2.5f;
        }
    }
}

// Year 2 matches the three-year step but gives (0 + 1) / 2 = 0 raiders. Year 5 gives 2, year 8
// gives 3 and year 11 gives 5, the half being dropped by integer division.
int ColdRaiderWaveSize(int year) {
    const int a = year - 2;
    return a >= 0 && a % 3 == 0 ? (a + 1) / 2 : 0;
}

void ColdNewYear() {
    Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    if (game->camps.size() < kMostCamps) PlaceBanditCamps(1);
    // The same offset from year 2 is used in ColdRaiderWaveSize; the two must be changed together.
    // For a non-negative roll, the value made for each raider runs from 2 to 8 in year 5 and from
    // 3 to 9 in year 8. In years without a wave the loop body does not run.
    const int a = game->lastYear - 2;
    const int wave = ColdRaiderWaveSize(game->lastYear);
    for (int i = 0; i < wave; ++i)
        SpawnRaider(std::span<const int>(ColdRaiderBases),
                    [a] { return float(GameRand() % 7 + a / 3 + 1); });
}

void SLevelCold::SetupObjectives() {
    SetBonusObjective(kBonus, 124 - 3 * CurrentMissionIndex());
    AddListener(new LTracker(kWealth, 78, 1800000, "Achieve Wealth $", "", "", -1, -1));
    AddUnlockPair(kFortress, BT_Fortress);
    AddUnlockPair(kCasino, BT_Casino);
    AddUnlockPair(kPalace, BT_Palace);
    AddListener(new LBuild(kFortress, BT_Fortress, "Build Fortress to Defend Lands.", "", -1, -1));
    AddListener(new LBuild(kCasino, BT_Casino, "Build Casino in a City.", "", -1, -1));
    AddListener(new LBuild(kPalace, BT_Palace, "Upgrade to City by building Palace.", "", -1, -1));
}

void SLevelCold::Begin() {
    // The layout has to come first, because the tuning goes by each point's place in the map's
    // list.
    LoadMissionLayout("Outlines/Cold.txt");
    TuneColdSupplyMarkets();
    if (GoalList* goals = GetGoalList())
        goals->AddGroup(
            "Your mission is to operate a successful trade route from East to West."
            "\n\nBandits in this region are persistent and will regroup even as their "
            "camps are destroyed.",
            kWealth);
}

void SLevelCold::UpdateDaily() {
    Scenario::UpdateDaily();
    GoalList* goals = GetGoalList();
    if (!goals) return;
    const int w = int(GetGameStats().Get(STAT_WEALTH));
    if (w > 200000)
        AddHint(
            PlanHint("Your trade routes could do with some heavy defenses.\n\nBuild a Fortress "
                     "to supply troops and offer the best defense for your towns.\n\n<i1>Obtain "
                     "the Fortress Plans from the <#ED7>Upgrade Page "),
            kFortress, 0, BT_Fortress);
    // Palace and casino share one group, so testing the casino id covers both. The building line
    // is added to the group just returned, which may be null.
    if (w > 400000 && !HasGoalOrGroup(kCasino))
        if (GoalGroup* group = goals->AddGroup(
                PlanHint("Expand a Town to a City to open up new building opportunities.\n\nBuild "
                         "a Casino to offer great recreation for your City.\n\n<i1>Obtain the "
                         "Casino Plans from the <#ED7>Upgrade Page "),
                kPalace, kCasino))
            group->AddBuildingLine(BT_Casino);
    if (w > 600000 && !goals->HasGoal(kBonus)) goals->AddGoal(kBonus);
    // Wealth alone decides the win; the fortress, casino, palace and bonus may still be open.
    if (goals->IsGoalClosed(kWealth))
        WinMission(
            "MISSION SUCCESS!\n\nYou have created a strong and wealthy colony here "
            "governor, congratulations!\n\n");
}

void SLevelCold::OnNewYear() { ColdNewYear(); }
