#pragma once
// The root of the simulation. One Game exists from the moment Main is built until shutdown;
// missions replace its contents through Reset and map generation. Every subsystem reads it
// through GetGame().

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/owner_list.h"
#include "world/command_type.h"
#include "world/diplomacy.h"
#include "world/game_clock.h"
#include "world/game_stats.h"
#include "world/game_type.h"
#include "world/world_types.h"
#include "core/ui_command.h"

class Town;
class Building;
class CLoc;
class Unit;
class Battle;
class Combatant;
class Player;
class PlayerHuman;
class SArc;
class Scenario;
class HelpLibrary;
class WordLibrary;
class CRenderMap;
class TechTree;
class Roads;
class GoalList;
class ConsequenceList;
class CampaignProfile;

// Where a unit of the human player lost a battle; fades out over 360 days.
struct RaidSite {
    float x = 0.0f;
    float y = 0.0f;
    float age = 0.0f; // days
};

// A mission's map marker: shown while flag is set.
struct MapMarker {
    uint8_t flag = 0;
    int cell = -1;
};

class Game {
public:
    // Sets the global before creating the libraries it owns, so they may read it.
    Game();
    virtual ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Empties the world for a new mission (also run by the destructor).
    void Reset();

    // Writes the whole game to save slot 0-12 (world/game_save.h); true only when the file was
    // written whole. Load replaces the running game only when the slot's file reads whole and
    // consistent; otherwise the running game is left as it was and the result is false.
    bool Save(int slot);
    // The same with the header's description given (the slot list reads quick and auto saves
    // from it); the plain form describes the game by its scenario's name.
    bool Save(int slot, const std::string& description);
    bool Load(int slot);
    // The same through an open archive (tests and benchmarks use in-memory ones). SaveTo writes
    // the whole game with the description in its header; LoadFrom reads the whole file apart from
    // the running game and swaps it in only when it is complete and consistent.
    bool SaveTo(SArc& archive, const std::string& description);
    bool LoadFrom(SArc& archive);

    // --- look-ups
    Town* GetCurrentTown() const; // null for a stale or negative index
    Town* GetViewedTown() const;  // the current town while the location view shows it
    void UpdateCurrentTown();
    Unit* GetSelectedUnit() const { return selectedUnit; }
    int CountTowns(int player) const;
    int CountLiveTowns(int player) const;
    int CountResourceSites(int player) const;
    void CheckPlayerDefeated(int player);
    Unit* FindUnitNear(WorldPos point, bool humanOnly) const;
    int GetYear() const;
    // The information panel's year page: the human player's last three years side by side with
    // the change of the newest year; and the victory page's final figures and score.
    std::string GetYearSummaryText() const;
    std::string GetVictoryText() const;
    int GetCursorCategory() const;
    bool IsPlacingBuilding() const;
    // Player n (0..6) or null before the players exist.
    Player* GetPlayerChecked(int n) const;
    PlayerHuman* GetHuman() const;

    // --- view and selection
    void SetViewMode(ViewMode mode, bool smooth);
    void SelectBuildingOfType(int type);
    void SelectNextBuilding(int step, bool otherType);
    // Builds item in the current town at a site the town chooses, charging the human player;
    // "Building Failed!" when the cash or the resource site is lacking.
    bool QuickBuild(int item);
    // The current town's selected building, or null.
    Building* GetSelectedBuilding() const;
    // Charges the human player the upgrade price ("Upgrades", sector 4) and raises the level;
    // the cash is the caller's question. False without a building or when it cannot upgrade.
    bool UpgradeSelectedBuilding();
    // Charges the repair price ("Repairs", sector 4) and clears damage, fire, sinking and
    // out-of-use. False without a selected building.
    bool RepairSelectedBuilding();
    // Tells towns, units and battles that object is going away; clears the selected unit.
    void OnObjectRemoved(const void* object);
    void DeleteUnit(Unit* unit);

