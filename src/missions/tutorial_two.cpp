// Mission 1, the second tutorial: a camp raised to a town, its needs met, a second town and a
// profitable route between them. Most goals are listeners; the town-level steps, the needs
// lessons, the route goals and the staged fire are the mission's own rules.
#include <cassert>
#include <algorithm>

#include "core/text_format.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/hazard.h"
#include "economy/market.h"
#include "economy/markup.h"
#include "economy/supply_point.h"
#include "economy/town.h"
#include "missions/campaign.h"
#include "missions/goal_list.h"
#include "missions/listeners.h"
#include "missions/mission_view.h"
#include "missions/tech_tree.h"
#include "missions/tech_type.h"
#include "missions/tutorials.h"
#include "render/icon_type.h"
#include "ui/item_ref.h"
#include "world/game.h"
#include "world/game_stats.h"
#include "world/unit.h"
#include "world/world_map.h"

namespace {

// Goals.
enum : int {
    // The numbers identify goals and do not give the order of play. After the houses (2) come the
    // Builder's Yard (6), the ScoutHut (3), the TradePost (4), the Warehouse (5) and then the two
    // farm goals (7 and 8).
    kFirstCamp = 0,
    kFirstTown = 1,
    kHouses = 2,
    kScoutHutGoal = 3,
    kTradePostGoal = 4,
    kWarehouseGoal = 5,
    kBuildersYardGoal = 6,
    kFarmFood = 7,
    kFarmAlcohol = 8,
    kPopularity = 9,
    kWellGoal = 10,
    kArmoryGoal = 11,
    kSaloonGoal = 12,
    kShrineGoal = 13,
    kSecondCamp = 14,
    kSecondTown = 15,
    kMineOre = 16,
    kGoodsUpgrade = 17,
    kWorkshopGoal = 18,
    kMakeGoods = 19,
    kRepair = 20,
    kRouteBetween = 21,
    kRoutesToSupply = 22,
    kRouteProfit = 23,
};

using tutorial::Done;
using tutorial::Exists;
using tutorial::Group;
using tutorial::IsClosed;
using tutorial::IsOpen;

Town* TownOn(int cell) {
    const CWorldMap* map = GetWorldMap();
    // The range is tested before the map is asked, so a site of -1 from a missing marker gives a
    // null town. Callers must also expect null for a valid cell where no town stands yet.
    return map && cell >= 0 && cell < map->CellCount() ? map->TownAt(cell) : nullptr;
}

// The cell a caravan's route ends at (its last waypoint while one is set).
int RouteEnd(const Unit& u, const CWorldMap& map) {
    // Waypoints win over the destination: with cells 12, 30 and 45 set, the route ends at 45. With
    // none set, the destination's world position is turned into a cell.
    return u.waypointCells.empty() ? map.CellAtWorld(u.destination) : u.waypointCells.back();
}

bool IsSupplyPointCell(int cell, const CWorldMap& map) {
    // Compares cells and stops at the first match. With no supply points on the map the answer is
    // false.
    return std::any_of(map.supplyPoints.begin(), map.supplyPoints.end(),
                       [cell](const SupplyPoint* p) { return p->cell == cell; });
}

// Whether a human caravan of the town on the cell runs to a supply point.
bool SendsCaravanToSupply(int site) {
    const Game* game = GetGame();
    const CWorldMap* map = GetWorldMap();
    assert(game && map); // a mission's script runs inside its game
    // A missing marker leaves the site at -1. Returning here keeps that value from being compared
    // with the home cells of caravans.
    if (site < 0) return false;
    for (const Unit* u : game->units) {
        if (u->owner != HUMAN_PLAYER || u->kind != UNIT_CARAVAN) continue;
        // One matching caravan settles it, so a town with three such caravans counts no more than
        // a town with one. UpdateRouteGoals relies on this when it adds the two towns together.
        if (map->CellAtWorld(u->home) == site && IsSupplyPointCell(RouteEnd(*u, *map), *map))
            return true;
    }
    return false;
}

} // namespace

// --- STutorial2

