// The command dispatcher: decodes a command id and value into a player command or an interface
// action. Every value is checked against its range before anything acts on it; a command whose
// value is out of range does nothing (a stale or made-up link must not index a table or reach
// the world).

#include <cassert>
#include <algorithm>

#include "economy/goods.h"
#include "economy/town.h"
#include "missions/goal_list.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "platform/app/framework.h"
#include "render/floating_text.h"
#include "sound/sound_type.h"
#include "sound/ui_sound.h"
#include "ui/item_ref.h"
#include "ui/menu.h"
#include "ui/message_stream.h"
#include "ui/panel_type.h"
#include "world/battle.h"
#include "world/diplomacy.h"
#include "world/game.h"
#include "world/game_hud.h"
#include "world/information_panel.h"
#include "world/game_clock.h"
#include "world/game_save.h"
#include "world/player.h"
#include "world/player_commands.h"
#include "world/sector.h"
#include "world/unit.h"
#include "world/world_map.h"
#include "world/camp_type.h"

namespace {

constexpr int kDemolishItem = 46;
constexpr int kRightButton = 4;
constexpr int kPanelPageLast = PANEL_DIPLOMACY;
constexpr int kSideBarPageCount = 12;

// Both ends belong to the range.
bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Builds the command from the arguments as a local object, which lives until Run has returned its
// result.
template <class C, class... Args>
CommandResult RunCommand(Game& game, Args... args) {
    C command(args...);
    return Run(game, command);
}

// Needs a loaded map. The -1 that stands for no selection fails the lower bound.
bool ValidCell(int cell) {
    const CWorldMap* map = GetWorldMap();
    assert(map); // the game is played on its map
    return InRange(cell, 0, map->CellCount() - 1);
}

// Null for a missing map, a cell off the map or a cell without a town. The map is tested first
// because ValidCell asserts it.
Town* TownOnCell(int cell) {
    const CWorldMap* map = GetWorldMap();
    return map && ValidCell(cell) ? map->TownAt(cell) : nullptr;
}

// Commands 58 and 62: arm the build cursor and, for a quick build, build at once.
void BuildItem(Game& game, int item, bool quick) {
    // An unavailable item leaves the current cursor as it was.
    if (!IsBuildItemAvailable(item)) return;
    game.buildCursor = item;
    if (quick) game.QuickBuild(item);
}

// --- the handlers: what each command does once the menu page and the dialog have heard it

using CommandHandler = void (*)(Game& game, int value, int button);

// Binds a command's constructor arguments at compile time, so each table row gets its own plain
// function: Order<TownRateCommand, TownRate::Tax, 5> runs TownRateCommand(TownRate::Tax, 5). The
// value and button that came with the link are ignored.
template <class C, auto... Args>
void Order(Game& game, int, int) {
    RunCommand<C>(game, Args...);
}

// The value goes on unchanged, so judging its range is left to the command class C.
template <class C>
void OrderWithValue(Game& game, int value, int) {
    RunCommand<C>(game, value);
}

void ViewSelectedLocation(Game& game, int, int) {
    // The cell moves to its sector's centre before the town update and the view switch, so both
    // run with the new selection. Without a valid selection the cell stays as it is and the view
    // is still switched.
    if (ValidCell(game.selectedCell)) game.selectedCell = SectorCentreCell(game.selectedCell);
    game.UpdateCurrentTown();
    game.SetViewMode(VIEW_LOCATION, true);
}

void ViewLocationAt(Game& game, int cell, int) {
    // A cell off the map changes nothing, not even the view. A valid one is taken as given,
    // without the move to the sector's centre.
    if (!ValidCell(cell)) return;
    game.selectedCell = cell;
    game.UpdateCurrentTown();
    game.SetViewMode(VIEW_LOCATION, true);
}

void SetCaravanDestination(Game& game, int, int) {
    game.SetViewMode(VIEW_WORLDMAP, true);
    // Goes through the dispatcher again, so the popup menu, the open menu page and the dialog hear
    // this as a command of its own. The nesting ends there, as that command's handler only starts
    // the order mode.
    game.HandleCommand(UICommand{CMD_ORDER_CARAVAN_ROUTE, -1}, -1);
    CloseInformationPanel();
}

void ShowPanelPage(Game&, int page, int) {
    // The cast to PanelPage comes after the check; -1 is let through as well.
    if (InRange(page, -1, kPanelPageLast)) ShowInformationPanel(static_cast<PanelPage>(page));
}

void Envoy(Game& game, int player, bool keepCell) {
    // 0 is the human player, who gets no envoy dialog; 1 to 6 are the factions.
    if (!InRange(player, 1, 6)) return;
    if (!keepCell) game.selectedCell = -1;
    game.diplomacy.ShowEnvoyDialog(player);
}

void BuildCursor(Game& game, int item, int button) {
    // The right button turns arming the cursor into building at once, except for item 46, which it
    // only arms.
    BuildItem(game, item, button == kRightButton && item != kDemolishItem);
}

void SideBarPage(Game& game, int page, int) {
    if (!InRange(page, 0, kSideBarPageCount - 1)) return;
    if (GameHud* hud = GetGameHud()) hud->SetSideBarPage(page);
    // The cursor is dropped on a change of page even when no HUD is registered.
    game.buildCursor = -1;
}

void TechTab(Game&, int tab, int) {
    if (!InRange(tab, 0, TechColumnCount - 1)) return;
    if (TechTree* tree = GetTechTree()) tree->currentTab = tab;
}

void GameSpeed(Game&, int level, int) {
    // Level 4 passes too: SetGameSpeed takes it as the one-shot form of level 3.
    if (InRange(level, 0, 4)) SetGameSpeed(level);
}

void FinanceReport(Game& game, int v, int) {
    // One value serves two settings: 0 to 2 set the period, 3 and 4 the scope, which is stored as
    // 3 or 4 and not counted from 0. Each leaves the other setting alone.
    if (InRange(v, 0, 2)) game.reportPeriod = v;
    if (InRange(v, 3, 4)) game.reportScope = v;
}

void FinanceDetail(Game& game, int v, int) {
    // The sector sits above the low byte: 515 is 2 x 256 + 3 and selects sector 2. The low byte is
    // not used here.
    if (InRange(v >> 8, 0, 4)) game.reportSector = v >> 8;
}

// -1 the status of every place, -2 profit and loss, else one good's prices.
void TradeGood(Game& game, int good, int) {
    if (!InRange(good, -2, GoodCount - 1)) return;
    game.tradeGood = good;
    // Picking a good leaves the caravan list that CMD_CARAVAN_LIST switched on.
    game.caravanListShown = false;
}

void AskToDestroyTown(Game& game, int, int) {
    const CWorldMap* map = GetWorldMap();
    // The question is about the town under the pointer, not the selected one. Without a map the
    // cell is -1, for which TownOnCell finds no town.
    const int hover = map ? CellId::FromXY(game.hoverCellX, game.hoverCellY) : -1;
    if (TownOnCell(hover)) game.diplomacy.ShowDestroyTownDialog();
}

void SelectGoalGroup(Game&, int group, int) {
    GoalList* goals = GetGoalList();
    if (!goals || group < 0) return;
    // HandleCommand has already requested SOUND_COMMAND by now. Both branches end with the goals
    // panel shown.
    if (goals->selectedGroup == group) {
        // The group already shown: its own sound, whatever was asked before.
        CancelUISound();
        RequestUISound(SOUND_CLOCK);
    } else {
        goals->selectedGroup = group;
        RequestUISound(SOUND_PAGE_A);
    }
    ShowInformationPanel(PANEL_GOALS);
}

void SelectGoal(Game&, int goal, int) {
    // Selects the goal's group without opening the panel, unlike SelectGoalGroup.
    if (GoalList* goals = GetGoalList()) goals->SelectGroupOfGoal(goal);
    RequestUISound(SOUND_PAGE_A);
}

// The menu commands the menus act on themselves.
template <GameCommand C>
void ToMenus(Game&, int value, int button) {
    // A handler is not told which command it serves, so the id comes in as the template argument.
    HandleMenuCommand(C, value, button);
}

// The handler is a plain function pointer, so a lambda in the table must not capture anything.
struct CommandEntry {
    GameCommand command;
    CommandHandler handler;
};

// Every command the game acts on. Ids not listed (the menu pages' and the diplomacy dialog's own
// commands, unused ids) do nothing here.
const CommandEntry kCommandTable[] = {
    {CMD_VIEW_LOCATION, ViewSelectedLocation},
    {CMD_WORLD_MAP, [](Game& g, int, int) { g.SetViewMode(VIEW_WORLDMAP, true); }},
    {CMD_SET_CARAVAN_DESTINATION, SetCaravanDestination},
    {CMD_GUARD_MORE, Order<AssignGuardsCommand, 1, false>},
    {CMD_GUARD_FEWER, Order<AssignGuardsCommand, -1, false>},
    {CMD_ARMY_GUARD_MORE, Order<AssignGuardsCommand, 1, true>},
    {CMD_ARMY_GUARD_FEWER, Order<AssignGuardsCommand, -1, true>},
    {CMD_CAMELS_MORE, Order<BuyCamelsCommand, 10, false>},
    {CMD_LIST_CARAVAN_CAMELS_MORE, Order<BuyCamelsCommand, 10, true>},
    {CMD_CAMELS_FEWER, Order<BuyCamelsCommand, -10, false>},
    {CMD_TAX_UP, Order<TownRateCommand, TownRate::Tax, 5>},
    {CMD_TAX_DOWN, Order<TownRateCommand, TownRate::Tax, -5>},
    {CMD_SLAVE_UPKEEP_UP, Order<TownRateCommand, TownRate::SlaveUpkeep, 5>},
    {CMD_SLAVE_UPKEEP_DOWN, Order<TownRateCommand, TownRate::SlaveUpkeep, -5>},
    {CMD_WAGE_UP, Order<TownRateCommand, TownRate::Wage, 5>},
    {CMD_WAGE_DOWN, Order<TownRateCommand, TownRate::Wage, -5>},
    {CMD_RESERVE_DAY_MORE, Order<ReserveDaysCommand, 1>},
    {CMD_RESERVE_DAY_FEWER, Order<ReserveDaysCommand, -1>},
    {CMD_RESERVE_MONTH_MORE, Order<ReserveDaysCommand, 30>},
    {CMD_RESERVE_MONTH_FEWER, Order<ReserveDaysCommand, -30>},
    {CMD_UPGRADE_BUILDING, [](Game& g, int, int) { g.UpgradeSelectedBuilding(); }},
    {CMD_REPAIR_BUILDING, [](Game& g, int, int) { g.RepairSelectedBuilding(); }},
    {CMD_DEMOLISH_BUILDING, [](Game& g, int, int) { g.DemolishSelectedBuilding(); }},
    {CMD_SHOW_PANEL, ShowPanelPage},
    {CMD_START_GAME, ToMenus<CMD_START_GAME>},
    {CMD_OPEN_MENU, ToMenus<CMD_OPEN_MENU>},
    {CMD_MISSION_STATUS, ToMenus<CMD_MISSION_STATUS>},
    {CMD_OPTIONS, ToMenus<CMD_OPTIONS>},
    {CMD_HELP_TOPIC, ToMenus<CMD_HELP_TOPIC>},
    {CMD_CARAVAN_MENU, [](Game& g, int, int) { g.ShowCaravanMenu(); }},
    {CMD_TECH_BUY, OrderWithValue<BuyUpgradeCommand>}, // -1 the selected node
    {CMD_TECH_REFUND, Order<RefundUpgradesCommand>},
    {CMD_EMPTY_TOWN_PAGE, [](Game&, int, int) { ShowInformationPanel(PANEL_EMPTY_TOWN); }},
    {CMD_RESTART_CHAPTER, [](Game&, int, int) { StartCurrentMission(); }},
    {CMD_SAVE_SLOT, ToMenus<CMD_SAVE_SLOT>},
    {CMD_LOAD_SLOT, ToMenus<CMD_LOAD_SLOT>},
    {CMD_START_CHAPTER, ToMenus<CMD_START_CHAPTER>},
    {CMD_CHOOSE_ACT, ToMenus<CMD_CHOOSE_ACT>},
    {CMD_CHOOSE_DIFFICULTY, ToMenus<CMD_CHOOSE_DIFFICULTY>},
    {CMD_MARK_SECTOR, Order<MarkSectorCommand>},
    {CMD_TARGET_TOWN, [](Game& g, int v, int) { RunCommand<AttackTargetCommand>(g, v, false); }},
    {CMD_TARGET_CAMP, [](Game& g, int v, int) { RunCommand<AttackTargetCommand>(g, v, true); }},
    {CMD_CAMP_TRIBUTE, OrderWithValue<CampTributeCommand>},
    {CMD_ENVOY_NO_CELL, [](Game& g, int v, int) { Envoy(g, v, false); }},
    {CMD_ENVOY, [](Game& g, int v, int) { Envoy(g, v, true); }},
    {CMD_ORDER_UNIT_TARGET, [](Game& g, int, int) { g.StartOrderMode(ORDER_UNIT_TARGET); }},
    {CMD_ORDER_CARAVAN_ROUTE, [](Game& g, int, int) { g.StartOrderMode(ORDER_CARAVAN_ROUTE); }},
    {CMD_CARAVAN_HOME, [](Game& g, int, int) { g.ShowCaravanHome(); }},
    {CMD_ORDER_PLACE_CAMP, [](Game& g, int, int) { g.StartOrderMode(ORDER_PLACE_CAMP); }},
    {CMD_BUILD_CURSOR, BuildCursor},
    {CMD_SIDE_BAR_PAGE, SideBarPage},
    {CMD_TECH_TAB, TechTab},
    {CMD_QUICK_BUILD, [](Game& g, int item, int) { BuildItem(g, item, true); }},
    {CMD_GAME_SPEED, GameSpeed},
    {CMD_GO_TO_BATTLE, [](Game& g, int, int) { g.GoToBattle(); }},
    {CMD_TOWN_EVENT, OrderWithValue<TownEventCommand>},
    {CMD_VIEW_LOCATION_AT, ViewLocationAt},
    {CMD_FINANCE_REPORT, FinanceReport},
    {CMD_LOAN_CHANGE, OrderWithValue<LoanCommand>},
    {CMD_FINANCE_DETAIL, FinanceDetail},
    {CMD_TRADE_GOOD, TradeGood},
    {CMD_CARAVAN_LIST, [](Game& g, int, int) { g.caravanListShown = true; }},
    {CMD_TOWN_LEVEL, OrderWithValue<TownLevelCommand>},
    {CMD_DESTROY_TOWN, AskToDestroyTown},
    {CMD_SET_UP_CAMP, [](Game& g, int, int) { g.SetUpCamp(); }},
    {CMD_QUIT, ToMenus<CMD_QUIT>},
    {CMD_GOAL_GROUP, SelectGoalGroup},
    {CMD_GOAL, SelectGoal},
    {CMD_CLOSE_PANEL, [](Game&, int, int) { CloseInformationPanel(); }},
};

// The first row with the id wins, so a second row for the same command would never run. Null means
// the id is not in the table.
CommandHandler FindHandler(int command) {
    for (const CommandEntry& e : kCommandTable)
        if (e.command == command) return e.handler;
    return nullptr;
}

} // namespace

