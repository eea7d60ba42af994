// Mission 0, the first tutorial: one camp, step by step, every goal its own rule.
#include <cassert>
#include <algorithm>

#include "core/text_format.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/ledger_type.h"
#include "economy/markup.h"
#include "economy/town.h"
#include "missions/campaign.h"
#include "missions/goal_list.h"
#include "missions/mission_view.h"
#include "missions/tech_tree.h"
#include "missions/tech_type.h"
#include "missions/tutorials.h"
#include "render/icon_type.h"
#include "render/render_map.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "world/game_hud.h"
#include "world/game_stats.h"
#include "world/player.h"
#include "world/world_map.h"

namespace {

// Goals.
enum : int {
    // The numbers are used as values, not just as labels: they index kTitles and set the size of
    // the completion bonus. Renumbering a goal therefore changes both its title and its pay, and a
    // new goal needs a matching entry in kTitles.
    kPlaceCamp = 0,
    kSettlerArrives = 1,
    kSpeedUp = 2,
    kViewCamp = 3,
    kZoomIn = 4,
    kBuildTradePost = 5,
    kBuildScoutHut = 6,
    kBuildTent = 7,
    kBuildFarm = 8,
    kStaffFarm = 9,
    kFindFood = 10,
    kBackToMap = 11,
    kFarmFood = 12,
    kTrade = 13,
};

// Building types.

std::string Continue(bool grey) {
    // The prompt begins with a tab, which the grey form below has to take into account.
    const std::string prompt =
        "\t<i1>Right Click  <i0>" + IconTag(ICON_RIGHT_CLICK) + "<i1> to continue<i0>";
    // The grey form drops the prompt's own tab with substr(1) and writes one before the colour
    // tag, so both forms start with exactly one tab and line up alike.
    return grey ? "\t<#888>" + prompt.substr(1) + "<#>" : prompt;
}

// Indexed by goal number, so the order must follow the enum above. The two null entries, 12 and
// 13, are goals whose text holds a sum of money; ObjectiveText builds those before it looks here.
const char* const kTitles[14] = {
    "Setup a camp at the marked location.",
    "Wait for settler to reach the camp site.",
    "Hold TAB to speed up time.",
    "Click on the camp to view it.",
    "Zoom in on your Town.",
    "Build a TradePost to start a trade route.",
    "Build a ScoutHut to explore the region.",
    "Build a Tent to attract migrants.",
    "Build a Farm to grow Food.",
    "Supply your farm with a workforce.",
    "Find some natural resources near your camp.",
    "Return to the map view by pressing the Space Bar.",
    nullptr, // with the amount
    nullptr,
};

using tutorial::Done;
using tutorial::Exists;
using tutorial::Group;
using tutorial::IsClosed;
using tutorial::IsOpen;

// The most workers any of the human's farms has.
int BusiestFarm() {
    const Game* game = GetGame();
    // Starts at 0, which is also the answer when the human has no farm. The result is a maximum
    // and not a sum: farms with 3 and 5 workers give 5, so the staffing goal asks for one full
    // farm and cannot be met by spreading workers over several.
    int most = 0;
    assert(game); // a mission's script runs inside its game
    for (const Town* t : game->towns) {
        if (t->Owner != HUMAN_PLAYER) continue;
        for (const Building* b : t->Buildings)
            if (b->Type == BT_Farm) most = std::max(most, b->Workers);
    }
    return most;
}

// The farm line of the food lesson: the farm's building line under the good's name.
std::string FarmFoodLine() {
    const BuildingType* farm = GetBuildingType(BT_Farm);
    // Without the farm's row there is no price or category to show, so the line is left empty.
    if (!farm) return {};
    // The category is used as an index into CategoryKeywords and as an offset for the icon, so it
    // is forced into 0 to 11 first. A category of 2 gives icon 18, and one of 12 would be treated
    // as 11 and give icon 27.
    const int category = std::clamp(farm->Category, 0, 11);
    return "    <#ED7>Farm - Food     $" + MoneyText(farm->Cost) + "<#>     " +
           PoundIconTag(category + 16) + " <#888>" + CategoryKeywords[category] + "<#>";
}

// Scans the building table until it meets an unlocked type of the category. Missing rows are
// skipped, and a category with no rows at all counts as having nothing unlocked. UpdateHudButtons
// uses this to avoid showing an empty tab.
bool CategoryHasUnlockedType(int category) {
    for (int t = 0; t < BuildingTableRows; ++t) {
        const BuildingType* row = GetBuildingType(t);
        if (row && row->Category == category && IsBuildingTypeUnlocked(t)) return true;
    }
    return false;
}

} // namespace