    // --- commands
    // The one place that acts on the commands of buttons, list rows and text links: the open menu
    // page and the diplomacy dialog hear every command first, then the command's own effect runs
    // (a player command of world/player_commands.h for whatever changes the world). Values are
    // checked here: a command with a value outside its range does nothing. button is the
    // pointer-button code (1 left, 2 middle, 4 right, -1 sent by the program).
    void HandleCommand(UICommand command, int button);
    // Demolishes the current town's selected building (the human's own town), closes the panel.
    bool DemolishSelectedBuilding();
    // Order modes of the world map: the next click sets a caravan's route, founds a camp or sends
    // a scout or patrol. Route mode empties the selected unit's waypoints and starts them at its
    // cell; camp mode needs 10,000 in cash.
    void StartOrderMode(OrderMode mode);
    // Founds a camp on the selected cell for 10,000 ("Need $10,000 to setup a camp." without).
    bool SetUpCamp();
    // Sends the selected unit along its finished route (its waypoint cells).
    void SendCaravanOnRoute(const std::vector<int>& waypoints);
    // Order mode 3: the selected unit's target and goal become the point.
    void SetUnitTarget(WorldPos point);
    // The selected unit's town and home building on the building page.
    void ShowCaravanHome();
    // The world map and the human's latest battle on the battle page, started when pending.
    void GoToBattle();

    // --- the pointer over the map (world/map_clicks.cpp)
    // A button released over the map or the location view with no widget under the pointer.
    void OnMapClick(int button);
    // Press (0), release (1) and move (2) of the pointer: the middle button drags the view.
    void HandleMouseDrag(int event, int button);
    // What the pointer rests on, for the tooltips.
    void UpdateHoverInfo();
    // The popup of text links for what stands on a world-map cell.
    void ShowLocationMenu(int cell);
    // The popup for the caravan chosen in the world bar.
    void ShowCaravanMenu();
    // The texts of those popups, built without showing them.
    std::string LocationMenuText(int cell);
    std::string CaravanMenuText();

    // Founds the settlements of a mission layout file ("Outlines/...") on the generated map.
    // False when the file is missing or a line could not be applied (each reported on stderr).
    bool LoadMapLayout(const std::string& fileName);

    // --- players and battles
    void CreatePlayers();
    Battle* StartBattle(Combatant* attacker, Combatant* defender);

    // --- time
    void Update();
    void Tick();
    // Whole days without frames (tests, benchmarks, scripted runs): first the passes already due
    // (a new game's year-0 pass), then each day moves the day clock by one and runs the daily,
    // monthly and yearly passes that fall due, exactly as Update does. No tick runs: units do not
    // move and battles fight no rounds.
    void AdvanceDays(int days);
    // The passes due at the day clock: the daily pass on a new day, then the monthly and yearly
    // passes when that day begins a new month or year.
    void RunDuePasses();
    void UpdateDaily();
    void UpdateMonthly();
    void UpdateYearly();
    void UpdateUnits(float days);
    void UpdateBattles();
    void UpdatePlayTime(float frameSeconds);
    void ResetIdleTime() { idleSeconds = 0.0f; }
    // Ranks the towns by defence (0-3 marks on the world map).
    void UpdateTiers();
    // Removes the town at index of the town list and deletes it ("<name> Destroyed"); the view
    // leaves it when it is the current town.
    void DestroyTown(int index);