void Game::HandleCommand(UICommand command, int button) {
    const int c = command.command;
    GameHud* hud = GetGameHud();
    ResetIdleTime(); // a link or button released is the player at work
    RequestUISound(SOUND_COMMAND);
    if (hud) {
        // The popup closes before the handler runs, so one that the handler opens is not closed by
        // the same command.
        hud->ClosePopupMenu();
        hud->OfferCommandToMenu(c, button);
    }
    // The page is read before the handler runs, so a handler that changes the panel does not
    // decide whether the dialog hears this command. Hearing it does not stop the table's handler
    // either.
    if (CurrentInformationPanelPage() == PANEL_DIPLOMACY)
        diplomacy.HandleCommand(command.command, command.value);
    if (const CommandHandler handler = FindHandler(c)) handler(*this, command.value, button);
}

// --- orders behind the commands

void Game::StartOrderMode(OrderMode mode) {
    if (mode == ORDER_PLACE_CAMP) {
        // Cash equal to the cost is enough. With less, the mode already set stays; nothing is paid
        // here.
        if (HumanCash(*this) >= CAMP_COST) orderMode = mode;
        return;
    }
    // Any mode but ORDER_NONE makes IsGamePaused true, so game time stands still until the mode is
    // cleared.
    orderMode = mode;
    // A new route drops the old waypoints and starts with the cell the unit stands in.
    if (mode == ORDER_CARAVAN_ROUTE && selectedUnit) {
        selectedUnit->waypointCells.clear();
        selectedUnit->waypointCells.push_back(CellId::FromWorld(selectedUnit->position));
    }
}

