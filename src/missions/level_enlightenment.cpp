// Mission 9: the pilgrim trail -- a chain of towns from the western supply point to the holy
// site on the mountain, a monastery there, both supply points joined by caravans.
#include <cassert>
#include <cmath>
#include <set>

#include "economy/building_type.h"
#include "economy/markup.h"
#include "economy/supply_point.h"
#include "economy/town.h"
#include "missions/campaign.h"
#include "missions/goal_list.h"
#include "missions/levels_middle.h"
#include "missions/listeners.h"
#include "missions/tech_tree.h"
#include "render/icon_type.h"
#include "render/render_map.h"
#include "world/game.h"
#include "world/game_stats.h"
#include "world/unit.h"
#include "world/world_map.h"

namespace {

// The inn leads to the visitor count, while the camp on the holy site leads to the monastery, the
// linked routes and then popularity. Listeners carry the first step of each strand and UpdateDaily
// the later ones, with the site cell shared by the camp rule, the monastery check and the goal
// text. Both strands must be finished to win.
enum : int {
    kInnGoal = 0,
    kVisitors = 1,
    kCampOnSite = 2,
    kMonasteryGoal = 3,
    kLinkRoutes = 4,
    kPopularity = 5,
};

} // namespace

// Routes are read in both directions, so a caravan from 10 to 20 gives 20 when asked about 10, and
// 10 when asked about 20. Several caravans on one route give repeated entries, which the caller's
// set absorbs.
std::vector<int> CaravanRouteEnds(int cell) {
    std::vector<int> ends;
    const Game* game = GetGame();
    const CWorldMap* map = GetWorldMap();
    assert(game && map); // a mission's script runs inside its game
    for (const Unit* u : game->units) {
        if (u->owner != HUMAN_PLAYER || u->kind != UNIT_CARAVAN) continue;
        const int from = map->CellAtWorld(u->home);
        // With waypoints the last one counts as the far end, and the stops between are not
        // reported; without them the destination is used.
        const int to =
            u->waypointCells.empty() ? map->CellAtWorld(u->destination) : u->waypointCells.back();
        if (from == cell)
            ends.push_back(to);
        else if (to == cell)
            ends.push_back(from);
    }
    return ends;
}

// Null entries are dropped, so a position in this list need not match the position in the map's
// own list.
std::vector<int> SLevelEnlightenment::SupplyPointCells() {
    std::vector<int> cells;
    if (const CWorldMap* map = GetWorldMap())
        for (const SupplyPoint* point : map->supplyPoints)
            if (point) cells.push_back(point->cell);
    return cells;
}

// Spreads out from the first supply point over caravan routes until the second turns up. With
// supply points at 10 and 50 and caravans from 10 to 20 and from 50 to 20, cell 10 yields 20, and
// 20 yields 50, so the link holds although no caravan runs the whole way. Supply points after the
// second are ignored.
bool SLevelEnlightenment::RoutesLinkSupplyPoints() {
    const std::vector<int> cells = SupplyPointCells();
    if (cells.size() < 2) return false; // nothing to link
    const int target = cells[1];
    std::set<int> frontier{cells[0]};
    std::set<int> visited;
    while (!frontier.empty()) {
        const int g = *frontier.begin();
        frontier.erase(frontier.begin());
        // Marking the cell before its neighbours are read keeps loops and return routes from
        // putting it back in the frontier, so the search ends.
        visited.insert(g);
        for (int o : CaravanRouteEnds(g)) {
            if (o == target) return true;
            if (!visited.count(o)) frontier.insert(o);
        }
    }
    return false;
}

void SLevelEnlightenment::SetupObjectives() {
    if (CRenderMap* view = GetRenderMap()) view->PixelsPerUnit = 11.05f;
    const Game* game = GetGame();
    // The site must be set before the town listener below is created, because its value is passed
    // there. A map without markers gives -1, which UpdateDaily tests for before looking up a town.
    site = game && !game->markers.empty() ? game->markers[0].cell : -1;
    AddUnlockPair(kInnGoal, BT_Inn);
    AddUnlockPair(kMonasteryGoal, BT_Monastery);
    AddListener(new LBuild(kInnGoal, BT_Inn, "Build an Inn to house Visitors.",
                           "Visitors are attracted to your Towns by Spiritual and Recreational "
                           "services.\n\nYou can see the number of Visitors and the level of "
                           "attraction when you click on the VISITORS building category " +
                               PoundIconTag(ICON_VISITORS) + " in the sidebar.\n\n",
                           kVisitors));
    AddListener(new LPlaceTown(kCampOnSite, site, 0,
                               "This Holy Town will be the highlight of the Pilgrim's tour of "
                               "these lands.\n\nBuild a Monastery on the Sacred Mountain as a "
                               "focus for Spiritual Devotion on this route.",
                               kMonasteryGoal))
        ->ListBuilding(BT_Monastery);
    AddListener(new LTracker(kVisitors, HumanVisitorCount, 500, "", " Visitors in Inns", {}));
    AddListener(new LTracker(kPopularity, STAT_POPULARITY, 180, "Achieve Popularity ", "%", {}));
}

