#pragma once
// Every mission is a Scenario: a script object whose hooks shape the map before it is generated,
// set the objectives, grant permissions and tuning values to the simulation, name and colour the
// factions, title the objectives and react to game events. The base gives every hook a default, so
// a mission overrides only what it changes. Exactly one scenario is current (the game's, set only
// by StartMission); the simulation, the interface and the renderer ask it through its hooks.
//
// Objectives are mostly declared with listeners (missions/listeners.h): a mission creates one per
// objective in SetupObjectives and hands it over with AddListener. The scenario owns them and frees
// them whenever its lists are reset (every start and every load rebuilds them). Listeners hold ids
// and cells, never pointers into the world, so a town or unit that goes away leaves nothing behind.
//
// Unlock pairs make a building type buildable while an objective is in play; highlight ids light up
// the HUD's objectives button; the bonus objective is done when the mission is won by a deadline
// year and fails on the first day after it.

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "world/game_type.h"

class ScenarioListener;

// Events sent to Scenario::OnEvent with one integer argument (-1 carries nothing). 5 and 9 are
// never sent.
enum ScenarioEvent : int {
    EVENT_CAMP_SET_UP = 0,
    EVENT_SETTLER_MADE_CAMP = 1,
    EVENT_ENTERED_LOCATION_VIEW = 2,
    EVENT_LOCATION_ZOOMED_IN = 3,
    EVENT_ENTERED_WORLD_MAP = 4,
    EVENT_BUILDING_PLACED = 6,
    EVENT_BUILDING_FINISHED = 7,
    EVENT_RESOURCE_DISCOVERED = 8,
    EVENT_BANDIT_TRIBUTE_PAID = 10,
    EVENT_CARAVAN_LOOTED = 11,
    EVENT_CARAVAN_ROUTE_CHANGED = 12,
    EVENT_BUILDING_ON_FIRE = 13,
    EVENT_REPAIRS_PAID = 14,
    EVENT_TAX_RATE_CHANGED = 15,
    EVENT_WAGE_RATE_CHANGED = 16,
    EVENT_LOAN_CHANGED = 17,
    EVENT_FACTION_DEFEATED = 18,
    EVENT_CAMELS_CHANGED = 19,
    EVENT_ACCOUNTS_OPENED = 20,
    EVENT_RAIDER_DEFEATED = 21,
    EVENT_UPGRADE_BOUGHT = 22,
};

using ScenarioColour = std::array<float, 4>; // RGBA 0-1

inline constexpr int RivalFactionSlots = 5; // AI_0 .. AI_4 name players 2 .. 6

// A mission's map and start parameters, read once from its column of the "MissionTech" table.
struct MissionParams {
    int DimX = -1; // -1 makes both sizes random
    int DimY = -1;
    int Seed = -1; // -1 seeds from the clock
    int StartingCapital = 0;
    std::string Supply = "-"; // cell lists for the map generator; "-" or empty: its default
    std::string Markers = "-";
    std::string Resources = "-";
    std::string Bandits = "-";
    int BanditCount = -1; // random bandit camps when Bandits is empty; -1 random
    std::string Name;
    std::string portrait; // "Heads/<Image>.BMP"
    std::string Comment;  // the briefing
    std::string Quote;    // a key into the quote list, or the quote itself
    std::array<std::string, RivalFactionSlots> AI;
};