// --- STutorial1

void STutorial1::SetupObjectives() {
    // Pairs each of the four building goals with the type it asks for. The same types are matched
    // again in OnEvent when a building is placed, so the two places have to agree.
    AddUnlockPair(kBuildTradePost, BT_TradePost);
    AddUnlockPair(kBuildScoutHut, BT_ScoutHut);
    AddUnlockPair(kBuildTent, BT_Tent);
    AddUnlockPair(kBuildFarm, BT_Farm);
    AddHighlight(kPlaceCamp);
    const Game* game = GetGame();
    // The marked cell is looked up once and kept, because the camp rule and the camp events all
    // compare against it. It is -1 when there is no game or the map has no markers, and Begin
    // tests for that before it moves the view.
    campSite = game && !game->markers.empty() ? game->markers[kMarker].cell : -1;
}

// Opens the first lesson, turns the marker on and frames the site. It reads campSite, so
// SetupObjectives has to run before it.
void STutorial1::Begin() {
    if (GoalList* goals = GetGoalList()) {
        goals->AddGroup(
            "Welcome to the Kelvarine governor. I will guide you through your first months in "
            "these lands.\n\nYou can check your current objectives in the top right of the "
            "screen. You can see these instructions again by clicking on the scroll " +
                AtTag(20) +
                " by the objective.\n\nYou can also use the Q key to open new messages, and the "
                "buttons on the right to view old messages.\n\nClick on the cross on the map to "
                "place your Camp.\n\n" +
                Continue(false),
            kPlaceCamp);
        goals->showOnMenuClose = true;
    }
    if (GameHud* hud = GetGameHud()) hud->SetSideBarPage(2);
    MarkerOn(kMarker);
    // The map opens on the marked site, closer than the whole-map view it would fit to.
    if (CRenderMap* map = GetRenderMap(); map && campSite >= 0) {
        // The pan is the site's position negated: a centre at (120, 40) gives a pan of (-120,
        // -40), which brings the site to the middle of the view.
        const WorldPos centre = map->CellCentre(campSite);
        map->PanX = -centre.x;
        map->PanY = -centre.y;
        // Doubles whatever scale the map has now, so running this a second time would zoom in by
        // four.
        map->PixelsPerUnit *= 2.0f;
        // Cleared so that the pending whole-map fit does not replace the pan and zoom just set.
        FitPending = false;
    }
}

// Until the first goal is closed the marked cell is the one place a camp may go, which keeps the
// player on the lesson's path. Afterwards the rule lets every cell through.
bool STutorial1::AllowCampAt(int cell) const { return IsClosed(kPlaceCamp) || cell == campSite; }

// Goals with an amount come first, then the fixed titles, then the base class for numbers this
// mission does not know. The amounts are the same constants UpdateDaily tests, so the wording and
// the goal cannot drift apart. The bound of 14 is the length of kTitles and has to grow with it.
std::string STutorial1::ObjectiveText(int objective) const {
    if (objective == kFarmFood) return "Farm $" + MoneyText(kFoodSales) + " of Food";
    if (objective == kTrade) return "Trade $" + MoneyText(kTradeTotal) + " over Caravan Route";
    if (objective >= 0 && objective < 14 && kTitles[objective]) return kTitles[objective];
    return Scenario::ObjectiveText(objective);
}

void STutorial1::PayObjectiveBonus(int objective) {
    // Later goals pay more because the goal's number is part of the sum: goal 1 pays 1250, goal 10
    // pays 3500 and goal 13 pays 4250.
    const float amount = float(objective * 250 + 1000);
    if (Player* human = GetPlayer(HUMAN_PLAYER))
        human->AddMoney(nullptr, amount, LedgerTotal, "Objective Bonus");
    AddMessage("$" + MoneyText(amount) + " Objective Completion Bonus!");
}