int STutorial2::GoodsNode() {
    const auto& goods = GoodTypes();
    // The node is taken from the goods table and not from a constant, so it follows the table's
    // data. If the table is too short to hold the good, the result is -1 and the index is never
    // used.
    return GoodGoods < int(goods.size()) ? goods[size_t(GoodGoods)].TechId : -1;
}

// Finds the two sites, pairs goals with building types and creates the listeners. The sites have
// to be read first because the LPlaceTown listeners are given their cells.
void STutorial2::SetupObjectives() {
    const Game* game = GetGame();
    // Gives -1 for a marker the map does not have. With one marker, index 0 gives its cell and
    // index 1 gives -1.
    const auto markerCell = [game](size_t i) {
        return game && game->markers.size() > i ? game->markers[i].cell : -1;
    };
    firstSite = markerCell(kFirstMarker);
    secondSite = markerCell(kSecondMarker);
    // The first entry spells out std::pair because the list takes its element type from it; the
    // bare braces after it could not supply one and are converted to that type.
    for (const auto& [goal, type] : {std::pair{kHouses, BT_House},
                                     {kScoutHutGoal, BT_ScoutHut},
                                     {kTradePostGoal, BT_TradePost},
                                     {kWarehouseGoal, BT_Warehouse},
                                     {kBuildersYardGoal, BT_BuildingYard},
                                     {kWellGoal, BT_Well},
                                     {kArmoryGoal, BT_Armory},
                                     {kSaloonGoal, BT_Saloon},
                                     {kShrineGoal, BT_Shrine},
                                     {kWorkshopGoal, BT_Workshop}})
        AddUnlockPair(goal, type);
    AddHighlight(kFirstCamp);
    AddHighlight(kSecondCamp);

    // The two camp goals carry an empty text and -1 as the next goal, so nothing follows from
    // them. Their next steps, the town goals, are already opened in the same group as the camp
    // goals.
    AddListener(new LPlaceTown(kFirstCamp, firstSite, kFirstMarker, {}, -1));
    AddListener(new LPlaceTown(kSecondCamp, secondSite, kSecondMarker, {}, -1));
    // First link of a chain in which each listener holds the text and goal of the next step:
    // Builder's Yard, ScoutHut, TradePost, Warehouse, farming. The chain is started by
    // UpdateFirstTownGoals once the houses stand. ListBuilding names the building of the next
    // goal, not the one just built.
    AddListener(new LBuild(kBuildersYardGoal, BT_BuildingYard,
                           "Build a Builder's Yard to repair buildings.",
                           "Now is a good time to start exploring the local area for resources."
                           "\n\nBuild a ScoutHut to send out a Scout unit.",
                           kScoutHutGoal))
        ->ListBuilding(BT_ScoutHut);
    AddListener(new LBuild(kScoutHutGoal, BT_ScoutHut, "Build a ScoutHut to discover resources.",
                           "As always this Town will not be able to survive on its own.\n\nBuild "
                           "a TradePost to join it to the trade network and bring essential "
                           "stocks to the Town.",
                           kTradePostGoal))
        ->ListBuilding(BT_TradePost);
    AddListener(new LBuild(kTradePostGoal, BT_TradePost,
                           "Build a TradePost to start a caravan route.",
                           "Effective trade and industry requires suitable storage facilities. "
                           "Your Town has a small storage capacity to start with, but you will "
                           "need much more as the Town grows.\n\nWarehouses expand your Town's "
                           "stores by 1200 units of stock each.",
                           kWarehouseGoal))
        ->ListBuilding(BT_Warehouse);
    // Ends the chain by opening two goals together. The amounts 250 and 100 are written out in
    // this text and again in the two farm trackers below, so they have to be changed in both
    // places.
    AddListener(new LBuild(kWarehouseGoal, BT_Warehouse, "Build a Warehouse to store stock.",
                           "Good work, now to fill your new Warehouse with stock to trade. Farm "
                           "250 Food and 100 Alcohol.",
                           kFarmFood, kFarmAlcohol));
    // This and the next three listeners lead nowhere by themselves. Their goals are handed out as
    // timed hints in UpdateNeedsLessons, so the player can meet them in any order.
    AddListener(
        new LBuild(kSaloonGoal, BT_Saloon, "Build a Saloon to meet Recreation Needs.", {}, -1));
    AddListener(
        new LBuild(kShrineGoal, BT_Shrine, "Build a Shrine to meet Spiritual Needs.", {}, -1));
    AddListener(new LBuild(kArmoryGoal, BT_Armory, "Build an Armory to improve Security.", {}, -1));
    AddListener(new LBuild(kWellGoal, BT_Well, "Build a Well to supply Water.", {}, -1));
    // The 150 in the text has to match the tracker for kMakeGoods below. That goal is one of the
    // two CheckVictory waits for.
    AddListener(new LBuild(kWorkshopGoal, BT_Workshop, "Build a Workshop to manufacture Goods.",
                           "Goods are needed to keep your townsfolk happy and can also be traded "
                           "for more gold than selling the unprocessed Ore.\n\nPut your Workshop "
                           "through its paces and produce 150 Goods.",
                           kMakeGoods));
    // The farm trackers have no follow-up of their own because the next lesson depends on both.
    // UpdateNeedsLessons waits until the two are closed and then opens the popularity goal.
    AddListener(new LResTracker(kFarmFood, GoodFood, 250, "Farm ", {}, -1));
    AddListener(new LResTracker(kFarmAlcohol, GoodAlcohol, 100, "Farm ", {}, -1));
    AddListener(new LResTracker(kMakeGoods, GoodGoods, 150, "Manufacture ", {}, -1));
    // Opens two goals that close by different means: the upgrade is polled in UpdateDaily from the
    // tech level, and the Workshop is watched by its own listener above.
    AddListener(new LResTracker(
                    kMineOre, GoodMinerals, 250, "Mine ",
                    "Now you have a supply of Ore you are well placed to start manufacturing..."
                    "\n\nYou can spend <#ED7>Upgrade Points<#> to obtain new Skills and Buildings "
                    "from the <#ED7>Upgrade Page<#>.\n\nClick <#ED7>Upgrade Points " +
                        IconTag(ICON_UPGRADE_ARROW) +
                        "<#> in the top right of the screen.\n\nChoose the on the " +
                        IconTag(ICON_INDUSTRY) +
                        " INDUSTRY section from the icons on the left. Click on <#ED7>Goods<#> in "
                        "the tech tree to spend your points.\n\nFinally build a Workshop to "
                        "produce Goods from Ore.",
                    kGoodsUpgrade, kWorkshopGoal))
        ->ListBuilding(BT_Workshop);
}

