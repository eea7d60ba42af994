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
    int owner;
};

class Battle {
public:
    // Takes ownership of both sides.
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
