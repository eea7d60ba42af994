#pragma once
// The current mission's script object and its hooks, the events the game sends it, and the
// mission start. The missions work fills in the mission table, the objectives and the story;
// this holds the base behaviour the simulation relies on.

#include <array>
#include <string>

// Events sent to Scenario::OnEvent with one integer argument (-1 carries nothing).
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

// A mission's map and start parameters (the mission table fills them from its data table).
struct MissionParams {
    std::string Name;
    int DimX = -1; // -1 makes both sizes random
    int DimY = -1;
    int Seed = -1;      // -1 random
    std::string Supply; // cell lists; empty means the generator's default, "-" none
    std::string Markers;
    std::string Resources;
    std::string Bandits;
    int BanditCount = -1; // -1 random
    int StartingCapital = 0;
};

class Scenario {
public:
    Scenario() = default;
    virtual ~Scenario() = default;
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    virtual std::string Name() const { return params.Name; }
    virtual bool IsAvailable() const { return true; }
    virtual bool PrepareMap() { return true; }
    virtual void SetupObjectives() {}
    virtual void Begin() {}
    virtual void OnMissionOver() {}
    virtual bool AllowCampAt(int /*cell*/) const { return true; }
    virtual std::string BriefingText() const { return {}; }
    virtual std::string BriefingQuote() const { return {}; }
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
    virtual std::string ObjectiveText(int /*objective*/) const { return {}; }
    // The base ends the mission as lost when the human faction (0) is defeated.
    virtual void OnEvent(int event, int argument);
    virtual void UpdateDaily() {}
    virtual void OnNewMonth() {}
    virtual void OnNewYear() {}
    virtual void OnCaravanTrade(int /*fromCell*/, int /*toCell*/, float /*profit*/) {}
    virtual void RandomizeSupplyPrices() {}
    // Names and colours computer faction i + 2 and clears its defeated flag.
    virtual void SetupFaction(int i);
    virtual void ApplyGoodsAvailability() {}

    MissionParams params;
};

// The current mission (null before the first StartMission).
extern Scenario* CurrentScenario;
// The current mission's index 0-20, which is also the chapter of the calendar.
extern int MissionIndex;
// 0 Normal, 1 Hard.
extern int Difficulty;

Scenario* GetCurrentScenario();
bool IsHardDifficulty();

// Sends an event to the current scenario when there is one.
void RaiseScenarioEvent(int event, int argument);

// The mission table: 21 missions, built by the Game constructor and deleted by its destructor.
void BuildMissionTable();
void DeleteMissionTable();
int MissionCount();
Scenario* GetMission(int index); // null outside the table
bool IsMissionUnlocked(int index);

// Starts mission index; with newGame the world is reset, the map generated, the players created and
// one daily pass run. False when the mission refuses to prepare its map.
bool StartMission(int index, bool newGame, bool keepMusic);
// 1 lost, 2 won; only the first call of a mission counts.
void EndMission(int result);

// Position of the text in the faction-name table (exact bytes), -1 when absent.
int FactionNameIndex(const std::string& name);
// The faction colour of a colour index from the faction-name table (grey outside it).
ScenarioColour FactionColourOfIndex(int colourIndex);