void STutorial2::Begin() {
    // Once, for the new game: the tuned markets are saved with the map, so a restored game must
    // not tune them again.
    TuneSupplyPoints();
    // Both goals are given at once. The camp goal belongs to a listener, while the town goal is
    // closed in OnEvent when a town hall is placed.
    Group(
        "This area is rich in resources and will also provide a good route for trade.\n\nSetup "
        "your first Camp at the marked position on the map. Then click on it once the Settler "
        "arrives and upgrade to a Town.",
        kFirstCamp, kFirstTown);
    // Unlocking the goods node makes it available but does not meet the upgrade goal, which waits
    // for a level above 0. The Mine's node is unlocked here too, while its building type waits for
    // the second town.
    if (TechTree* tree = GetTechTree()) {
        tree->Unlock(TN_Mine);
        tree->Unlock(TN_House);
        tree->Unlock(GoodsNode());
        tree->UnlockBuildingType(BT_TownHall);
    }
}

// Widens the markets for two goods at every supply point, then gives the first two points opposite
// prices so that hauling between them can pay. The changes are multiplied into the present values,
// so a second run would turn a tripled span into one nine times the first.
void STutorial2::TuneSupplyPoints() {
    const CWorldMap* map = GetWorldMap();
    assert(map); // a game is played on its map
    // Counts supply points and not locations, so other kinds of location in the list do not shift
    // which points are treated as first and second.
    int n = 0;
    for (CLoc* loc : map->locations) {
        // The list holds locations of several kinds. The cast gives null for those that are not
        // supply points, and they are skipped.
        auto* point = dynamic_cast<SupplyPoint*>(loc);
        if (!point) continue;
        // Taken by reference so that the changes below reach the market itself and not a copy.
        auto& goods = point->market->goods;
        for (int g : {GoodDates, GoodCotton}) {
            goods[size_t(g)].SurplusSpan *= 3.0f;
            goods[size_t(g)].ShortageSpan *= 3.0f;
        }
        // The factor for Dates is 0.5 here and 1.5 at the second point, and for Cotton the other
        // way round, so each good has one low and one high end. Which point gets which depends on
        // the order of the map's locations. A third point or later keeps its price factors.
        if (n == 0) {
            goods[GoodDates].PriceFactor = 0.5f;
            goods[GoodCotton].PriceFactor = 1.5f;
        } else if (n == 1) {
            goods[GoodDates].PriceFactor = 1.5f;
            goods[GoodCotton].PriceFactor = 0.5f;
        }
        ++n;
    }
}

