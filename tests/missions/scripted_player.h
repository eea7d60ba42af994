#pragma once
// A scripted player for whole-mission tests: it starts a mission from the chapter command on the
// game's own tables (data/tables, what the pack ships) or on tables a test hands in, and then
// plays only as a player can: commands through Game::HandleCommand, clicks on world-map cells
// through the map-click path, buildings through the build commands or the location-view click,
// and time through Game::AdvanceDays or whole frames of one day each. It never sets a goal's
// state: every goal it sees closed was closed by the mission.
//
//   ScriptedPlayer p;                        // the game's own tables, a fresh per-user folder
//   ASSERT_TRUE(p.Start(2));                 // chapter 2, Normal; the briefing closed
//   p.FoundCamp(cell);                       // camp order mode, then a click on the cell
//   p.EnterTown(cell);                       // the location view of the town there
//   p.Build(BT_Well);                        // the quick-build command in the current town
//   p.Days(30);                              // thirty daily passes (units stand still)
//   p.PlayDays(30);                          // thirty one-day frames (units move, battles fight)
//   EXPECT_TRUE(p.Done(4));
//
// One ScriptedPlayer at a time: it owns the game, the HUD, the interface root, the clock's timer
// and the per-user folder for its lifetime.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/data_table.h"
#include "core/random.h"
#include "economy/building.h"
#include "economy/economy_fixture.h"
#include "economy/supply_point.h"
#include "economy/town.h"
#include "missions/campaign_profile.h"
#include "missions/goal_list.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "missions/temp_home.h"
#include "render/location_scene.h"
#include "render/picking.h"
#include "shell/options_dialogs.h"
#include "ui/hud.h"
#include "ui/menu.h"
#include "ui/ui_root.h"
#include "world/command_type.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "world/game_stats.h"
#include "world/player.h"
#include "world/unit.h"
#include "world/world_map.h"

namespace missiontest {

// The clock seeds each playthrough is won on: the tests' pinned seed and two more. The clock seed
// draws the play's chances (raids, fires, the market's moods); the map comes from the mission's
// own seed in the shipped table and stays the one a player gets.
inline constexpr uint32_t kPlaythroughSeeds[] = {20261217u, 7u, 1999u};

class ScriptedPlayer {
public:
    // The game's own tables; a non-empty text replaces that table (a fixture's MissionTech or
    // TechTree).
    explicit ScriptedPlayer(const std::string& missionTechCsv = {},
                            const std::string& techTreeCsv = {})
        : lib(CSLibrary::Empty{}) {
        econtest::LoadCsvText(lib, "Goods", econtest::ReadGameTable("Goods.csv"));
        econtest::LoadCsvText(lib, "Buildings", econtest::ReadGameTable("Buildings.csv"));
        econtest::LoadCsvText(
            lib, "TechTree",
            techTreeCsv.empty() ? econtest::ReadGameTable("TechTree.csv") : techTreeCsv);
        econtest::LoadCsvText(
            lib, "MissionTech",
            missionTechCsv.empty() ? econtest::ReadGameTable("MissionTech.csv") : missionTechCsv);
        EXPECT_TRUE(LoadGoods());
        EXPECT_TRUE(LoadBuildingTypes());
        ResetGameClockState();
        Clock() = 10000;
        SetGameClockTimer(&Now);
        SetGameClockKeyQuery(&NoKeys);
        InitOptionDialogs();
        root = new UIRoot;
        game = new Game;
        game->sandboxChoicesSet = true;
        hud = CreateGameAndHUD();
    }
    ~ScriptedPlayer() {
        delete game;
        delete root;
        ClearHUD();
        PickRay = PickRayInfo{};
        ResetGameClockState();
        SetGameClockTimer(nullptr);
        SetGameClockKeyQuery(nullptr);
    }
    ScriptedPlayer(const ScriptedPlayer&) = delete;
    ScriptedPlayer& operator=(const ScriptedPlayer&) = delete;

