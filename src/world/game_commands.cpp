// The command dispatcher: decodes a command id and value into a player command or an interface
// action. Every value is checked against its range before anything acts on it; a command whose
// value is out of range does nothing (a stale or made-up link must not index a table or reach
// the world).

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

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

template <class C, class... Args>
CommandResult RunCommand(Game& game, Args... args) {
    C command(args...);
    return Run(game, command);
}

bool ValidCell(int cell) {
    const CWorldMap* map = GetWorldMap();
    return map && InRange(cell, 0, map->CellCount() - 1);
}

Town* TownOnCell(int cell) {
    const CWorldMap* map = GetWorldMap();
    return map && ValidCell(cell) ? map->TownAt(cell) : nullptr;
}

// Commands 58 and 62: arm the build cursor and, for a quick build, build at once.
void BuildItem(Game& game, int item, bool quick) {
    if (!IsBuildItemAvailable(item)) return;
    game.buildCursor = item;
    if (quick) game.QuickBuild(item);
}

} // namespace

void Game::HandleCommand(UICommand command, int button) {
    const int c = command.command;
    const int v = command.value;
    GameHud* hud = GetGameHud();
    ResetIdleTime(); // a link or button released is the player at work
    RequestUISound(SOUND_COMMAND);
    if (hud) {
        hud->ClosePopupMenu();
        hud->OfferCommandToMenu(c, button);
    }
    if (CurrentInformationPanelPage() == PANEL_DIPLOMACY)
        diplomacy.HandleCommand(command.command, v);

    switch (c) {
        case CMD_VIEW_LOCATION:
            if (ValidCell(selectedCell)) selectedCell = SectorCentreCell(selectedCell);
            UpdateCurrentTown();
            SetViewMode(VIEW_LOCATION, true);
            break;
        case CMD_WORLD_MAP: SetViewMode(VIEW_WORLDMAP, true); break;
        case CMD_SET_CARAVAN_DESTINATION:
            SetViewMode(VIEW_WORLDMAP, true);
            HandleCommand(UICommand{CMD_ORDER_CARAVAN_ROUTE, -1}, -1);
            CloseInformationPanel();
            break;
        case CMD_GUARD_MORE: RunCommand<AssignGuardsCommand>(*this, 1, false); break;
        case CMD_GUARD_FEWER: RunCommand<AssignGuardsCommand>(*this, -1, false); break;
        case CMD_ARMY_GUARD_MORE: RunCommand<AssignGuardsCommand>(*this, 1, true); break;
        case CMD_ARMY_GUARD_FEWER: RunCommand<AssignGuardsCommand>(*this, -1, true); break;
        case CMD_CAMELS_MORE: RunCommand<BuyCamelsCommand>(*this, 10, false); break;
        case CMD_LIST_CARAVAN_CAMELS_MORE: RunCommand<BuyCamelsCommand>(*this, 10, true); break;
        case CMD_CAMELS_FEWER: RunCommand<BuyCamelsCommand>(*this, -10, false); break;
        case CMD_TAX_UP: RunCommand<TownRateCommand>(*this, TownRate::Tax, 5); break;
        case CMD_TAX_DOWN: RunCommand<TownRateCommand>(*this, TownRate::Tax, -5); break;
        case CMD_SLAVE_UPKEEP_UP:
            RunCommand<TownRateCommand>(*this, TownRate::SlaveUpkeep, 5);
            break;
        case CMD_SLAVE_UPKEEP_DOWN:
            RunCommand<TownRateCommand>(*this, TownRate::SlaveUpkeep, -5);
            break;
        case CMD_WAGE_UP: RunCommand<TownRateCommand>(*this, TownRate::Wage, 5); break;
        case CMD_WAGE_DOWN: RunCommand<TownRateCommand>(*this, TownRate::Wage, -5); break;
        case CMD_RESERVE_DAY_MORE: RunCommand<ReserveDaysCommand>(*this, 1); break;
        case CMD_RESERVE_DAY_FEWER: RunCommand<ReserveDaysCommand>(*this, -1); break;
        case CMD_RESERVE_MONTH_MORE: RunCommand<ReserveDaysCommand>(*this, 30); break;
        case CMD_RESERVE_MONTH_FEWER: RunCommand<ReserveDaysCommand>(*this, -30); break;
        case CMD_UPGRADE_BUILDING: UpgradeSelectedBuilding(); break;
        case CMD_REPAIR_BUILDING: RepairSelectedBuilding(); break;
        case CMD_DEMOLISH_BUILDING: DemolishSelectedBuilding(); break;
        case CMD_SHOW_PANEL:
            if (InRange(v, -1, kPanelPageLast)) ShowInformationPanel(static_cast<PanelPage>(v));
            break;
        case CMD_CARAVAN_MENU: ShowCaravanMenu(); break;
        case CMD_EMPTY_TOWN_PAGE: ShowInformationPanel(PANEL_EMPTY_TOWN); break;
        case CMD_RESTART_CHAPTER: StartCurrentMission(); break;
        case CMD_MARK_SECTOR: RunCommand<MarkSectorCommand>(*this); break;
        case CMD_TARGET_TOWN: RunCommand<AttackTargetCommand>(*this, v, false); break;
        case CMD_TARGET_CAMP: RunCommand<AttackTargetCommand>(*this, v, true); break;
        case CMD_CAMP_TRIBUTE: RunCommand<CampTributeCommand>(*this, v); break;
        case CMD_ENVOY_NO_CELL:
        case CMD_ENVOY:
            if (!InRange(v, 1, 6)) break;
            if (c == CMD_ENVOY_NO_CELL) selectedCell = -1;
            diplomacy.ShowEnvoyDialog(v);
            break;
        case CMD_ORDER_UNIT_TARGET: StartOrderMode(ORDER_UNIT_TARGET); break;
        case CMD_ORDER_CARAVAN_ROUTE: StartOrderMode(ORDER_CARAVAN_ROUTE); break;
        case CMD_CARAVAN_HOME: ShowCaravanHome(); break;
        case CMD_ORDER_PLACE_CAMP: StartOrderMode(ORDER_PLACE_CAMP); break;
        case CMD_BUILD_CURSOR:
            BuildItem(*this, v, button == kRightButton && v != kDemolishItem);
            break;
        case CMD_SIDE_BAR_PAGE:
            if (!InRange(v, 0, kSideBarPageCount - 1)) break;
            if (hud) hud->SetSideBarPage(v);
            buildCursor = -1;
            break;
        case CMD_TECH_BUY: RunCommand<BuyUpgradeCommand>(*this, v); break; // -1 the selected node
        case CMD_TECH_REFUND: RunCommand<RefundUpgradesCommand>(*this); break;
        case CMD_TECH_TAB:
            if (!InRange(v, 0, TechColumnCount - 1)) break;
            if (TechTree* tree = GetTechTree()) tree->currentTab = v;
            break;
        case CMD_QUICK_BUILD: BuildItem(*this, v, true); break;
        case CMD_GAME_SPEED:
            if (InRange(v, 0, 4)) SetGameSpeed(v);
            break;
        case CMD_GO_TO_BATTLE: GoToBattle(); break;
        case CMD_TOWN_EVENT: RunCommand<TownEventCommand>(*this, v); break;
        case CMD_VIEW_LOCATION_AT:
            if (!ValidCell(v)) break;
            selectedCell = v;
            UpdateCurrentTown();
            SetViewMode(VIEW_LOCATION, true);
            break;
        case CMD_FINANCE_REPORT:
            if (InRange(v, 0, 2)) reportPeriod = v;
            if (InRange(v, 3, 4)) reportScope = v;
            break;
        case CMD_LOAN_CHANGE: RunCommand<LoanCommand>(*this, v); break;
        case CMD_FINANCE_DETAIL:
            if (InRange(v >> 8, 0, 4)) reportSector = v >> 8;
            break;
        case CMD_TRADE_GOOD:
            // -1 the status of every place, -2 profit and loss, else one good's prices.
            if (!InRange(v, -2, GoodCount - 1)) break;
            tradeGood = v;
            caravanListShown = false;
            break;
        case CMD_CARAVAN_LIST: caravanListShown = true; break;
        case CMD_TOWN_LEVEL: RunCommand<TownLevelCommand>(*this, v); break;
        case CMD_DESTROY_TOWN: {
            const CWorldMap* map = GetWorldMap();
            const int hover = map ? CellId::FromXY(hoverCellX, hoverCellY) : -1;
            if (TownOnCell(hover)) diplomacy.ShowDestroyTownDialog();
            break;
        }
        case CMD_SET_UP_CAMP: SetUpCamp(); break;
        case CMD_GOAL_GROUP: {
            GoalList* goals = GetGoalList();
            if (!goals || v < 0) break;
            if (goals->selectedGroup == v) {
                // The group already shown: its own sound, whatever was asked before.
                CancelUISound();
                RequestUISound(SOUND_CLOCK);
            } else {
                goals->selectedGroup = v;
                RequestUISound(SOUND_PAGE_A);
            }
            ShowInformationPanel(PANEL_GOALS);
            break;
        }
        case CMD_GOAL:
            if (GoalList* goals = GetGoalList()) goals->SelectGroupOfGoal(v);
            RequestUISound(SOUND_PAGE_A);
            break;
        case CMD_CLOSE_PANEL: CloseInformationPanel(); break;
        case CMD_START_GAME:
        case CMD_OPEN_MENU:
        case CMD_MISSION_STATUS:
        case CMD_OPTIONS:
        case CMD_HELP_TOPIC:
        case CMD_SAVE_SLOT:
        case CMD_LOAD_SLOT:
        case CMD_START_CHAPTER:
        case CMD_CHOOSE_ACT:
        case CMD_CHOOSE_DIFFICULTY:
        case CMD_QUIT: HandleMenuCommand(c, v, button); break;
        default: break; // the menu pages' and the diplomacy dialog's own commands, unused ids
    }
}