// Works in three stages: just the first site, then just the second, then anywhere once the second
// camp is closed. The second site is allowed as soon as the first camp is done, even before the
// lesson that asks for it.
bool STutorial2::AllowCampAt(int cell) const {
    if (!IsClosed(kFirstCamp)) return cell == firstSite;
    return cell == secondSite || IsClosed(kSecondCamp);
}

// True from the moment the fire alert opens the repair goal until repairs are paid for.
bool STutorial2::FireDrillActive() const { return IsOpen(kRepair); }

// Asks whether the popularity goal exists and not whether it is open, so the answer stays true
// after the goal has been met.
bool STutorial2::ConsequencesActive() const { return Exists(kPopularity); }

// A goal with a listener takes its text through the base class, so the switch covers just the
// goals this mission runs itself. A new goal without a listener needs a case here.
std::string STutorial2::ObjectiveText(int objective) const {
    if (FindListener(objective)) return Scenario::ObjectiveText(objective);
    switch (objective) {
        case kFirstTown: return "Upgrade the Camp to a Town to unlock new buildings.";
        // The count comes from the constant that UpdateFirstTownGoals tests, so text and rule
        // change together. The profit goal below does the same with its amount.
        case kHouses: return "Build " + IntToText(kHousesNeeded) + " Houses to supply workers.";
        case kPopularity: return "Get 100% Popularity in " + TownNameAt(firstSite) + ".";
        case kSecondTown: return "Upgrade the Camp to a Town.";
        case kGoodsUpgrade: return "Activate the Goods Upgrade.";
        case kRepair: return "Repair a Building.";
        case kRouteBetween: return "Setup a trade route between your towns.";
        case kRoutesToSupply: return "Link both towns to supply points.";
        case kRouteProfit:
            return "Make $" + MoneyText(kProfitNeeded) + " profit trading between your towns.";
        default: return Scenario::ObjectiveText(objective);
    }
}

void STutorial2::ShowFireAlert() {
    GoalList* goals = GetGoalList();
    // The alert is reached from the fire event and also from UpdateDaily right after it starts the
    // staged fire. This test keeps it to one group, however many fires break out.
    if (!goals || goals->HasGoal(kRepair)) return;
    goals->AddGroup(
        "<#F00>* * * URGENT * * *<#>\n\nA building has caught fire!\n\nAs this requires urgent "
        "intervention time has been set to Slow and the view has been changed to show the "
        "burning building. Also a message will appear in the news feed in the bottom left.\n\n"
        "Fires are caused by poor repair, attacks on the settlement, vandalism and arson.\n\nYou "
        "can put out a fire by ordering Emergency Repairs on the building: Right Click " +
            IconTag(ICON_RIGHT_CLICK) +
            " on the building, or use the button in the building's details page.\n\nWhile you "
            "can pay to repair any building, it is much cheaper for non-emergency repairs to "
            "build Builder's Yards.",
        kRepair);
    // Opens the group just added, so it has to follow AddGroup; before it, the last group would be
    // an older lesson.
    goals->OpenLastGroup();
}