    // --- starting
    // The campaign so far: the profile of a player who has won every mission before `mission` on
    // the difficulty (with every objective done when asked), with the points and upgrades those
    // wins paid, as the wins themselves would. Nothing for a player who plays the campaign in order.
    void WinEarlierMissions(int mission, int difficulty = 0, bool everyObjective = false) {
        CampaignProfile* profile = creditEarlierWins ? GetCampaignProfile() : nullptr;
        const int oldDifficulty = game->difficulty;
        game->difficulty = difficulty;
        for (int k = 0; k < mission && profile; ++k) {
            if (MissionWonAtLeast(k, difficulty)) continue;
            game->missionIndex = k;
            if (everyObjective)
                for (int i = 0; i < MissionObjectiveCount(k); ++i) profile->OnObjectiveDone(i);
            profile->OnMissionWon();
        }
        game->difficulty = oldDifficulty;
    }
    // The chapter page's commands: the difficulty, then the chapter; the briefing page that opens
    // is closed again. Unless told otherwise the earlier missions count as won first (the chapter
    // page offers a mission only then; never for a player who plays the campaign in order, for
    // whom a locked mission does not start). False when the mission did not start (a mission may end
    // on its first day and still have started).
    bool Start(int mission, int difficulty = 0, bool earlierWon = true) {
        if (earlierWon) WinEarlierMissions(mission, difficulty);
        Command(CMD_CHOOSE_DIFFICULTY, difficulty);
        if (!creditEarlierWins && !IsMissionUnlocked(mission)) return false;
        Command(CMD_START_CHAPTER, mission);
        CloseMenu();
        return GetCurrentScenario() == GetMission(mission) && CurrentMissionIndex() == mission;
    }

