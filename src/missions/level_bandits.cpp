// Mission 3: towns on two marked sites, trade routes across the territory, and four bandit camps
// found, paid off and destroyed.

#include <cassert>

#include "economy/building_type.h"
#include "economy/town.h"
#include "missions/campaign.h"
#include "missions/goal_list.h"
#include "missions/levels_early.h"
#include "missions/tech_tree.h"
#include "world/game.h"
#include "world/loc.h"
#include "world/unit.h"
#include "world/world_map.h"

namespace {

// Saved as goal ids, so new goals belong at the end. ObjectiveText has a title for each but
// kBonus, which falls to the base class.
enum : int {
    kCamps = 0,
    kTowns = 1,
    kSupplyLinks = 2,
    kTownLink = 3,
    kDiscover = 4,
    kTribute = 5,
    kBarracks = 6,
    kDestroy = 7,
    kBonus = 8,
};

// The mission's map makes four bandit camps; the counts below read against four whatever stands.
constexpr int kBanditCamps = 4;

const char* const kIntro =
    "We have spotted some suitable sites to develop into a trade route.\n\nSetup Camp then build "
    "Towns at each of the marked locations.";

const char* const kPatrolHint =
    "Your barracks will train and support a number of guards. These can then be deployed to "
    "protect Caravans or left in the Town where they will form Patrol units to defend your "
    "territory from enemies.\n\nPatrol units can also be sent to attack specific locations - "
    "click on an enemy Town or Camp and choose <#ED7>Target for Attack<#>.\n\nOrder your new "
    "Patrols to destroy the Bandit Camps in this region.";

const char* const kBarracksHint =
    "These tributes will keep the Bandits away for now, but we need a more permanent "
    "solution.\n\nBuild a Barracks to train guards to defend your interests.";

const char* const kLootedHint =
    "We have lost a trade Caravan. Survivors say that they were set upon at night by a band of "
    "fierce Bandits.\n\nWe need more information about these Bandits, your scouts should try and "
    "find where they came from.";

const char* const kTributeHint =
    "These Bandits appear heartless and cruel, but also greedy and shrewd. An offer of Tribute "
    "gold should persuade them to leave our Caravans alone for a while.\n\nClick on a Bandit "
    "Camp and choose <#ED7>Pay Tribute<#> to start monthly payments.\n\nAgain, keep an eye on "
    "gold reserves - if the Tribute is unpaid the Bandit attacks will resume. Also note that each "
    "Camp requires a separate Tribute.\n\nCamps and Bandits who are currently under Tribute show "
    "as yellow on the map.";

const char* const kRouteHint =
    "Your Towns are founded, make sure to build infrastructure to make them secure and "
    "profitable.\n\nNow build a trade route all the way across this territory. Build at least "
    "two Tradeposts in each Town to create routes both to the Supply Points and to the other "
    "Town.";

const char* const kSuccess =
    "MISSION SUCCESS!\n\nCongratulations, the bandits in this region have been defeated and your "
    "Towns can trade in peace.";

// Counts the camps still standing, so it shrinks as they are destroyed; UpdateDaily turns it into
// progress by subtracting from kBanditCamps.
int CampCount() {
    const Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    return int(game->camps.size());
}

// Tolerates -1, the value of a site whose marker is missing, and a world without a map: both read
// as no town.
const Town* TownOn(int cell) {
    const CWorldMap* map = GetWorldMap();
    return map && cell >= 0 && cell < map->CellCount() ? map->TownAt(cell) : nullptr;
}

} // namespace

// Counts standing camps on explored cells only; a destroyed camp is no longer in the list, which
// UpdateDaily makes up for.
int SLevelBandits::CountExploredCamps() {
    const Game* game = GetGame();
    const CWorldMap* map = GetWorldMap();
    assert(game && map); // a mission's script runs inside its game
    int n = 0;
    for (const CLoc* camp : game->camps)
        if (camp->cell >= 0 && camp->cell < map->CellCount() &&
            (map->Cell(camp->cell).flags & CELL_EXPLORED))
            ++n;
    return n;
}