// Needs the goods produced and the route profit made, in either order. It runs at the end of the
// daily pass, so the win comes with that pass and not at the instant a goal closes.
void STutorial2::CheckVictory() {
    if (!IsClosed(kMakeGoods) || !IsClosed(kRouteProfit)) return;
    WinMission(
        "MISSION SUCCESS!\n\nCongratulations, your Towns are a blooming example of industry "
        "and trade.\n\nNow you have learnt the basics you will be sent out to a new "
        "territory to try out your new knowledge with less supervision.\n\n");
}

// Counts trades between the two mission towns in either direction and ignores the rest.
// CheckVictory depends on the goal this closes.
void STutorial2::OnCaravanTrade(int fromCell, int toCell, float profit) {
    const bool between = (fromCell == firstSite && toCell == secondSite) ||
                         (fromCell == secondSite && toCell == firstSite);
    if (!between) return;
    GameStats& stats = GetGameStats();
    // The profit is added before the goal is tested, and even while the goal does not exist yet.
    // If 300 was earned before the lesson appeared, a trade of 200 afterwards shows 500 as
    // progress.
    stats.Add(STAT_MISSION, profit);
    if (IsOpen(kRouteProfit) &&
        Goal::SetProgress(int(stats.Get(STAT_MISSION)), kProfitNeeded, kRouteProfit))
        Done(kRouteProfit);
}

// The base class handles the event first. After that, this mission acts on town halls, changed
// routes, fires and repairs; the other building goals are left to their listeners.
void STutorial2::OnEvent(int event, int argument) {
    Scenario::OnEvent(event, argument);
    switch (event) {
        case EVENT_BUILDING_PLACED:
            if (argument != BT_TownHall) break;
            // One town hall cannot close both town goals. The second opens after the popularity
            // goal, which lies at the end of the chain that starts when the first town is made.
            if (IsOpen(kFirstTown)) {
                Done(kFirstTown);
                if (GoalGroup* g = Group("The Tents of a Camp are not suited to the permanent "
                                         "Town. As your Tents are taken down, build some Houses "
                                         "to replace your Worker accommodation.",
                                         kHouses))
                    g->AddBuildingLine(BT_House);
            }
            // Opens three goals together: the Ore tracker belongs to a listener, while the two
            // route goals are judged in UpdateRouteGoals and can open again after being met.
            if (IsOpen(kSecondTown)) {
                Done(kSecondTown);
                Group(
                    "There is Ore hidden somewhere in these mountains. Scout it out, then build "
                    "Mines to extract it.\n\nYour new Town needs a supply of Food, connect your "
                    "two Towns with a Caravan Route to start trading Food.\n\nWhen you build a "
                    "Trade Post a Caravan is automatically setup on a Trade Route.\n\nIf you "
                    "would like to change the automatic route to a new destination, go to the "
                    "Map View and click on the caravan and choose <#ED7>Set Caravan "
                    "Destination<#>. Left click to set waypoints and end on a Town or Supply "
                    "Point arrow. Right click to clear waypoints.\n\n<i1>N.B. Keep an eye on "
                    "the Need dashboard in the bottom left. If your town has any problems, "
                    "remember the infrastructure you built in your first Town to solve "
                    "them.<i0>",
                    kMineOre, kRouteBetween, kRoutesToSupply);
                // Mines become available with the lesson that asks for Ore, although their tech
                // node was unlocked at the start.
                if (TechTree* tree = GetTechTree()) tree->UnlockBuildingType(BT_Mine);
            }
            break;
        // Runs the daily pass at once, so the route goals react to a changed route without waiting
        // for the next day. It is the whole pass, not just the route rules.
        case EVENT_CARAVAN_ROUTE_CHANGED: UpdateDaily(); break;
        case EVENT_BUILDING_ON_FIRE: ShowFireAlert(); break;
        case EVENT_REPAIRS_PAID: Done(kRepair); break;
        default: break;
    }
}

