// Mission 15: a valley without trade partners. The explorers revealed four resource sites; the
// player raises a noble town to a city, builds a theatre and a cathedral and reaches popularity,
// income and wealth targets.
#include <cassert>
#include <algorithm>
#include <cmath>

#include "economy/building_type.h"
#include "economy/population.h"
#include "economy/town.h"
#include "missions/campaign.h"
#include "missions/goal_list.h"
#include "missions/levels_late.h"
#include "missions/listeners.h"
#include "world/game.h"
#include "world/game_stats.h"
#include "world/world_map.h"

namespace {
// Leads the player along a chain of goals, from a town of nobles through a palace to popularity,
// income and wealth. Most of the measuring is left to the listeners registered in SetupObjectives,
// some of which also carry the message and the goal that follow. UpdateDaily supplies what the
// chain does not: the theatre and cathedral hints, the income and wealth goals, the bonus and the
// victory test. Begin also uncovers the map around the resource sites, which happens once, at the
// start.
enum : int {
    kNobles = 0,
    kPalace = 1,
    kTheatre = 2,
    kCathedral = 3,
    kPopularity = 4,
    kIncome = 5,
    kWealth = 6,
    kBonus = 7,
};
} // namespace

// Handed to the nobles tracker as its measure. It takes the largest single town and not the sum,
// so two towns of 60 nobles give 60 and miss the target of 100. Without a human town the result is
// 0, and the cast drops any fraction.
int LargestNobleCount() {
    const Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    float most = 0.0f;
    for (const Town* t : game->towns)
        if (t->Owner == HUMAN_PLAYER) most = std::max(most, t->ClassCount(PopNobles));
    return int(most);
}

void RevealIsolationSites() {
    CWorldMap* map = GetWorldMap();
    assert(map); // a game is played on its map
    for (int c = 0; c < map->CellCount(); ++c) {
        const WorldPos p = CellId::Centre(c);
        // Each cell is compared with each site, and flags are only ever added, so overlapping
        // circles are harmless and a far site cannot undo what a near one revealed.
        for (int site : IsolationSites) {
            // A site id beyond the map's last cell is passed over, since its centre would not
            // belong to this map.
            if (site >= map->CellCount()) continue;
            const WorldPos s = CellId::Centre(site);
            const float d = std::hypot(p.x - s.x, p.y - s.y);
            // The two circles are nested: a centre 1.5 away gets both flags, one 3 away is
            // explored but not surveyed, and one exactly 5 away gets neither.
            if (d < 2.0f) map->Cell(c).flags |= CELL_SURVEYED;
            if (d < 5.0f) map->Cell(c).flags |= CELL_EXPLORED;
        }
    }
}

void SLevelIsolation::SetupObjectives() {
    AddUnlockPair(kPalace, BT_Palace);
    AddUnlockPair(kTheatre, BT_Theatre);
    AddUnlockPair(kCathedral, BT_Cathedral);
    SetBonusObjective(kBonus, 62);
    // The closing text and kPopularity belong together: the message asks for the popularity that
    // the next goal measures. The nobles tracker below leads to kPalace in the same way, while the
    // other listeners pass -1 in both places.
    AddListener(new LBuild(kPalace, BT_Palace, "Construct a Palace to found a City.",
                           "Your city is magnificent!\n\nNow lift your entire population to meet "
                           "their highest expectations.\n\nMeet all your people's needs and raise "
                           "your overall Popularity to 200%!",
                           kPopularity, -1));
    AddListener(new LBuild(kCathedral, BT_Cathedral, "Construct a Cathedral.", "", -1, -1));
    AddListener(new LBuild(kTheatre, BT_Theatre, "Build a Theatre.", "", -1, -1));
    AddListener(new LTracker(kIncome, 77, 140000, "Achieve Income $", "", "", -1, -1));
    AddListener(new LTracker(kWealth, 78, 1200000, "Achieve Wealth $", "", "", -1, -1));
    AddListener(new LTracker(kPopularity, 79, 200, "Achieve Popularity ", "%", "", -1, -1));
    AddListener(
        new LTracker(kNobles, LargestNobleCount, 100, "", " Nobles in a Town",
                     "Build a City to be a shining proof of Civilisation in this forsaken "
                     "land.\n\nConstruct a Palace in a Town with 100 Nobles to found a City",
                     kPalace, -1));
}

void SLevelIsolation::Begin() {
    GoalList* goals = GetGoalList();
    if (!goals) return;
    goals->AddGroup(
        "In this remote place you will not be able to trade with other parts of the "
        "world, so make sure to gather all the resources you need yourself.\n\n"
        "Advance explorers have revealed some crucial resource sites.\n\nDevelop a "
        "cultured Town with 100 Nobles.",
        kNobles);
    goals->showOnMenuClose = true;
    RevealIsolationSites();
}

void SLevelIsolation::UpdateDaily() {
    Scenario::UpdateDaily();
    GoalList* goals = GetGoalList();
    if (!goals) return;
    // The theatre goal stands guard for both hints, so they are issued together, once popularity
    // is the highlighted goal, and not again after the theatre is listed.
    if (!HasGoalOrGroup(kTheatre) && IsGoalHighlighted(kPopularity)) {
        AddHint(
            "The Theatre brings joy and excitement to gentry and commoner alike.\n\nPut on "
            "plays and operas to entertain your city's people.",
            kTheatre, 30, BT_Theatre);
        AddHint(
            "Build a Cathedral in your City, its rising spires and domes will raise the "
            "spiritual hopes of your people to the skies.\n\nSpiritual buildings can inspire "
            "your populous and draw in pilgrims from far off lands",
            kCathedral, 60, BT_Cathedral);
    }
    // Finishing both buildings brings in the income and wealth goals, however far the colony still
    // is from those targets.
    if (goals->IsGoalClosed(kTheatre) && goals->IsGoalClosed(kCathedral)) {
        goals->AddGoal(kIncome);
        goals->AddGoal(kWealth);
    }
    const GameStats& stats = GetGameStats();
    // The other way in: a colony already close to a target gets that goal without the buildings.
    // Income counts from above 100,000 of the 140,000 needed, wealth from above 1,100,000 of
    // 1,200,000, each on its own.
    if (!goals->HasGoal(kIncome) && stats.Get(STAT_INCOME) > 100000.0f) goals->AddGoal(kIncome);
    if (!goals->HasGoal(kWealth) && stats.Get(STAT_WEALTH) > 1100000.0f) goals->AddGoal(kWealth);
    // Placed after both ways in, so it can see goals added earlier in this update.
    if (!goals->HasGoal(kBonus) && goals->HasGoal(kIncome) && goals->HasGoal(kWealth))
        goals->AddGoal(kBonus);
    // The theatre and the cathedral are not part of the victory test; popularity, income and
    // wealth are enough.
    if (goals->IsGoalClosed(kPopularity) && goals->IsGoalClosed(kIncome) &&
        goals->IsGoalClosed(kWealth))
        WinMission(
            "MISSION SUCCESS!\n\nOutstanding work Governor, you have flourished under the "
            "harshest of isolated conditions.\n\nYour colony here is a masterpiece of "
            "civilisation.");
}
