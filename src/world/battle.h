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

    // Saved record (world/battle_save.cpp): losses, the wrapped object's id, then the kind's own
    // fields. The owner is not saved: it comes back from the wrapped object after loading.
    virtual void Serialize(SArc& archive);
    virtual void SerializeReferences(SArc& /*archive*/) {}
    virtual int GetSaveType() const { return 0; }

    int owner;      // rebuilt after loading
    int losses = 0; // saved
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
    void Serialize(SArc& archive) override;
    void SerializeReferences(SArc& archive) override;
    int GetSaveType() const override;
    Unit* unit = nullptr; // not owned; saved as a reference
};

// A bandit camp defending itself; its strength is taken when the battle starts.
class CombatantCamp : public Combatant {
public:
    explicit CombatantCamp(Camp* camp);
    void ForgetObject(const void* object) override;
    void Serialize(SArc& archive) override;
    void SerializeReferences(SArc& archive) override;
    int GetSaveType() const override;
    Camp* camp = nullptr; // not owned; saved as a reference
    int strength = 0;     // saved
};

// A town's sector defending itself; raided (plundered, not conquered) it fights at a quarter.
class CombatantSector : public Combatant {
public:
    CombatantSector(Sector* sector, int owner, int defence, bool raid);
    void ForgetObject(const void* object) override;
    void Serialize(SArc& archive) override;
    void SerializeReferences(SArc& archive) override;
    int GetSaveType() const override;
    Sector* sector = nullptr; // not owned; saved as a reference
    int strength = 0;         // saved
    bool raid = false;        // saved
};

// An empty side for a saved type id (10 unit, 11 camp, 12 sector); null for any other id.
Combatant* CombatantFactory(int saveType);

class Battle {
public:
    // Takes ownership of both sides; each side is engaged (AddEngagement(1)).
    Battle(Combatant* attacker, Combatant* defender);
    // An empty battle for the loader (BattleFactory).
    Battle() = default;
    virtual ~Battle();
    Battle(const Battle&) = delete;
    Battle& operator=(const Battle&) = delete;

    // Per-tick and daily update, and one round of fighting (filled in by the battle work).
    void Update() {}
    void RunRound() {}
    void OnObjectRemoved(const void* object);

    // Saved record (world/battle_save.cpp): frame count, state, round timer, report, the two sides
    // each as type id, object id and own record.
    void Serialize(SArc& archive);
    void SerializeReferences(SArc& archive);
    int GetSaveType() const;

    Combatant* attacker = nullptr; // owned; saved
    Combatant* defender = nullptr; // owned; saved
    int frameCount = 0;            // saved: frames since the battle began
    int state = BATTLE_PENDING;    // saved
    float roundTimer = 0.0f;       // saved
    std::string report;            // saved
};

// An empty battle for a saved type id (any id but 0; null for 0).
Battle* BattleFactory(int saveType);