// True when at least one of the player's caravans based on the cell heads for a supply point. The
// home is a world position, so it is converted to a cell before comparing.
bool CaravanToSupplyPoint(int cell) {
    const Game* game = GetGame();
    const CWorldMap* map = GetWorldMap();
    assert(game && map); // a mission's script runs inside its game
    // A missing site must not match a caravan by accident.
    if (cell < 0) return false;
    for (const Unit* u : game->units) {
        if (u->owner != HUMAN_PLAYER || u->kind != UNIT_CARAVAN) continue;
        if (map->CellAtWorld(u->home) != cell) continue;
        const int to = CaravanDestinationCell(*u);
        // The range is checked before the cell's flags are read, as the destination may lie
        // outside the map.
        if (to >= 0 && to < map->CellCount() && (map->Cell(to).flags & CELL_SUPPLY_POINT))
            return true;
    }
    return false;
}

void SLevelBandits::SetupObjectives() {
    AddUnlockPair(kBarracks, BT_Baracks);
    AddHighlight(kCamps);
    const Game* game = GetGame();
    // The first two map markers are the sites; a missing one becomes -1. TownOn then finds nothing
    // there, so the camp and town goals could not reach 2.
    siteA = game && !game->markers.empty() ? game->markers[0].cell : -1;
    siteB = game && game->markers.size() > 1 ? game->markers[1].cell : -1;
    SetBonusObjective(kBonus, 7);
}

void SLevelBandits::Begin() {
    // Both goals come with the first message, so a camp that grows quickly into a town counts at
    // once for each.
    if (GoalList* goals = GetGoalList()) goals->AddGroup(kIntro, kCamps, kTowns);
    MarkerOn(0);
    MarkerOn(1);
}

// Until kTowns is closed, camps may stand only on the two sites; afterwards any cell is allowed.
// Without a goal list the sites are still accepted.
bool SLevelBandits::AllowCampAt(int cell) const {
    const GoalList* goals = GetGoalList();
    return (goals && goals->IsGoalClosed(kTowns)) || cell == siteA || cell == siteB;
}

std::string SLevelBandits::ObjectiveText(int objective) const {
    switch (objective) {
        case kCamps: return "Build Camps at the marked locations.";
        case kTowns: return "Upgrade your Camps to Towns.";
        case kSupplyLinks: return "Link towns to supply points.";
        case kTownLink: return "Link your towns with a trade route.";
        case kDiscover: return "Discover the Bandits Camps.";
        case kTribute: return "Pay tribute to a bandit to avoid attack.";
        case kBarracks: return "Build a Barracks to start a Patrol.";
        case kDestroy: return "Destroy the Bandit Camps.";
        default: return Scenario::ObjectiveText(objective);
    }
}

void SLevelBandits::OnEvent(int event, int argument) {
    Scenario::OnEvent(event, argument);
    GoalList* goals = GetGoalList();
    if (!goals) return;
    switch (event) {
        case EVENT_CAMP_SET_UP:
            // Marker 0 belongs to siteA and marker 1 to siteB, as read in SetupObjectives; camps
            // elsewhere leave both alone.
            if (argument == siteA) MarkerOff(0);
            if (argument == siteB) MarkerOff(1);
            break;
        case EVENT_BUILDING_FINISHED:
            // Only an open goal reacts, so a second barracks does not send the patrol message
            // again.
            if (argument == BT_Baracks && goals->IsGoalOpen(kBarracks)) {
                goals->SetGoalState(kBarracks, true);
                goals->AddGroup(kPatrolHint, kDestroy);
            }
            break;
        case EVENT_BANDIT_TRIBUTE_PAID:
            // Each camp takes its own tribute, but only the first payment finds the goal open;
            // later ones bring no second bonus or message.
            if (goals->IsGoalOpen(kTribute)) {
                goals->SetGoalState(kTribute, true);
                if (GoalGroup* g = goals->AddGroup(kBarracksHint, kBarracks))
                    g->AddBuildingLine(BT_Baracks);
                // The building is unlocked along with the goal that asks for it, so the player can
                // act on it.
                if (TechTree* tree = GetTechTree()) tree->UnlockBuildingType(BT_Baracks);
                PayBonus(80000.0f, "Bonus Capital");
            }
            break;
        case EVENT_CARAVAN_LOOTED: AddHint(kLootedHint, kDiscover); break;
        // A new route is checked at once instead of on the next day. The goal steps in UpdateDaily
        // act only while their goal is open, so an extra run on the same day pays no bonus twice.
        case EVENT_CARAVAN_ROUTE_CHANGED: UpdateDaily(); break;
        default: break;
    }
}