// --- orders behind the commands

void Game::StartOrderMode(OrderMode mode) {
    if (mode == ORDER_PLACE_CAMP) {
        if (HumanCash(*this) >= CAMP_COST) orderMode = mode;
        return;
    }
    orderMode = mode;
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
    if (!unit || waypoints.empty()) return;
    const WorldPos end = CellId::Centre(waypoints.back());
    unit->targetPoint = end;
    unit->goalPoint = end;
    unit->destination = end;
    unit->BuildPath(unit->path, waypoints);
}

void Game::SetUnitTarget(WorldPos point) {
    UnitTargetCommand command(point);
    Run(*this, command);
}

void Game::ShowCaravanHome() {
    Unit* unit = selectedUnit;
    const CWorldMap* map = GetWorldMap();
    if (!unit || !map) return;
    const int cell = CellId::FromWorld(unit->position);
    Town* town = TownOnCell(cell);
    if (!town) return;
    selectedCell = cell;
    UpdateCurrentTown();
    town->SelectedBuilding = unit->homeBuilding;
    ShowInformationPanel(PANEL_SELECTED_BUILDING);
}

void Game::GoToBattle() {
    SetViewMode(VIEW_WORLDMAP, true);
    if (battles[0].empty()) return;
    ShowInformationPanel(PANEL_BATTLE_REPORT);
    Battle* last = battles[0].back();
    if (last && last->state == BATTLE_PENDING) {
        last->state = BATTLE_RUNNING;
        last->RunRound();
    }
}