bool Game::SetUpCamp() {
    SetUpCampCommand command;
    return Run(*this, command).done;
}

void Game::SendCaravanOnRoute(const std::vector<int>& waypoints) {
    Unit* unit = selectedUnit;
    // The empty list must be turned away here, since back() below needs an element.
    if (!unit || waypoints.empty()) return;
    const WorldPos end = CellId::Centre(waypoints.back());
    // All three points take the centre of the last waypoint's cell; the cells on the way only
    // shape the path built below.
    unit->targetPoint = end;
    unit->goalPoint = end;
    unit->destination = end;
    unit->BuildPath(unit->path, waypoints);
}

void Game::SetUnitTarget(WorldPos point) {
    // Runs as a player command, while SendCaravanOnRoute writes the unit's fields directly.
    UnitTargetCommand command(point);
    Run(*this, command);
}

void Game::ShowCaravanHome() {
    Unit* unit = selectedUnit;
    const CWorldMap* map = GetWorldMap();
    if (!unit || !map) return;
    // The town is looked up where the unit stands now, so nothing happens while it is between
    // towns.
    const int cell = CellId::FromWorld(unit->position);
    Town* town = TownOnCell(cell);
    if (!town) return;
    selectedCell = cell;
    UpdateCurrentTown();
    // The home building is selected before the panel opens on it.
    town->SelectedBuilding = unit->homeBuilding;
    ShowInformationPanel(PANEL_SELECTED_BUILDING);
}

void Game::GoToBattle() {
    SetViewMode(VIEW_WORLDMAP, true);
    // The world map has been shown by now even when there is no battle to report.
    if (battles[0].empty()) return;
    ShowInformationPanel(PANEL_BATTLE_REPORT);
    Battle* last = battles[0].back();
    // Only a pending battle is started. The state changes before the round runs, so RunRound sees
    // a running battle; one already under way just has its report shown.
    if (last && last->state == BATTLE_PENDING) {
        last->state = BATTLE_RUNNING;
        last->RunRound();
    }
}