class Scenario {
public:
    Scenario();
    virtual ~Scenario();
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    // --- hooks, with the base behaviour
    virtual std::string Name() const { return params.Name; }
    virtual bool IsAvailable() const { return true; }
    virtual bool PrepareMap() { return true; }
    virtual void SetupObjectives() {}
    virtual void Begin() {}
    // The goals panel was closed after the mission ended: the campaign's end page after the last
    // mission is won.
    virtual void OnMissionOver();
    virtual bool AllowCampAt(int /*cell*/) const { return true; }
    virtual std::string BriefingText() const { return params.Comment; }
    virtual std::string BriefingQuote() const;
    virtual int ObjectiveCount() const { return 0; }
    virtual void UpdateHudButtons() {}
    virtual bool FireDrillActive() const { return false; }
    virtual bool ShowAdvancedInfo() const { return true; }
    virtual bool ConsequencesActive() const { return true; }
    virtual std::string FactionName(int faction) const;
    virtual ScenarioColour FactionColour(int faction) const;
    virtual bool CashFlowChartScale(float& /*top*/) const { return false; }
    virtual bool AllowAIExpansion() const { return true; }
    virtual bool AllowTownDestruction() const { return true; }
    virtual bool OnFactionAttacked(int /*faction*/, int /*attacker*/) { return false; }
    virtual bool AllowWarDeclaration(int /*faction*/, int /*target*/) const { return true; }
    virtual float AIIncomeFactor(int /*faction*/) const { return 1.0f; }
    virtual bool RaiderTargetHook() { return false; }
    virtual bool ShortageElasticity(int /*good*/, float& /*elasticity*/) const { return false; }
    virtual std::string ObjectiveText(int objective) const;
    // Overrides call the base first; the base reacts, then every listener hears the event.
    virtual void OnEvent(int event, int argument);
    // Every listener's daily check, then the bonus objective's deadline.
    virtual void UpdateDaily();
    virtual void OnNewMonth() {}
    virtual void OnNewYear() {}
    virtual void OnCaravanTrade(int /*fromCell*/, int /*toCell*/, float /*profit*/) {}

    // --- shared operations
    // Takes ownership; listeners are visited in the order added.
    ScenarioListener* AddListener(ScenarioListener* listener);
    ScenarioListener* FindListener(int objective) const;
    void AddUnlockPair(int objective, int buildingType) {
        unlockPairs.push_back({objective, buildingType});
    }
    void AddHighlight(int objective) { highlightIds.push_back(objective); }
    // The goal list added goal id: its listener activates, its paired types unlock, and a goal
    // that is already met closes at once.
    void ObjectiveActivated(int objective);
    // The goal list closed goal id (done or failed).
    void ObjectiveDone(int objective);
    // Bonus objective id, due by the calendar year years + 3 x chapter + 1696.
    void SetBonusObjective(int objective, int years);
    float ProgressFraction() const;
    // Empties the listener, unlock and highlight lists (freeing the listeners) and clears the
    // bonus objective.
    void ResetLists();
    // Grants again what the open objectives need (after a tech-tree refund).
    void ReapplyUnlocks();
    // Player i + 2 takes the name AI_i (or "Faction i"), its colour and a place in the game.
    void SetupFaction(int i);
    // Shuffles the prices of the supply points' goods with the game generator (map generation).
    void RandomizeSupplyPrices();
    // Reads mission i's column of "MissionTech".
    static void ReadMissionParams(int mission, MissionParams& out);
    // Sets every good's availability byte for mission i and adapts the map's resources to it.
    static void ApplyGoodsAvailability(int mission);

    const std::vector<std::unique_ptr<ScenarioListener>>& Listeners() const { return listeners; }
    const std::vector<std::pair<int, int>>& UnlockPairs() const { return unlockPairs; }
    const std::vector<int>& HighlightIds() const { return highlightIds; }

    MissionParams params;
    int bonusObjective = -1;
    int bonusDeadline = 0; // a calendar year

private:
    std::vector<std::unique_ptr<ScenarioListener>> listeners;
    std::vector<std::pair<int, int>> unlockPairs; // objective, building type
    std::vector<int> highlightIds;
};

// The running game's mission (world/game.h keeps it): null without a game or before the first
// StartMission.
Scenario* GetCurrentScenario();
// The running game's mission index 0-20 (0 without a game), which is also the chapter of the
// calendar.
int CurrentMissionIndex();
// The running game's difficulty: 0 Normal (also without a game), 1 Hard.
int CurrentDifficulty();
bool IsHardDifficulty();

// Sends an event to the current scenario when there is one.
void RaiseScenarioEvent(int event, int argument);

