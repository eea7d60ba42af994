#pragma once
// Battles between two sides (units, camps or settled sectors). The rounds, loot and capture are
// filled in by the battle work; this holds the life cycle the game root drives.

#include <string>

class SArc;

enum BattleState : int {
    BATTLE_PENDING = 0,
    BATTLE_RUNNING = 1,
    BATTLE_RESOLVED = 2,
    BATTLE_COMPLETE = 3,
};

// One side of a battle; its owner is a player index, 7 for bandits.
class Combatant {
public:
    explicit Combatant(int owner = -1) : owner(owner) {}
    virtual ~Combatant() = default;
    Combatant(const Combatant&) = delete;
    Combatant& operator=(const Combatant&) = delete;

    virtual void ForgetObject(const void* /*object*/) {}
    // Battles the wrapped party takes part in (units count them; the others ignore it).
    virtual void AddEngagement(int /*n*/) {}
    int owner;
};

class Unit;
class Camp;
class Sector;

// A unit on the map as one side; the unit's battle count holds it still while it fights.
class CombatantUnit : public Combatant {
public:
    explicit CombatantUnit(Unit* unit);
    void ForgetObject(const void* object) override;
    void AddEngagement(int n) override;
    Unit* unit = nullptr; // not owned
};

// A bandit camp defending itself; its strength is taken when the battle starts.
class CombatantCamp : public Combatant {
public:
    explicit CombatantCamp(Camp* camp);
    void ForgetObject(const void* object) override;
    Camp* camp = nullptr; // not owned
    int strength = 0;
};

// A town's sector defending itself; raided (plundered, not conquered) it fights at a quarter.
class CombatantSector : public Combatant {
public:
    CombatantSector(Sector* sector, int owner, int defence, bool raid);
    void ForgetObject(const void* object) override;
    Sector* sector = nullptr; // not owned
    int strength = 0;
    bool raid = false;
};

class Battle {
public:
    // Takes ownership of both sides; each side is engaged (AddEngagement(1)).
    Battle(Combatant* attacker, Combatant* defender);
    virtual ~Battle();
    Battle(const Battle&) = delete;
    Battle& operator=(const Battle&) = delete;

    // Per-tick and daily update, and one round of fighting (filled in by the battle work).
    void Update() {}
    void RunRound() {}
    void OnObjectRemoved(const void* object);

    Combatant* attacker = nullptr;
    Combatant* defender = nullptr;
    int state = BATTLE_PENDING;
    std::string report;
};