void SLevelEnlightenment::Begin() {
    LoadMissionLayout("Outlines/Enlightenment.txt");
    MarkerOn(0);
    TuneSupplyMarkets(4.0f);
    if (GoalList* goals = GetGoalList())
        goals->AddGroup(
            "Pilgrims and adventurers travel these hostile lands to visit the Sacred "
            "Mountain.\n\nBuild a chain of Towns and Caravan Routes from the Trade "
            "point in the West to the marked site on the Mountain range.\n\nTake your "
            "time, the road is long and it will be hard to keep distant towns well "
            "supplied.\n\nSupport the travelling population by building Inns in your "
            "towns.",
            kCampOnSite, kInnGoal);
}

// Keeps the ground around the holy site free, so that a camp nearby cannot take the place of one
// on the exact cell. The distance is a straight line between cell centres, and a camp exactly
// kCampDistance away is allowed.
bool SLevelEnlightenment::AllowCampAt(int cell) const {
    if (cell == site) return true;
    const CWorldMap* map = GetWorldMap();
    assert(map); // a game is played on its map
    const WorldPos a = map->CellCentre(cell);
    const WorldPos b = map->CellCentre(site);
    return std::hypot(a.x - b.x, a.y - b.y) >= kCampDistance;
}

std::string SLevelEnlightenment::ObjectiveText(int objective) const {
    // The town's name is looked up when the text is asked for, so it is not fixed at setup.
    if (objective == kMonasteryGoal) return "Build a Monastery in " + TownNameAt(site) + ".";
    if (objective == kLinkRoutes) return "Link Trade Routes from West to East";
    return Scenario::ObjectiveText(objective);
}

void SLevelEnlightenment::UpdateDaily() {
    Scenario::UpdateDaily();
    GoalList* goals = GetGoalList();
    if (!goals) return;
    // The open-goal test comes first and spares the route search on days when it is not needed. As
    // this block precedes the monastery block, a link goal offered there is examined on the next
    // daily pass at the earliest, even if the caravans already join up.
    if (goals->IsGoalOpen(kLinkRoutes) && RoutesLinkSupplyPoints()) {
        goals->SetGoalState(kLinkRoutes, true);
        goals->AddGroup(
            "Congratulations, your caravan routes now span this land making the "
            "journey safer for travellers.\n\nNow - make it a happy journey too! "
            "Improve the morale in your Towns and boost your popularity to 180%!",
            kPopularity);
    }
    if (goals->IsGoalOpen(kMonasteryGoal)) {
        if (TechTree* tree = GetTechTree()) tree->UnlockBuildingType(BT_Monastery);
        const CWorldMap* map = GetWorldMap();
        // A monastery in another town does not count: the town is looked up at the site cell, and
        // a missing map, site or town gives null and leaves the goal open.
        const Town* town = map && site >= 0 ? map->TownAt(site) : nullptr;
        if (town && town->CountBuildingsOfType(BT_Monastery) > 0) {
            goals->SetGoalState(kMonasteryGoal, true);
            goals->AddGroup(
                "The old Pilgrim trail continues far to the East of this land.\n\n"
                "Discover a Trade Route to the East and join it up to your Route in "
                "the West with a chain of Caravans between your towns.",
                kLinkRoutes);
        }
    }
    if (goals->IsGoalClosed(kPopularity) && goals->IsGoalClosed(kVisitors))
        WinMission(
            "MISSION SUCCESS!\n\nCongratulations Governor, this Holy trail is now abuzz "
            "with life and inspiration.\n\nPhilosophers and Holy men from both East and "
            "West share ideas and knowledge within your Towns.\n\n");
}
