// The command dispatcher on a small game: what each command does to the world, the values it
// refuses, and the town commands' owner check.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "economy/money_fixture.h"
#include "world_fixture.h"

#include "economy/building_type.h"
#include "economy/market_town.h"
#include "economy/population.h"
#include "economy/town_events.h"
#include "ui/panel_type.h"
#include "missions/goal_list.h"
#include "sound/sound_type.h"
#include "ui/hud.h"
#include "ui/ui_root.h"
#include "world/battle.h"
#include "world/camp.h"
#include "world/game_clock.h"
#include "world/player_commands.h"
#include "world/sector.h"
#include "world/unit.h"

namespace {

class Commands : public moneytest::MoneyGame {
protected:
    Commands() {
        hud = CreateGameAndHUD();
        FillMap(*GetRenderMap(), {"........", "........", "........", "........"});
        game.currentTown = 0;
        Human().cash = 100000;
        CancelUISound();
    }
    ~Commands() override {
        delete hud;
        ClearHUD();
        ResetGameClockState();
        CancelUISound();
    }
    void Send(int command, int value, int button = 1) {
        game.HandleCommand(UICommand{GameCommand(command), value}, button);
    }
    Unit* AddCaravan() {
        auto* u = new Unit;
        u->Init(0, UNIT_CARAVAN, WorldPos{1.0f, 1.0f});
        u->camelsWanted = 10;
        game.units.push_back(std::unique_ptr<Unit>(u));
        return u;
    }