// Called after either of the two last goals is done. They can finish in any order: the first call
// returns early and the second wins the mission. Done has to come before this call, or the goal
// just met would still count as unfinished.
void STutorial1::CheckVictory() {
    if (!IsClosed(kFarmFood) || !IsClosed(kTrade)) return;
    WinMission(
        "MISSION SUCCESS!\n\nCongratulations, your Camp is a success!\n\nYou still have much "
        "to learn, so hurry to your next assignment!\n\n<#ED7><i1>Completing Missions "
        "earns Upgrade Points to improve your Skills and Buildings!<i0><#>");
}

// The base class sees the event first, then this mission's own rules. What the argument means
// depends on the event: a cell for the two camp events, a building type when one is placed or
// finished, and a good when a resource is found.
void STutorial1::OnEvent(int event, int argument) {
    Scenario::OnEvent(event, argument);
    switch (event) {
        case EVENT_CAMP_SET_UP: OnCampSetUp(argument); break;
        case EVENT_SETTLER_MADE_CAMP: OnSettlerMadeCamp(argument); break;
        case EVENT_ENTERED_LOCATION_VIEW: OnEnteredTown(); break;
        case EVENT_LOCATION_ZOOMED_IN: OnZoomedIn(); break;
        case EVENT_ENTERED_WORLD_MAP:
            // The player may visit the map long before the scout lesson asks for it. The test for
            // an open goal means that such early visits do not count.
            if (IsOpen(kBackToMap)) Done(kBackToMap);
            break;
        case EVENT_BUILDING_PLACED:
            // Placing a building is enough to meet its build goal. The lesson that follows waits
            // for the building to be finished and is handled in OnBuildingFinished.
            if (argument == BT_TradePost) Done(kBuildTradePost);
            if (argument == BT_ScoutHut) Done(kBuildScoutHut);
            if (argument == BT_Farm) Done(kBuildFarm);
            // The view-camp goal is added when the settlers arrive, so a Tent placed before that
            // moment does not count towards the goal.
            if (argument == BT_Tent && Exists(kViewCamp)) Done(kBuildTent);
            break;
        case EVENT_BUILDING_FINISHED: OnBuildingFinished(argument); break;
        case EVENT_RESOURCE_DISCOVERED: OnResourceFound(argument); break;
        default: break;
    }
}

// Closes the first goal, removes the marker and opens two goals at once. The settlers' arrival is
// reported by an event, while the speed goal is polled in UpdateDaily. Camps elsewhere and repeats
// of the event are ignored.
void STutorial1::OnCampSetUp(int cell) {
    if (cell != campSite || IsClosed(kPlaceCamp)) return;
    Done(kPlaceCamp);
    MarkerOff(kMarker);
    Group(
        "Your orders have been sent successfully.\n\nA company party has been deployed "
        "to this region. These settlers will travel to your chosen location and setup "
        "your first camp site from which we can base our operations in this area.\n\n"
        "It will be several weeks before the settlers arrive, you can make time pass "
        "more quickly by using the time controls at the top left of the screen...\n\n"
        "   " +
            AtTag(0) + "\tP Pause\n\r   " + AtTag(1) + "\tF1,F2,F3 Slow,Normal,Fast Speeds\n\r   " +
            AtTag(3) + "\tHold TAB for Fast Time\n\n" + Continue(true),
        kSettlerArrives, kSpeedUp);
}

void STutorial1::OnSettlerMadeCamp(int cell) {
    // The test for a closed goal has to stand before Done and the payment, otherwise a repeated
    // event would pay the bonus and add the lesson again.
    if (cell != campSite || IsClosed(kSettlerArrives)) return;
    Done(kSettlerArrives);
    PayObjectiveBonus(kSettlerArrives);
    // The name is read from the map when the camp exists, since the lesson quotes it twice.
    const std::string name = TownNameAt(campSite);
    Group(
        "Your settlers have arrived and are putting up a Tent at the campsite.\n\nThe "
        "settlers have named this camp " +
            name + ".\n\n" + name +
            " now lays claim to the surrounding lands up to the blue boundary line.\n\n"
            "Next, click on the Camp on the map to manage it in the Town View.\n\n" +
            Continue(true),
        kViewCamp);
}

// The event's argument is not used: the first entry into a town view closes the goal, and later
// entries return at once.
void STutorial1::OnEnteredTown() {
    if (IsClosed(kViewCamp)) return;
    Done(kViewCamp);
    Group(
        "You can move down to get a close look at your Town, or up to a Bird's Eye view "
        "by changing your viewpoint.\n\nUse the Mouse Wheel or PageUp/PageDown to move "
        "up and down.\n\nYou can also move around your Town if you need to using the W "
        "A S D keys.",
        kZoomIn);
}