// --- the mission table: 21 missions, built by the Game constructor and deleted by its destructor
void BuildMissionTable();
void DeleteMissionTable();
int MissionCount();              // 21
int CampaignMissionCount();      // 20: the sandbox (20) is outside the campaign
Scenario* GetMission(int index); // null outside the table
// Stands another scenario in the table at index (with that place's parameters) and hands back
// the one it replaces; null in, or an index outside the table, changes nothing and hands the
// given one back. Tests play their own fixture missions through the real start, save and load.
std::unique_ptr<Scenario> ReplaceMission(int index, std::unique_ptr<Scenario> mission);
int MissionObjectiveCount(int index);
// Mission 0, or the one before won on the current difficulty, and the mission itself available.
bool IsMissionUnlocked(int index);

// The page the briefing and the status report are written into (its kind: 1 briefing, 3 status).
struct MissionStoryPage {
    std::string image;
    std::string title;
    std::string text;
    int kind = 0;
};
MissionStoryPage& GetMissionStoryPage();
// The campaign's end page (kind 7), shown instead of the status page when the last mission is won.
MissionStoryPage& GetCampaignEndPage();
extern bool CampaignEndPageQueued;
// The two stories as the story pages show them (ui/story.h): each page followed by the end marker
// (null). Both pages and lists last the whole run.
MissionStoryPage* const* MissionStoryPages();
MissionStoryPage* const* CampaignEndPages();
// True after the last report written was the briefing.
extern bool MissionBriefingShown;

// Starts mission index; with newGame the world is reset, the map generated, the players created,
// the capital paid, the briefing written and one daily pass run; without, only the objectives are
// set up again (a loaded game). False when the mission refuses to prepare its map.
bool StartMission(int index, bool newGame, bool keepMusic);
// MISSION_LOST or MISSION_WON; only the first call of a running mission counts.
void EndMission(MissionState result);
// The chapter commands: a new game of the game's mission (the sandbox's options flag cleared), then the
// information panel hidden and the story page opened on the briefing. False when the mission
// refused to start (the sandbox asking for its options).
bool StartCurrentMission();
// The goals panel was closed after the mission ended: the mission's own end, the status page, then
// the story page on it.
void RunEndOfMissionSequence();
// The briefing (true) or the status page (false) into the mission story page.
void MissionReportText(bool briefing);
// The mission index and difficulty of a saved game; loading restarts the mission's objectives.
class SArc;
void SerializeMission(SArc& archive);
// The same record read apart from the running game (a load checks the whole file before it
// changes anything), and the step that applies it once the loaded world is in place.
struct SavedMission {
    int32_t index = 0;
    int32_t difficulty = 0;
};
SavedMission CurrentSavedMission();
// Load: an index without a mission fails the archive.
void SerializeMission(SArc& archive, SavedMission& mission);
// The difficulty, then the mission's objectives set up again without a new map.
void RestoreMission(const SavedMission& mission);

// --- shared helpers of the missions
// Position of the text in the faction-name table (exact bytes), -1 when absent.
int FactionNameIndex(const std::string& name);
// The faction colour of a colour index from the faction-name table (grey outside it).
ScenarioColour FactionColourOfIndex(int colourIndex);
void MarkerOn(int marker);
void MarkerOff(int marker);
int LivingRivalCount();
bool CaravanRouteExists(int cellA, int cellB);
std::string TownNameAt(int cell);
int GoodsEarningsTotal();
// Name of building type t for t <= 44, null above.
const char* BuildingTypeName(int type);
// Icon rectangles of the 1024-pixel interface atlas.
struct AtlasRect {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};
AtlasRect UpgradeIconUV(int icon);
AtlasRect FactionMapIconUV(int faction);
AtlasRect FactionPanelIconUV(int faction);
// Goal id is listed by an opened group the player has viewed.
bool IsGoalHighlighted(int objective);
bool IsBuildTabHighlighted(int category);
bool IsBuildItemHighlighted(int buildingType);
bool IsObjectivesButtonHighlighted();