// The base pass goes first so that the listeners are up to date before this mission's rules read
// their goals. The first town, the routes and the needs lessons follow, and the victory check
// closes the pass so that it sees what was met on the way.
void STutorial2::UpdateDaily() {
    Scenario::UpdateDaily();
    PayEmergencyFunds();
    if (IsOpen(kGoodsUpgrade))
        if (const TechTree* tree = GetTechTree(); tree && tree->Level(GoodsNode()) > 0)
            Done(kGoodsUpgrade);

    // Null until a town stands on the first site. The house and popularity goals and the staged
    // fire wait for it, while the route and needs rules run regardless.
    Town* first = TownOn(firstSite);
    if (first) UpdateFirstTownGoals(*first);
    UpdateRouteGoals();
    UpdateNeedsLessons();
    // The fire is staged once, after the goods made have passed the threshold; reaching it exactly
    // is not enough. If another fire has already raised the alert, the repair goal exists and no
    // fire is staged.
    if (!Exists(kRepair) && first && GetGameStats().Get(STAT_MADE + GoodGoods) > kFireThreshold) {
        first->StartFire(false);
        ShowFireAlert();
    }
    CheckVictory();
}

void STutorial2::UpdateFirstTownGoals(Town& first) {
    // Counts the houses of the first town alone. Meeting the goal opens the Builder's Yard goal,
    // which starts the chain of building listeners.
    if (IsOpen(kHouses) &&
        Goal::SetProgress(first.CountBuildingsOfType(BT_House), kHousesNeeded, kHouses)) {
        Done(kHouses);
        if (GoalGroup* g = Group("The harsh environment of the wilderness takes a toll on your "
                                 "town. Over time your buildings will need repairs to keep them "
                                 "fit for purpose.\n\nThe Builders Yard maintains the condition "
                                 "of your Town, and also speeds construction of new "
                                 "buildings.\n\n",
                                 kBuildersYardGoal))
            g->AddBuildingLine(BT_BuildingYard);
    }
    if (IsOpen(kPopularity)) {
        const Hazard* popularity = first.GetHazard(HZ_Popularity);
        // The fraction is cut off, so a ratio of 0.995 shows as 99 and the goal needs the full
        // 1.0. A town without this hazard entry counts as 0.
        const int percent = popularity ? int(popularity->Ratio() * 100.0f) : 0;
        if (Goal::SetProgress(percent, 100, kPopularity)) {
            // Closing the goal opens both steps for the second town, the camp and its upgrade, in
            // one group.
            Done(kPopularity);
            Group("Good work governor, the people of " + first.Name +
                      " appreciate your efforts enriching the Town's life.\n\nNow this Town is "
                      "secure it is time to search further East for more resources and Trade "
                      "opportunities.\n\nFound a new Town at the marked location on the map.",
                  kSecondCamp, kSecondTown);
        }
    }
}

// Judges the two route goals afresh on every pass. It asks whether the goal is in the list and not
// whether it is open, because a met goal must open again when the caravan that met it is sent
// elsewhere.
void STutorial2::UpdateRouteGoals() {
    if (GoalList* goals = GetGoalList(); goals && goals->HasGoal(kRouteBetween)) {
        if (CaravanRouteExists(firstSite, secondSite))
            Done(kRouteBetween);
        else
            goals->ReopenGoal(kRouteBetween);
    }
    if (GoalList* goals = GetGoalList(); goals && goals->HasGoal(kRoutesToSupply)) {
        // Each town adds 0 or 1. Two caravans from one town make 1, which is not enough, and one
        // from each town makes 2. If a route is later turned away the sum falls to 1 and the goal
        // reopens.
        const int linked =
            int(SendsCaravanToSupply(firstSite)) + int(SendsCaravanToSupply(secondSite));
        if (Goal::SetProgress(linked, 2, kRoutesToSupply))
            Done(kRoutesToSupply);
        else
            goals->ReopenGoal(kRoutesToSupply);
    }
    // Both route goals have to be closed in the same pass to bring the profit lesson. Once that
    // lesson is there, losing a route reopens its own goal but does not withdraw this one.
    if (IsClosed(kRouteBetween) && IsClosed(kRoutesToSupply) && !HasGoalOrGroup(kRouteProfit))
        Group(
            "Your Towns are well matched to generate a trading profit along the route between "
            "them. Each produces resources needed by the other, and by trading Food and Ore "
            "between them both will become stronger.\n\nAlso some stocks from the Supply "
            "Points off-map can be profitably traded along the route. On the Map View click on "
            "the stock names on the left to check the prices of a stock at each trading "
            "location - where the prices differ by a large margin good profits can be made by "
            "connecting the locations with trade routes.\n\nFor now, aim to make a profit of $" +
                MoneyText(kProfitNeeded) + " along the route between your Towns.",
            kRouteProfit);
}