    // --- input
    void Command(int command, int value = 0, int button = 1) {
        game->HandleCommand(UICommand{GameCommand(command), value}, button);
    }
    void CloseMenu() { Command(CMD_OPEN_MENU, MENU_NONE); }
    void ClosePanel() { Command(CMD_SHOW_PANEL, -1); }
    // The pointer over the centre of a world-map cell.
    void PointAt(int cell) { PointAt(CellId::Centre(cell)); }
    // The pointer over a point of the world map.
    void PointAt(WorldPos p) {
        const int cell = CellId::FromWorld(p);
        PickRay.origin[0] = p.x;
        PickRay.origin[1] = p.y;
        PickRay.origin[2] = 1.0f;
        PickRay.direction[0] = PickRay.direction[1] = 0.0f;
        PickRay.direction[2] = 1.0f;
        const HexXY h = CellId::ToXY(cell);
        game->hoverCellX = h.x;
        game->hoverCellY = h.y;
    }
    // A button released over the cell of the world map.
    void ClickCell(int cell, int button = 1) {
        if (game->viewMode != VIEW_WORLDMAP) Command(CMD_WORLD_MAP);
        PointAt(cell);
        game->OnMapClick(button);
    }
    // The camp order, then a click on the cell: true when a human town stands there after.
    bool FoundCamp(int cell) {
        Command(CMD_ORDER_PLACE_CAMP);
        ClickCell(cell);
        const Town* t = TownAt(cell);
        return t && t->Owner == HUMAN_PLAYER;
    }
    // A camp on the free cell nearest to `near`, then days played until its settlers made camp
    // (at most maxDays); the town in the location view, or null when it did not come to be.
    Town* Settle(int near, int maxDays = 240) {
        const int site = NearestCampSite(near);
        if (site < 0 || !FoundCamp(site)) return nullptr;
        for (int d = 0; d < maxDays && TownAt(site) && TownAt(site)->Level <= TownLevelSite; d += 5)
            PlayDays(5);
        Town* t = EnterTown(site);
        return t && t->Level > TownLevelSite ? t : nullptr;
    }
    // The town level command with the pointer over the town's cell.
    void RaiseTown(int cell, int level) {
        PointAt(cell);
        Command(CMD_TOWN_LEVEL, level);
    }
    // A click on the unit's cell of the world map makes it the selected unit (the popup that
    // opens is closed again).
    bool SelectUnit(const Unit* unit) {
        if (game->viewMode != VIEW_WORLDMAP) Command(CMD_WORLD_MAP);
        PointAt(unit->position);
        game->OnMapClick(1);
        hud->HidePopupMenu();
        return game->selectedUnit == unit;
    }
    // The route order for the caravan: it is selected, then its new destination is clicked on the
    // map. True when the caravan is bound for the cell after. A cell that ends no route (no market
    // the player knows) only adds a waypoint: right clicks take it back and cancel the order, as a
    // player would, for the route mode holds game time while it lasts.
    bool RouteCaravan(Unit* caravan, int cell) {
        if (!SelectUnit(caravan)) return false;
        Command(CMD_ORDER_CARAVAN_ROUTE);
        PointAt(cell);
        game->OnMapClick(1);
        for (int guard = 0; guard < 8 && game->orderMode != ORDER_NONE; ++guard)
            game->OnMapClick(4); // the right button
        return Map().CellAtWorld(caravan->destination) == cell;
    }
    // The location view of the town on the cell (its current town), or null.
    Town* EnterTown(int cell) {
        Command(CMD_VIEW_LOCATION_AT, cell);
        return game->GetCurrentTown();
    }
    // The quick-build command for a building type in the current town: true when the town has one
    // more building after.
    bool Build(int buildingType) {
        Town* t = game->GetCurrentTown();
        const size_t before = t ? t->Buildings.size() : 0;
        Command(CMD_QUICK_BUILD, buildingType);
        Command(CMD_BUILD_CURSOR, -1);
        ClosePanel();
        return t && t->Buildings.size() > before;
    }
    // The viewed town as the town view's next frame finds it (the harness's frames draw nothing):
    // its buildings placed without a site get one on its land. The number sited.
    int LookAtTown() {
        Town* t = game->GetViewedTown();
        return t ? SiteNewBuildings(*t) : 0;
    }
    // Whether the viewed town has a free site for the build key, as the player sees it on the
    // site grid once the view has sited what is pending: the town's own site search, with the
    // game's random draws it takes put back (looking changes nothing).
    bool RoomFor(int key) {
        Town* t = game->GetViewedTown();
        if (!t) return false;
        LookAtTown();
        const uint32_t draws = GameRandState();
        int x = 0, y = 0;
        const bool room = t->FindFreeSite(key, &x, &y);
        SetGameRandState(draws);
        return room;
    }
    // The build cursor, then a click on a site square of the viewed town.
    bool PlaceBuilding(int buildingType, int siteX, int siteY) {
        Town* t = game->GetViewedTown();
        const size_t before = t ? t->Buildings.size() : 0;
        Command(CMD_BUILD_CURSOR, buildingType);
        game->hoverSiteX = siteX;
        game->hoverSiteY = siteY;
        game->OnMapClick(1);
        Command(CMD_BUILD_CURSOR, -1);
        return t && t->Buildings.size() > before;
    }
    // The tech page: the node clicked. True when the node's level rose.
    bool BuyTech(int node) {
        TechTree* tree = GetTechTree();
        if (!tree || !tree->CanBuy(node)) return false;
        const int before = tree->Level(node);
        Command(CMD_OPEN_MENU, MENU_TECHTREE);
        Command(CMD_TECH_BUY, node);
        CloseMenu();
        return tree->Level(node) > before;
    }
    // Save to a player slot and load it back through the slot commands.
    bool SaveAndLoad(int slot = 4) {
        Command(CMD_SAVE_SLOT, slot);
        Command(CMD_LOAD_SLOT, slot);
        CloseMenu();
        return game->missionState == MISSION_RUNNING || game->missionState == MISSION_WON ||
               game->missionState == MISSION_LOST;
    }

