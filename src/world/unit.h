#pragma once
// A party on the world map (caravan, scout, explorer, patrol, bandits, raiders, army, settlers),
// owned by the Game's unit list. Movement, the daily step and the kinds' decisions are filled in
// by the unit work; this holds the model the game root and the map rely on.

#include <string>
#include <vector>

#include "world/world_types.h"

class Building;
class SArc;

enum UnitKind : int {
    UNIT_CARAVAN = 0,
    UNIT_SCOUT = 1,
    UNIT_EXPLORER = 2,
    UNIT_PATROL = 3,
    UNIT_BANDIT = 4,
    UNIT_RAIDER = 5,
    UNIT_ARMY = 6,
    UNIT_SETTLER = 7,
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

// Raised when a unit is constructed or destroyed; the world bar reads and clears it.
extern bool CaravanListChanged;

class Unit {
public:
    Unit();
    virtual ~Unit();
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    virtual void Serialize(SArc& archive);
    virtual void SerializeRefs(SArc& /*archive*/) {}
    virtual int TypeId() const { return 6; }

    void Init(int owner, int kind, WorldPos position);
    void SetState(int newState) { state = newState; }
    // Clears the home building or the target when it is the object going away.
    void ForgetObject(const void* object);
    // Daily step and per-frame movement (filled in by the unit work).
    void Step() {}
    void Move(float /*days*/) {}

    float age = 0.0f;
    float daysSinceSeen = 1e9f; // not saved
    int owner = -1;
    int kind = -1;
    float morale = 1.0f;
    float reserved = 1.0f;
    int state = UNIT_GUARDING;
    int delay = 0;
    int engageTimer = 0;
    Building* homeBuilding = nullptr; // not owned
    int size = 0;
    float strength = 0.0f;
    int camelsWanted = 0;
    float camels = 0.0f;
    float foodPerCamel = 0.0f;
    float waterPerCamel = 0.0f;
    bool outbound = false;
    int wait = 0;
    std::string reportAtDestination;
    std::string reportAtHome;
    float loadAtDestination = 0.0f;
    float loadAtHome = 0.0f;
    WorldPos position;
    WorldPos destination;
    WorldPos targetPoint;
    WorldPos home;
    WorldPos goalPoint;
    float circlePhase = 0.0f;
    Unit* target = nullptr; // not owned
    WorldPos facing{0.0f, 1.0f};
    WorldPos trailPoint;
    bool retreating = false;
    int battleCount = 0;
    float pursuitDistance = 0.0f;
    std::vector<WorldPos> path;
    std::vector<int> waypointCells;
    int pathIndex = -1;
};

// Days a rival unit stays shown after it was last seen.
float UnitSightingWindow();