// Ends the camera lessons and starts the building lessons. The Scout Hut's node is unlocked here
// together with the text that asks for the hut, and UpdateHudButtons keeps tab 2 hidden as long as
// the hut is locked.
void STutorial1::OnZoomedIn() {
    if (IsClosed(kZoomIn)) return;
    Done(kZoomIn);
    // Group can give back a null pointer, so the result is tested before the building line is
    // added to it.
    if (GoalGroup* g =
            Group("You have a rough map of the surrounding area, but in order to place Farms or "
                  "Mines you will need a detailed survey.\n\nYou can build a Scout Hut to send "
                  "out a Scout party to investigate the local area.\n\nClick the RESOURCES "
                  "Category " +
                      PoundIconTag(ICON_RESOURCES) +
                      " to the left of the screen then click on the <#ED7>Scout Hut<#> button."
                      "\n\nClick on the ground in the 3D view of your town to place the hut "
                      "anywhere you like.\n\nFinally, right click  " +
                      IconTag(ICON_RIGHT_CLICK) +
                      " to exit build mode.\n\nA scaffold will be erected, and in a few days "
                      "time the Scout Hut will be ready.",
                  kBuildScoutHut))
        g->AddBuildingLine(BT_ScoutHut);
    if (TechTree* tree = GetTechTree()) tree->Unlock(TN_ScoutHut);
}

// Moves the story on when the first building of a type is finished. Each branch checks for a goal
// that its own lesson creates, so a second Scout Hut, Farm or Trade Post adds nothing. Types
// without a branch are ignored.
void STutorial1::OnBuildingFinished(int type) {
    if (type == BT_ScoutHut && !HasGoalOrGroup(kBackToMap)) {
        Group(
            "Building of your new Scout Hut is now complete. Unemployed workers will "
            "now be hired and trained to work as scouts.\n\nMove your mouse over the "
            "hut to see its Workforce levels.\n\nOnce the hut is fully staffed it will "
            "send a Scout unit into the world to explore.\n\nPress the Space Bar to "
            "switch between the Town and Map views to see your new Scout on the Map.\n\n"
            "Speed time while your Scout searches for resources around your camp site.",
            kBackToMap, kFindFood);
    } else if (type == BT_Farm && !HasGoalOrGroup(kStaffFarm)) {
        // Two goals share this lesson. Staffing is measured daily from the farm's workers, while
        // the Tent goal closes as soon as a Tent is placed, so the Tent goal can be met well
        // before the staffing goal it serves.
        if (GoalGroup* g =
                Group("Your new Farm is ready to go. However you will need more Workers to let "
                      "it operate at full capacity.\n\nYou can attract new Workers to your Camp "
                      "by building Tents. Click on the HOUSING Category " +
                          PoundIconTag(ICON_HOUSING) +
                          " and build a Tent.\n\nOnce the Tent is complete you will start "
                          "attracting migrant workers from afar to join your workforce.\n\nAlso "
                          "note you can check your housing and workforce levels in the middle of "
                          "the side-bar when you click on the HOUSING Category " +
                          PoundIconTag(ICON_HOUSING) + ".",
                      kStaffFarm, kBuildTent))
            g->AddBuildingLine(BT_Tent);
    } else if (type == BT_TradePost && !HasGoalOrGroup(kTrade)) {
        Group(
            "Your Trade Post is completed. It will buy Camels and set a route "
            "automatically once its workforce is full.\n\nNow watch your Caravan in "
            "action and Trade $" +
                MoneyText(kTradeTotal) + " of stock over your new trade route.",
            kTrade);
    }
}