    // --- time
    // Daily, monthly and yearly passes only: units stand still.
    void Days(int n) { game->AdvanceDays(n); }
    // Whole frames of the main loop at the fast speed, one game day each, until n days passed:
    // units move, trade and fight. Panels and menus are closed first (they hold game time).
    void PlayDays(int n) {
        ClosePanel();
        CloseMenu();
        const int target = int(std::floor(game->dayClock)) + n;
        for (int guard = 0; int(std::floor(game->dayClock)) < target && guard < 4 * n + 8;
             ++guard) {
            SetGameSpeed(2); // again each frame: the game drops to normal speed on some events
            Clock() += 400;  // 0.4 s at speed 2: two game units, one day a frame
            UpdateGameClock();
            game->Update();
        }
    }

    // --- what the player sees
    const Goal* FindGoal(int id) const { return GetGoalList()->FindGoal(id); }
    bool Has(int id) const { return FindGoal(id) != nullptr; }
    bool Open(int id) const { return GetGoalList()->IsGoalOpen(id); }
    bool Done(int id) const { return FindGoal(id) && FindGoal(id)->state == GOAL_DONE; }
    bool Failed(int id) const { return FindGoal(id) && FindGoal(id)->state == GOAL_FAILED; }
    // The goal's line on the goals page: its title and progress figures.
    std::string GoalLine(int id) const {
        const Goal* g = FindGoal(id);
        if (!g) return {};
        return g->progress.empty() ? g->title : g->title + " " + g->progress;
    }
    // Groups whose message contains the text.
    int CountGroups(const std::string& part) const {
        int n = 0;
        for (const GoalGroup* g : GetGoalList()->groups)
            if (g->message.find(part) != std::string::npos) ++n;
        return n;
    }
    bool Won() const { return game->missionState == MISSION_WON; }
    // The last goal group (the victory or defeat message) begins with the text.
    bool LastMessageBegins(const std::string& text) const {
        const auto& groups = GetGoalList()->groups;
        return !groups.empty() && groups.back()->message.rfind(text, 0) == 0;
    }
    bool Lost() const { return game->missionState == MISSION_LOST; }
    int Year() const { return game->GetYear(); }
    Player& Human() const { return *GetPlayer(0); }
    // The cell nearest to `near` (by world distance) where the world map's popup would offer the
    // player a camp; -1 when there is none.
    int NearestCampSite(int near) const {
        const CWorldMap& map = Map();
        const WorldPos c = CellId::Centre(near);
        int best = -1;
        float bestD = 0.0f;
        for (int cell = 0; cell < map.CellCount(); ++cell) {
            if (!map.CanFoundTown(cell, HUMAN_PLAYER)) continue;
            const WorldPos p = CellId::Centre(cell);
            const float d = (p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y);
            if (best < 0 || d < bestD) best = cell, bestD = d;
        }
        return best;
    }
    // The cells of the supply points the player has seen.
    std::vector<int> KnownSupplyPoints() const {
        std::vector<int> cells;
        for (const SupplyPoint* sp : Map().supplyPoints)
            if (Map().Cell(sp->cell).flags & CELL_EXPLORED) cells.push_back(sp->cell);
        return cells;
    }
    // The human's caravans whose home is the cell.
    std::vector<Unit*> CaravansFrom(int cell) const {
        std::vector<Unit*> out;
        for (Unit* u : game->units)
            if (u->owner == HUMAN_PLAYER && u->kind == UNIT_CARAVAN &&
                Map().CellAtWorld(u->home) == cell)
                out.push_back(u);
        return out;
    }
    Town* TownAt(int cell) const { return cell >= 0 ? GetWorldMap()->TownAt(cell) : nullptr; }
    CWorldMap& Map() const { return *GetWorldMap(); }

    // False for a player who plays the campaign in order: only the wins played count, and a
    // mission starts only once the chapter page offers it.
    bool creditEarlierWins = true;
    TempHome home;
    CSLibrary lib;
    UIRoot* root = nullptr;
    Game* game = nullptr;
    HUD* hud = nullptr;

private:
    static uint32_t& Clock() {
        static uint32_t ms = 10000;
        return ms;
    }
    static uint32_t Now() { return Clock(); }
    static bool NoKeys(int) { return false; }
};

} // namespace missiontest