    HUD* hud = nullptr;
};

TEST_F(Commands, TownCommandsChangeTheCurrentTown) {
    struct Case {
        int command, value;
        std::function<int()> read;
        int before, after;
    } cases[] = {
        {CMD_TAX_UP, 0, [&] { return town->Economy->taxRate; }, 20, 25},
        {CMD_TAX_DOWN, 0, [&] { return town->Economy->taxRate; }, 20, 15},
        {CMD_SLAVE_UPKEEP_UP, 0, [&] { return town->Economy->slaveUpkeepRate; }, 45, 50},
        {CMD_SLAVE_UPKEEP_DOWN, 0, [&] { return town->Economy->slaveUpkeepRate; }, 45, 40},
        {CMD_WAGE_UP, 0, [&] { return town->Economy->wageRate; }, 100, 105},
        {CMD_WAGE_DOWN, 0, [&] { return town->Economy->wageRate; }, 100, 95},
        {CMD_RESERVE_DAY_MORE, 0, [&] { return town->Market->ReserveDays; }, 180, 181},
        {CMD_RESERVE_DAY_FEWER, 0, [&] { return town->Market->ReserveDays; }, 180, 179},
        {CMD_RESERVE_MONTH_MORE, 0, [&] { return town->Market->ReserveDays; }, 180, 210},
        {CMD_RESERVE_MONTH_FEWER, 0, [&] { return town->Market->ReserveDays; }, 180, 150},
    };
    for (const Case& c : cases) {
        town->Economy->taxRate = 20;
        town->Economy->slaveUpkeepRate = 45;
        town->Economy->wageRate = 100;
        town->Market->ReserveDays = 180;
        ASSERT_EQ(c.read(), c.before) << c.command;
        Send(c.command, c.value);
        EXPECT_EQ(c.read(), c.after) << c.command;
        // A rival's town (after a capture) takes no orders.
        town->Owner = 3;
        Send(c.command, c.value);
        EXPECT_EQ(c.read(), c.after) << c.command;
        town->Owner = 0;
    }
    town->Market->ReserveDays = 350;
    Send(CMD_RESERVE_MONTH_MORE, 0);
    EXPECT_EQ(town->Market->ReserveDays, 360);
}

TEST_F(Commands, ViewSpeedPanelAndReportValuesAreChecked) {
    Send(CMD_GAME_SPEED, 2);
    EXPECT_EQ(GetGameSpeed(), 2);
    for (int bad : {-1, 5, 1000}) {
        Send(CMD_GAME_SPEED, bad);
        EXPECT_EQ(GetGameSpeed(), 2) << bad;
    }
    Send(CMD_FINANCE_REPORT, 1);
    Send(CMD_FINANCE_REPORT, 3);
    EXPECT_EQ(game.reportPeriod, 1);
    EXPECT_EQ(game.reportScope, 3);
    Send(CMD_FINANCE_REPORT, 7);
    EXPECT_EQ(game.reportPeriod, 1);
    EXPECT_EQ(game.reportScope, 3);
    Send(CMD_FINANCE_DETAIL, 2 * 256 + 3);
    EXPECT_EQ(game.reportSector, 2);
    for (int bad : {5 * 256 + 3, -256, 1 << 20}) {
        Send(CMD_FINANCE_DETAIL, bad);
        EXPECT_EQ(game.reportSector, 2) << bad;
    }
    Send(CMD_SHOW_PANEL, 3);
    EXPECT_EQ(hud->panelPage, 3);
    Send(CMD_SHOW_PANEL, 11);
    EXPECT_EQ(hud->panelPage, 3);
    Send(CMD_CLOSE_PANEL, 0);
    EXPECT_EQ(hud->panelPage, -1);
    Send(CMD_TRADE_GOOD, 4);
    EXPECT_EQ(game.tradeGood, 4);
    EXPECT_FALSE(game.caravanListShown);
    Send(CMD_TRADE_GOOD, 20);
    EXPECT_EQ(game.tradeGood, 4);
    Send(CMD_CARAVAN_LIST, 0);
    EXPECT_TRUE(game.caravanListShown);
    Send(CMD_WORLD_MAP, 0);
    EXPECT_EQ(game.viewMode, VIEW_WORLDMAP);
    // The interface's click sound of every command.
    EXPECT_GE(RequestedUISound(), SOUND_COMMAND);
}

TEST_F(Commands, SaveAndLoadSlotsAreChecked) {
    // A player slot saves and says so; the quick and auto slots and made-up ones do nothing.
    Send(CMD_SAVE_SLOT, 4);
    EXPECT_EQ(CountMessages("Game Saved"), 1);
    EXPECT_EQ(CountMessages("Save failed"), 0);
    for (int bad : {-1, 0, 2, 3, 13, 99}) Send(CMD_SAVE_SLOT, bad);
    EXPECT_EQ(CountMessages("Game Saved"), 1);
    EXPECT_EQ(CountMessages("Save failed"), 0);
    Send(CMD_LOAD_SLOT, 13);
    EXPECT_EQ(CountMessages("Load failed"), 0);
}

TEST_F(Commands, LoansTakeOnlyTheOfferedAmounts) {
    const int offer = Human().LoanOffer();
    ASSERT_GT(offer, 0);
    Send(CMD_LOAN_CHANGE, 1000000); // a made-up link
    EXPECT_EQ(Human().loanBalance, 0);
    Send(CMD_LOAN_CHANGE, offer);
    EXPECT_EQ(Human().loanBalance, offer);
    EXPECT_EQ(Human().loanCount, 1);
    Send(CMD_LOAN_CHANGE, -1);
    EXPECT_EQ(Human().loanBalance, offer);
    Send(CMD_LOAN_CHANGE, -Human().RepayOffer());
    EXPECT_EQ(Human().loanBalance, 0);
    EXPECT_EQ(Human().loanCount, 0);
}

TEST_F(Commands, UpgradeRefusesAtTheTopLevelAndWithoutTheCash) {
    Building* b = Add(town, BT_Market);
    town->SelectedBuilding = b;
    b->XP = 1e9f;
    b->Level = b->MaxLevel();
    Send(CMD_UPGRADE_BUILDING, 0);
    EXPECT_EQ(b->Level, b->MaxLevel());
    EXPECT_DOUBLE_EQ(Human().cash, 100000);
    b->Level = 1;
    Human().cash = 1;
    Send(CMD_UPGRADE_BUILDING, 0);
    EXPECT_EQ(b->Level, 1);
    EXPECT_DOUBLE_EQ(Human().cash, 1);
}

TEST_F(Commands, DemolitionRefundsAndClosesThePanel) {
    Building* b = Add(town, BT_Market); // cost 600 in the fixture
    town->SelectedBuilding = b;
    hud->ShowPanel(PANEL_SELECTED_BUILDING);
    const double before = Human().cash;
    Send(CMD_DEMOLISH_BUILDING, 0);
    EXPECT_TRUE(town->Buildings.empty());
    EXPECT_EQ(town->SelectedBuilding, nullptr);
    EXPECT_EQ(hud->panelPage, -1);
    EXPECT_GT(Human().cash, before);
    Send(CMD_DEMOLISH_BUILDING, 0); // nothing selected: nothing happens
    EXPECT_TRUE(town->Buildings.empty());
    // The demolition cursor over no building leaves the selected one standing.
    town->SelectedBuilding = Add(town, BT_Market);
    DemolishBuildingCommand nothingUnderThePointer(-1);
    EXPECT_FALSE(::Run(game, nothingUnderThePointer).done);
    EXPECT_EQ(town->Buildings.size(), 1u);
}

TEST_F(Commands, BuildButtonsArmTheCursorAndRightClickBuilds) {
    Send(CMD_BUILD_CURSOR, BT_Market, 1);
    EXPECT_EQ(game.buildCursor, BT_Market);
    EXPECT_TRUE(town->Buildings.empty());
    Send(CMD_BUILD_CURSOR, BT_Market, 4);
    EXPECT_EQ(town->Buildings.size(), 1u);
    EXPECT_DOUBLE_EQ(Human().cash, 100000 - 600);
    Send(CMD_BUILD_CURSOR, 46, 4); // demolition only arms
    EXPECT_EQ(game.buildCursor, 46);
    EXPECT_EQ(town->Buildings.size(), 1u);
    Send(CMD_QUICK_BUILD, BT_Market);
    EXPECT_EQ(town->Buildings.size(), 2u);
    Human().cash = 10;
    Send(CMD_QUICK_BUILD, BT_Market);
    EXPECT_EQ(town->Buildings.size(), 2u);
    EXPECT_EQ(CountMessages("Building Failed!"), 1);
    Send(CMD_SIDE_BAR_PAGE, 2);
    EXPECT_EQ(game.buildCursor, -1);
    EXPECT_EQ(hud->sideBarPage, 2);
}

TEST_F(Commands, CamelsAndGuardsOfTheSelectedUnit) {
    Unit* u = AddCaravan();
    game.selectedUnit = u;
    const double start = Human().cash;
    Send(CMD_CAMELS_MORE, 0);
    EXPECT_EQ(u->camelsWanted, 20);
    EXPECT_DOUBLE_EQ(Human().cash, start - 800); // ten camels at a tenth of the post's 800 each
    Send(CMD_CAMELS_FEWER, 0);
    EXPECT_EQ(u->camelsWanted, 10);
    EXPECT_DOUBLE_EQ(Human().cash, start);
    scenario.events.clear();
    Send(CMD_CAMELS_FEWER, 0); // at ten: nothing charged, the event still heard with 0
    EXPECT_EQ(u->camelsWanted, 10);
    EXPECT_DOUBLE_EQ(Human().cash, start);
    EXPECT_EQ(scenario.events, (std::vector<std::pair<int, int>>{{EVENT_CAMELS_CHANGED, 0}}));

    // Guards come from the town the unit stands on.
    const int cell = CellId::FromWorld(u->position);
    GetWorldMap()->AddLocation(town, LOC_TOWN, cell);
    // AddLocation listed it a second time: the fixture's holder keeps owning it.
    (void)game.towns.holders().back().release();
    game.towns.pop_back();
    town->SoldierWorkers = 0;
    Send(CMD_GUARD_MORE, 0);
    EXPECT_EQ(u->size, 0);
    town->SoldierWorkers = 2;
    Send(CMD_GUARD_MORE, 0);
    EXPECT_EQ(u->size, 1);
    EXPECT_EQ(town->GuardsLent, 1);
    Send(CMD_GUARD_FEWER, 0);
    Send(CMD_GUARD_FEWER, 0);
    EXPECT_EQ(u->size, 0);
    EXPECT_EQ(town->GuardsLent, 0);
}

TEST_F(Commands, OrderModesAndTargets) {
    Human().cash = 9999;
    Send(CMD_ORDER_PLACE_CAMP, 0);
    EXPECT_EQ(game.orderMode, ORDER_NONE);
    Human().cash = 10000;
    Send(CMD_ORDER_PLACE_CAMP, 0);
    EXPECT_EQ(game.orderMode, ORDER_PLACE_CAMP);
    Unit* u = AddCaravan();
    game.selectedUnit = u;
    u->waypointCells = {5, 6};
    Send(CMD_ORDER_CARAVAN_ROUTE, 0);
    EXPECT_EQ(game.orderMode, ORDER_CARAVAN_ROUTE);
    EXPECT_EQ(u->waypointCells, std::vector<int>{CellId::FromWorld(u->position)});

    auto* camp = new Camp;
    GetWorldMap()->AddLocation(camp, LOC_CAMP, 9);
    game.selectedCell = 9;
    Send(CMD_TARGET_CAMP, 0);
    EXPECT_EQ(camp->targetMarks[0], TARGET_ATTACK);
    Send(CMD_TARGET_CAMP, 3);
    EXPECT_EQ(camp->targetMarks[0], TARGET_ATTACK);
    Send(CMD_TARGET_TOWN, 2); // a camp is not a town
    EXPECT_EQ(camp->targetMarks[0], TARGET_ATTACK);
    Send(CMD_TARGET_CAMP, 1);
    EXPECT_EQ(camp->targetMarks[0], TARGET_NONE);
    Send(CMD_CAMP_TRIBUTE, 0);
    EXPECT_TRUE(camp->payingTribute);
    EXPECT_TRUE(camp->tributePaid);
    Send(CMD_CAMP_TRIBUTE, 1);
    EXPECT_FALSE(camp->payingTribute);
}

// The orders of map clicks and panels are commands as well: a test checks them without touching
// anything and runs them as the click does, and a refused one changes nothing.
TEST_F(Commands, MapOrdersTownLevelsAndReadReportsAreCommands) {
    // A target point: only the human's own unit takes it.
    Unit* mine = AddCaravan();
    auto* rival = new Unit;
    rival->Init(3, UNIT_CARAVAN, WorldPos{2.0f, 2.0f});
    game.units.push_back(std::unique_ptr<Unit>(rival));
    const WorldPos there{20.0f, 12.0f};
    const WorldPos rivalsOwn = rival->targetPoint;
    game.selectedUnit = rival;
    EXPECT_TRUE(UnitTargetCommand(there).Check(game));
    game.SetUnitTarget(there); // what the click in target mode sends
    EXPECT_EQ(rival->targetPoint, rivalsOwn);
    game.selectedUnit = mine;
    UnitTargetCommand target(there);
    const CommandResult sent = ::Run(game, target);
    EXPECT_TRUE(sent.done);
    EXPECT_EQ(mine->targetPoint, there);
    EXPECT_EQ(mine->goalPoint, there);
    ASSERT_EQ(sent.said.Items().size(), 1u);
    EXPECT_EQ(sent.said.Items()[0].text, "Orders Sent!");

    // A waypoint off the map, or without a caravan, is no order.
    for (const int cell : {-1, GetWorldMap()->CellCount()}) {
        const std::optional<Refusal> r = AddWaypointCommand(cell).Check(game);
        ASSERT_TRUE(r) << cell;
        EXPECT_EQ(r->text, "") << cell;
    }
    game.selectedUnit = nullptr;
    EXPECT_TRUE(AddWaypointCommand(0).Check(game));

    // A town level: a city needs a hundred nobles; the order selects the town only when it goes.
    Human().cash = 1000000;
    town->RaiseLevel(TownLevelTown);
    town->GetPopulation(PopNobles)->count = 99;
    game.selectedCell = -1;
    TownLevelCommand city(TownLevelCity, town);
    EXPECT_FALSE(::Run(game, city).done);
    EXPECT_EQ(game.selectedCell, -1);
    town->GetPopulation(PopNobles)->count = 100;
    EXPECT_TRUE(::Run(game, city).done);
    EXPECT_EQ(game.selectedCell, town->cell);
    EXPECT_EQ(town->CountBuildingsOfType(BT_Palace), 1);

    // A battle report read: the finished battle goes when its page closes, a running one stays.
    Battle* battle = game.battles[0].push_back(std::make_unique<Battle>());
    battle->state = BATTLE_RUNNING;
    EXPECT_TRUE(DismissBattleReportCommand().Check(game));
    for (const bool finished : {false, true}) {
        battle->state = finished ? BATTLE_COMPLETE : BATTLE_RUNNING;
        hud->ShowPanel(PANEL_BATTLE_REPORT);
        hud->ShowPanel(PANEL_NONE);
        EXPECT_EQ(game.battles[0].empty(), finished);
    }
}

TEST_F(Commands, TownEventsAndGoalGroups) {
    Send(CMD_TOWN_EVENT, 99);
    Send(CMD_TOWN_EVENT, -1);
    Send(CMD_TOWN_EVENT, 0);
    EXPECT_TRUE(town->Events->Event(0).IsRunning());

    ASSERT_NE(GetGoalList(), nullptr);
    GoalList& goals = *GetGoalList();
    goals.selectedGroup = 1;
    hud->ShowPanel(PANEL_GOALS); // already open: only the group's own sound is heard
    CancelUISound();
    RequestUISound(SOUND_BATTLE_LOST); // a louder sound asked for earlier in the frame
    Send(CMD_GOAL_GROUP, 1);
    EXPECT_EQ(RequestedUISound(), SOUND_CLOCK);
    EXPECT_EQ(hud->panelPage, PANEL_GOALS);
    CancelUISound();
    Send(CMD_GOAL_GROUP, 2);
    EXPECT_EQ(goals.selectedGroup, 2);
    EXPECT_EQ(RequestedUISound(), SOUND_PAGE_A);
}

} // namespace