    // --- fields. "saved": in the saved game (world/game_save.h); "kept": not saved, and a load
    // leaves it as it was; "reset": not saved, cleared by a load as by a new game; "frame": only
    // meaningful within a frame.
    int currentTown = -1;         // saved
    int selectedCell = -1;        // saved
    int buildCursor = 0;          // saved (cleared by the view change after a load): ItemRef code,
                                  // building type 0-45, 46 demolish, -1 nothing
    int cursorRotation = 2;       // saved: 0-3
    Unit* selectedUnit = nullptr; // saved as a reference; not owned
    OrderMode orderMode = ORDER_NONE;   // reset
    double dayClock = 0.0;              // saved: days; the whole part is the day number
    int startDay = 0;                   // saved
    int lastDay = 0;                    // saved
    int lastMonth = 0;                  // saved
    int lastYear = 0;                   // saved: whole years elapsed; -1 after Reset
    int reportPeriod = 0;               // kept: 0 month, 1 year, 2 all time
    int reportScope = 4;                // kept: 3 current town, 4 whole faction
    int reportSector = 4;               // kept
    int yearlyRandom = 2;               // saved: 0-4, drawn each new year
    int selectedCaravan = -1;           // reset
    float dayStep = 0.0f;               // frame: days added this frame
    int hoverCellX = 0, hoverCellY = 0; // saved
    int hoverSiteX = 0, hoverSiteY = 0; // saved
    int tradeGood = -1;                 // saved (cleared by the view change after a load)
    bool caravanListShown = true;       // kept
    Diplomacy diplomacy;                // saved
    OwnerList<Town> towns;              // saved: in founding order
    OwnerList<CLoc> camps;              // saved: bandit camps
    OwnerList<Unit, std::list> units;   // saved; a unit's step may add units while it is walked
    // The patrols and the cells of their homes, listed for the towns' daily pass (a town fits out
    // the patrols based on it), so that each town need not walk every unit; listed only during
    // that pass (Town::UpdatePatrols walks the units itself outside it).
    struct PatrolHome {
        Unit* unit;
        int homeCell; // LocationCellOf(unit->home): a unit's home never moves
    };
    std::vector<PatrolHome> dayPatrols;      // frame
    bool dayPatrolsListed = false;           // frame
    OwnerList<Battle, std::list> battles[2]; // saved: [0] with the human as a side, [1] the others
    std::vector<RaidSite> raidSites;         // reset
    std::vector<MapMarker> markers;          // saved
    OwnerList<Player> players;               // saved: 0 human, 1 rebels, 2-6 computer factions
    MissionState missionState = MISSION_RUNNING; // saved
    int chapterAct = 0;                          // saved
    uint64_t playSeconds = 0;                    // saved
    float playFraction = 0.0f;                   // kept
    float idleSeconds = 0.0f;                    // saved
    ViewMode viewMode = VIEW_WORLDMAP;           // saved, applied through SetViewMode after a load

    // --- the mission being played. Its index and difficulty are saved and a load sets the
    // scenario up again from them, so a load swaps the mission in with the rest of the world.
    Scenario* scenario = nullptr; // saved as missionIndex; the mission table owns it; null
                                  // before the first start
    int missionIndex = 0;         // saved: 0-20, also the chapter of the calendar
    int difficulty = 0;           // saved: 0 Normal, 1 Hard; the campaign profile keeps the choice
    bool sandboxChoicesSet = false; // kept: the sandbox options dialog chose before the restart
    GameStats stats;                // saved

private:
    void RemoveDeadTowns();

    // What the game owns for its whole life. Each registers itself with its look-up
    // (GetTechTree(), GetRoads() ...) when made; the destructor deletes them in a fixed order.
    std::unique_ptr<HelpLibrary> m_helpLibrary;
    std::unique_ptr<WordLibrary> m_wordLibrary;
    std::unique_ptr<CRenderMap> m_renderMap;
    std::unique_ptr<TechTree> m_techTree;
    std::unique_ptr<Roads> m_roads;
    std::unique_ptr<GoalList> m_goals;
    std::unique_ptr<ConsequenceList> m_consequences;
    std::unique_ptr<CampaignProfile> m_profile;
};

// A debug switch: while set, each step of the update passes reports its name as it runs
// ("daily.towns", "monthly.scenario" ...), so tests and tools can check the order of the passes.
using PassTrace = void (*)(const char* step);
void SetPassTrace(PassTrace trace);

// The one Game, or null before Main (shell/game_main.h) creates it and after shutdown.
Game* GetGame();
// Player n through the game, null without a game or outside 0..6 (faction 7, the bandits, has none).
Player* GetPlayer(int n);
// Where the pick ray under the pointer meets the ground; (-1e9, -1e9) while the HUD panel is open.
WorldPos GetMouseMapPos();