void SLevelBandits::UpdateDaily() {
    Scenario::UpdateDaily();
    GoalList* goals = GetGoalList();
    if (!goals) return;
    const int sites[2] = {siteA, siteB};
    // The steps follow the order of the story. Goals added through a group do not exist until it
    // opens, so the later blocks skip them in this run.
    if (goals->IsGoalOpen(kCamps)) {
        int n = 0;
        // A fresh camp is a Town at camp level, so any player settlement found on the site counts
        // here; the next goal asks for a higher level.
        for (int cell : sites) n += TownOn(cell) ? 1 : 0;
        if (Goal::SetProgress(n, 2, kCamps)) {
            goals->SetGoalState(kCamps, true);
            PayBonus(20000.0f, "Bonus Capital");
        }
    }
    if (goals->IsGoalOpen(kTowns)) {
        int n = 0;
        for (int cell : sites) {
            const Town* t = TownOn(cell);
            n += t && t->Level > TownLevelCamp ? 1 : 0;
        }
        if (Goal::SetProgress(n, 2, kTowns)) {
            goals->SetGoalState(kTowns, true);
            goals->AddGroup(kRouteHint, kSupplyLinks, kTownLink);
            PayBonus(60000.0f, "Bonus Capital");
        }
    }
    if (goals->IsGoalOpen(kSupplyLinks)) {
        // Each site counts as 0 or 1, however many caravans it sends, so one busy town cannot meet
        // the goal alone.
        const int n = int(CaravanToSupplyPoint(siteA)) + int(CaravanToSupplyPoint(siteB));
        if (Goal::SetProgress(n, 2, kSupplyLinks)) goals->SetGoalState(kSupplyLinks, true);
    }
    // A yes-or-no goal, so it gets no progress text.
    if (goals->IsGoalOpen(kTownLink) && CaravanRouteExists(siteA, siteB))
        goals->SetGoalState(kTownLink, true);
    if (goals->IsGoalOpen(kDiscover)) {
        // Four minus the standing camps not yet explored, so a destroyed camp counts as found.
        // Four standing with one explored give 1 - 4 + 4 = 1; three standing with two explored
        // give 2 - 3 + 4 = 3.
        const int found = CountExploredCamps() - CampCount() + kBanditCamps;
        if (Goal::SetProgress(found, kBanditCamps, kDiscover)) goals->SetGoalState(kDiscover, true);
        // The first camp found is enough to bring up tribute. The test follows the close, so it
        // also runs when all four are found in one go.
        if (found > 0) AddHint(kTributeHint, kTribute);
    }
    if (goals->IsGoalOpen(kDestroy)) {
        // Progress is the number of camps gone: with one left, 4 - 1 = 3 of 4.
        if (Goal::SetProgress(kBanditCamps - CampCount(), kBanditCamps, kDestroy))
            goals->SetGoalState(kDestroy, true);
        // Added once two of the four camps are gone, including in the run that has just closed
        // kDestroy.
        if (!goals->HasGoal(kBonus) && CampCount() < 3) goals->AddGoal(kBonus);
    }
    // Four goals decide the win; discovery, tribute and barracks only lead the player towards
    // them.
    if (goals->IsGoalClosed(kDestroy) && goals->IsGoalClosed(kTowns) &&
        goals->IsGoalClosed(kTownLink) && goals->IsGoalClosed(kSupplyLinks))
        WinMission(kSuccess);
}