void STutorial1::OnResourceFound(int good) {
    // Discoveries of other goods, and further finds of Food once the goal is closed, change
    // nothing here.
    if (good != GoodFood || IsClosed(kFindFood)) return;
    Done(kFindFood);
    PayObjectiveBonus(kFindFood);
    // The Farm's line is added as ready text from FarmFoodLine and not with AddBuildingLine,
    // because the button the player has to look for carries the name of the good.
    if (GoalGroup* g =
            Group("Your Scouts discovered a good location to grow Food!\n\nWe should exploit "
                  "this natural resource by building a Farm.\n\nThe farming operations in your "
                  "territory are represented by Farm buildings in your settlement, so when you "
                  "build a Farm in your town it will automatically start working the resources "
                  "where they are found.\n\nClick the RESOURCES Category " +
                      PoundIconTag(ICON_RESOURCES) +
                      " and build a Farm - choose the <#ED7>Food<#> button and place the Farm "
                      "on the ground.\n\nBelow the building buttons you can see a record of "
                      "what resources are available within the settlement's boundaries, "
                      "compared to how many buildings are tapping each resource. You may build "
                      "more buildings than you have resource sites - but the efficiency of "
                      "each will drop.",
                  kBuildFarm))
        g->AddText(FarmFoodLine());
}

// Checks the goals that no event reports here: game speed, farm staffing, food sales and caravan
// trade. Each is skipped unless open, so its bonus is paid once and its follow-up lesson is added
// once.
void STutorial1::UpdateDaily() {
    // No listeners and no bonus objective: the base pass has nothing to do here.
    if (IsOpen(kSpeedUp) && GetGameSpeed() > 1) Done(kSpeedUp);
    PayEmergencyFunds();
    if (IsOpen(kStaffFarm)) {
        const BuildingType* farm = GetBuildingType(BT_Farm);
        // Measures the busiest farm against the capacity of the type. With a capacity of 10 and
        // farms holding 6 and 7 workers, the goal shows 7 of 10 and stays open.
        if (Goal::SetProgress(BusiestFarm(), farm ? farm->Capacity : 0, kStaffFarm)) {
            Done(kStaffFarm);
            PayObjectiveBonus(kStaffFarm);
            if (GoalGroup* g = Group(
                    "Good work, the Farm is now fully supplied with labourers. Let them get on "
                    "with their work and harvest $" +
                        MoneyText(kFoodSales) +
                        " of Food.\n\nNow - you have a supply of Food, but there are many other "
                        "things the settlement requires that we must gain by trade.\n\nBuilding "
                        "a Trade Post will create a Caravan that can trade with other towns or "
                        "even other nations beyond this region.",
                    kFarmFood, kBuildTradePost))
                g->AddBuildingLine(BT_TradePost);
        }
    }
    if (IsOpen(kFarmFood)) {
        const PlayerHuman* human = GetGame() ? GetGame()->GetHuman() : nullptr;
        // Sums the all-time ledger by label, so food sold before this goal opened counts as well.
        // The label has to match the one the sales are booked under letter for letter; a different
        // spelling would add up to nothing. With no human player the sum is 0.
        const double sold =
            human ? human->ledger.Get(LedgerAllTime).SumLabel("Industry Sell Food") : 0.0;
        // The cast drops the fraction, so sales of 499.9 count as 499 and the target must be
        // reached in whole units.
        if (Goal::SetProgress(int(sold), kFoodSales, kFarmFood)) {
            Done(kFarmFood);
            PayObjectiveBonus(kFarmFood);
            CheckVictory();
        }
    }
    // Follows the same order as the food goal: progress, Done, bonus, and then the victory check
    // that depends on Done.
    if (IsOpen(kTrade) &&
        Goal::SetProgress(int(GetGameStats().Get(STAT_GOODS_UNPROFITABLE)), kTradeTotal, kTrade)) {
        Done(kTrade);
        PayObjectiveBonus(kTrade);
        CheckVictory();
    }
}

// Shows a small set of category tabs that grows with the lessons. Categories 0, 2 and 4 are
// candidates and the rest stay hidden.
void STutorial1::UpdateHudButtons() {
    ShowHazardView(false);
    HideWorldBarButtonsButFirst();
    for (int category = 0; category < BuildingCategoryCount; ++category) {
        bool shown = category == 0 || category == 2 || category == 4;
        // Category 2 waits for the Scout Hut even if another of its types is already unlocked, so
        // the tab appears together with the lesson that explains it.
        if (category == 2 && !IsBuildingTypeUnlocked(BT_ScoutHut)) shown = false;
        // A candidate still needs at least one unlocked type. Category 4, for example, stays
        // hidden until something in it can be built.
        ShowCategoryTab(category, shown && CategoryHasUnlockedType(category));
    }
}
