#pragma once
// Units: parties moving on the world map -- caravans, scouts, explorers, patrols, bandit groups,
// raider bands, armies and settlers. The Game's unit list owns them.
//
// Two clocks drive a unit:
//
//   Step()      once per game day: upkeep (camels age), the delay and engage timers, morale, and
//               the decision of its kind (CaravanStep, PatrolStep, BanditStep ...). A decision
//               only sets a state and the points that state leads to.
//   Move(days)  every frame in sub-steps of at most one day: walks toward the goal of the state
//               at the terrain's speed, and starts battles when an attacker reaches its target.
//
// A unit in battle (battle count above 0) neither moves nor decides. A unit in state
// UNIT_FINISHED is deleted by the Game's tick.
//
// The states and the goal Move walks toward:
//
//   UNIT_IDLE, UNIT_WAITING, UNIT_FINISHED   stand still
//   UNIT_GUARDING            circle the destination at radius 6 (the circle phase turns once in
//                            240 days)
//   UNIT_FLEEING             10 away from the target, seen from the unit's own position
//   UNIT_ATTACKING_UNIT      the target unit; a battle starts within 0.2
//   UNIT_ATTACKING_LOCATION  the target point (a camp or a town); a battle starts within 0.2
//   UNIT_ROAMING             a goal point re-drawn near the destination whenever it is reached
//   UNIT_GOING               the goal point
//   UNIT_FOLLOWING_PATH      the current point of the path: toward its end while outbound,
//                            back toward its start otherwise
//
// Paths are the route search's cell-centre chains, smoothed and refined; the caravan's supplies
// are worked out over the same path, so a change of path re-prices the route.

#include <array>
#include <string>
#include <vector>

#include "world/save_type.h"
#include "world/world_types.h"

class Building;
class Market;
class SArc;
class Town;

enum UnitKind : int {
    UNIT_CARAVAN = 0,
    UNIT_SCOUT = 1,
    UNIT_EXPLORER = 2,
    UNIT_PATROL = 3,
    UNIT_BANDIT = 4,
    UNIT_RAIDER = 5,
    UNIT_ARMY = 6,
    UNIT_SETTLER = 7,
    UNIT_KIND_COUNT = 8,
};

enum UnitState : int {
    UNIT_IDLE = 0,
    UNIT_WAITING = 1,
    UNIT_GUARDING = 2,
    UNIT_FLEEING = 3,
    UNIT_ATTACKING_UNIT = 4,
    UNIT_ATTACKING_LOCATION = 5,
    UNIT_ROAMING = 8,
    UNIT_GOING = 9,
    UNIT_FOLLOWING_PATH = 10,
    UNIT_FINISHED = 12,
};

inline constexpr int BANDIT_OWNER = 7;
// Load units one camel carries.
inline constexpr int CAMEL_LOAD = 10;
// The good that stands for camels in the markets.
inline constexpr int GOOD_CAMELS = 18;

// Raised when a unit is constructed or destroyed; the world bar reads and clears it.
extern bool CaravanListChanged;

// The kind's name as texts show it ("Caravan" ... "Settler"); empty outside the table.
const char* UnitKindName(int kind);

class Unit {
public:
    Unit();
    virtual ~Unit();
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    virtual void Serialize(SArc& archive);
    virtual void SerializeReferences(SArc& archive);
    virtual SaveTypeId TypeId() const { return SAVE_UNIT; }

    void Init(int owner, int kind, WorldPos position);
    void SetState(int newState) { state = newState; }
    // Clears the home building or the target when it is the object going away.
    void ForgetObject(const void* object);

    // --- the two clocks
    void Step();
    void Move(float days);
    bool AtHome() const;

    // CellOf(position). The scans ask it of every unit for every patrol, so the cell is kept
    // against the position (by its bits) and the map it was found on.
    int Cell() const;

    // --- figure on the map: the model index; scale is multiplied by the kind's figure scale
    int FigureKind(float* scale) const;
    // RGBA: the owner's faction colour, grey while its home camp is paid tribute.
    std::array<float, 4> FactionColour() const;
    bool HomeCampPaysTribute() const;
    std::string HomeCellText(bool shortForm) const;
    std::string DestinationCellText(bool shortForm) const;
    // other's strength / (own + other's), never dividing by 0.
    float StrengthShare(const Unit& other) const;

    // --- speed and paths
    float SpeedFactor() const;
    float SpeedAt(WorldPos point) const;
    float TravelTime(const std::vector<WorldPos>& route) const;
    void PlanRoute(WorldPos from, WorldPos to);
    void BuildPath(std::vector<WorldPos>& out, const std::vector<int>& waypoints);
    static void SmoothPath(std::vector<WorldPos>& route);
    static void RefinePath(std::vector<WorldPos>& route);
    int NearestPathIndex() const;
    void UpdatePathIndex();