// Holds two steps in reverse order: the lower block opens the popularity lesson, and the upper one
// sends the four needs lessons. On the pass that opens popularity the upper block has already been
// passed, so the hints come on a later pass.
void STutorial2::UpdateNeedsLessons() {
    // The needs lessons follow once the player has read the one on popularity.
    if (!HasGoalOrGroup(kWellGoal) && IsGoalHighlighted(kPopularity)) {
        // The days are delays that spread the hints out: the Well at once, then the Armory, the
        // Saloon and the Shrine at 30, 60 and 90. The text is a std::string because the Armory's
        // is put together at run time with an icon tag.
        const struct {
            int goal, type, days;
            std::string text;
        } lessons[] = {
            {kWellGoal, BT_Well, 0,
             "People need clean water to live.\n\nWells will serve this need."},
            {kArmoryGoal, BT_Armory, 30,
             "The Town needs law, and protection from roaming enemies.\n\nThe Armory provides a "
             "store of weapons to arm a militia of Townsfolk.\n\nKeep an eye on the Security "
             "Icon " +
                 IconTag(HazardIconId(HZ_Security)) +
                 " in the needs dashboard, if it is yellow or red build more Armories."},
            {kSaloonGoal, BT_Saloon, 60,
             "After a long day's work your people need a place to kick back and have fun.\n\nThe "
             "Saloon offers a source of Recreation through Alcohol, music and gambling."},
            {kShrineGoal, BT_Shrine, 90,
             "Your people need a place of rest and contemplation.\n\nThe Shrine meets the Towns "
             "Spiritual needs."},
        };
        // All four hints are queued in one go, and the Well goal stands for the whole set in the
        // guard above. The Well therefore has to stay among them without a delay, or the set could
        // be queued again.
        for (const auto& lesson : lessons)
            AddHint(lesson.text, lesson.goal, lesson.days, lesson.type);
    }
    // Waits for both farm goals, whichever closes last, and checks that the popularity lesson has
    // not been given before.
    if (IsClosed(kFarmFood) && IsClosed(kFarmAlcohol) && !HasGoalOrGroup(kPopularity))
        Group(
            "Your Town is starting to work productively, but the citizens are grumbling and "
            "unhealthy.\n\nYou can see how your townsfolk feel about things in the <#ED7> Needs "
            "Dashboard<#> in the bottom left of the screen.\n\nI will send you instructions of "
            "how you can meet your people's needs. Construct these buildings as you see fit and "
            "improve the people's morale!",
            kPopularity);
}

void STutorial2::UpdateHudButtons() {
    const Game* game = GetGame();
    assert(game); // a mission's script runs inside its game
    // The tabs belong to the town view, so with no current town there is nothing to set.
    if (!game->GetCurrentTown()) return;
    // The needs dashboard appears once the popularity lesson exists and its goal is highlighted,
    // the same sign that releases the needs hints.
    ShowHazardView(Exists(kPopularity) && IsGoalHighlighted(kPopularity));
    for (int category = 0; category < BuildingCategoryCount; ++category) {
        bool offered = false;
        // The loop ends at the first type of the category that is not locked, since one is enough
        // to show the tab. Missing rows are passed over, and a category without any rows stays
        // hidden.
        for (int t = 0; t < BuildingTableRows && !offered; ++t) {
            const BuildingType* row = GetBuildingType(t);
            offered = row && row->Category == category && !IsBuildingLocked(t);
        }
        ShowCategoryTab(category, offered);
    }
}