    // --- caravans
    int Capacity() const;
    void SupplyNeeds(const std::vector<WorldPos>& route, float* food, float* water) const;
    int SuppliesRequired() const;
    int FreeCapacity() const;
    float CargoShare(int fromCell, int toCell);
    void CaravanStep();
    WorldPos ChooseTradeDestination();
    void TradeAtDestination(WorldPos from, WorldPos to);
    void BuyCamels(WorldPos point);
    std::string CapacityText(bool shortForm, WorldPos routeEnd) const;

    // --- the other kinds
    void ScoutStep();
    void PatrolStep();
    void BanditStep();
    void RaiderStep();
    void ArmyStep();
    void SettlerStep();
    void ScanForBanditTargets(float* patrolShare, Unit** nearestPatrol, Unit** nearestCaravan);
    void ScanForPatrolTargets(float* share, Unit** found);
    Town* NearestTarget() const;
    WorldPos RandomPointNearHome() const;

    // --- fields. "saved": in the unit's record; "saved (104)": in the game's own record of the
    // saved game (version 104, world/game_save.h); "frame": scratch of one pass.
    // The target scans read owner, kind, position and target of every unit for every patrol:
    // they come first, so one cache line holds them.
    int owner = -1;             // saved
    int kind = -1;              // saved
    WorldPos position;          // saved
    Unit* target = nullptr;     // saved as a reference; not owned
    float age = 0.0f;           // saved
    float daysSinceSeen = 1e9f; // saved (104)
    float morale = 1.0f;        // saved
    float reserved = 1.0f;      // saved; no behaviour
    int state = UNIT_GUARDING;  // saved
    int delay = 0;              // saved
    int engageTimer = 0; // saved: positive, days of double speed; negative, days of 0.75 speed
    Building* homeBuilding = nullptr; // saved as a reference; not owned
    int size = 0;                     // saved
    float strength = 0.0f;            // saved
    int camelsWanted = 0;             // saved
    float camels = 0.0f;              // saved
    float foodPerCamel = 0.0f;        // saved
    float waterPerCamel = 0.0f;       // saved
    bool outbound = false;            // saved
    int wait = 0;                     // saved
    std::string reportAtDestination;  // saved
    std::string reportAtHome;         // saved
    float loadAtDestination = 0.0f;   // saved (104)
    float loadAtHome = 0.0f;          // saved (104)
    WorldPos destination;             // saved
    WorldPos targetPoint;             // saved
    WorldPos home;                    // saved
    WorldPos goalPoint;               // saved
    float circlePhase = 0.0f;         // saved
    WorldPos facing{0.0f, 1.0f};      // saved
    WorldPos trailPoint;              // saved
    bool retreating = false;          // saved
    int battleCount = 0;              // saved
    std::vector<WorldPos> path;       // saved
    std::vector<int> waypointCells;   // saved (104): the route the player clicked, in cells
    int pathIndex = -1;               // saved

private:
    // Derived, never saved: the cell Cell() found and what it found it for.
    mutable WorldPos m_cellPosition{-1.0f, -1.0f};
    mutable const void* m_cellMap = nullptr;
    mutable int m_cellMapWidth = 0;
    mutable int m_cellMapHeight = 0;
    mutable int m_cell = -1;

    WorldPos MoveGoal(float step, bool* stop);
    void KindStep();
    // Away: go to the home point; at home: take the state given.
    void HeadHome(int stateAtHome);
};

// The load factory of saved games (type 6).
Unit* CreateUnit();

// Days a rival unit stays shown after it was last seen: 87 per level of the sighting upgrade + 3.
float UnitSightingWindow();

// A unit of owner a may attack one of owner b: b is the bandits, or either stands at War or
// Hostile toward the other.
bool CanAttackFaction(int a, int b);
// Another unit of the human has its goal point on the cell.
bool IsCellTargetedByScout(const Unit* unit, int cell);
// The patrols whose home is on the cell share their guard circle evenly: the i-th of n in list
// order gets phase i / n.
void SpreadPatrols(int cell);

// Where a location's units start and come home: the centre of its cell. A location off the map (a
// headless run without one) gets a point of its own, (-1 - cell, -1), never shared with another.
WorldPos LocationPoint(int cell);
// The point lies on the location's cell (is the location's own point off the map).
bool IsOnLocationCell(WorldPos p, int cell);
// The same for a point whose cell is known already (the world map's CellAtWorld of it, or -1
// without a map).
bool IsOnLocationCell(WorldPos p, int cellOfPoint, int cell);
// The cell IsOnLocationCell compares a point by: the world map's cell of it, -1 without a map.
int LocationCellOf(WorldPos p);

WorldPos Vec2Normalize(WorldPos v);
