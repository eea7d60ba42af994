#pragma once
// Battles. A battle is fought between an attacker and a defender, each a Combatant: a thin
// wrapper that lets the battle treat a unit on the map, a bandit camp and a town's sector alike.
//
//   Start       both sides engaged (a unit's battle count holds it still), the defender's owner
//               told it is attacked, the battle music when the human fights
//   Tick        every frame: pending -> fighting at the first tick, resolved -> complete
//   RunRound    every frame while fighting (one a second while the information panel is open):
//               min(a, d) duels, each won by the attacker with p = fA / (fA + fD)
//   Finish      losses applied to the wrapped parties, the outcome heard and seen when the human
//               fights, the loser's fate (a unit looted, sent home or removed; a camp destroyed;
//               a town raided, captured or destroyed), the sides released
//
// The Game keeps battles in two lists (with and without a human side) and deletes complete ones
// in its daily pass. The battle owns its combatants; the units, camps and sectors they wrap
// belong to the Game and the world map. When a wrapped object goes away (OnObjectRemoved) its
// combatant goes with it and the battle completes without a winner -- except while Finish runs:
// a loser's fate may remove the very camp or town it wraps, so then the combatant only forgets
// its object and is deleted once Finish is done with it.

#include <string>

#include "world/save_type.h"
#include "world/world_types.h"

class SArc;
class Battle;
class Camp;
class Sector;
class Town;
class Unit;

enum BattleState : int {
    BATTLE_PENDING = 0,
    BATTLE_RUNNING = 1,
    BATTLE_RESOLVED = 2,
    BATTLE_COMPLETE = 3,
};

// One side of a battle.
class Combatant {
public:
    Combatant() = default;
    virtual ~Combatant() = default;
    Combatant(const Combatant&) = delete;
    Combatant& operator=(const Combatant&) = delete;

    // Losses, the wrapped object's reference, then the class's own fields.
    virtual void Serialize(SArc& archive) = 0;
    virtual void SerializeReferences(SArc& archive) = 0;
    virtual SaveTypeId GetSaveType() const = 0;
    // The battle began with other as the opposite side.
    virtual void OnEngaged(Combatant* /*other*/, bool /*isDefender*/) {}
    // Battles the wrapped party takes part in (units count them; the others ignore it).
    virtual void AddEngagement(int /*n*/) {}
    virtual void Release() {}
    virtual std::string GetName() const = 0;
    virtual int GetStrength() const = 0;
    virtual WorldPos GetPosition() const = 0;
    // A player index, 7 for the bandits, -1 for a sector without a town.
    virtual int GetOwner() const = 0;
    // The loser's fate; texts are appended to the battle report and the news line.
    virtual void OnDefeated(Combatant* winner, std::string& report, std::string& news) = 0;
    virtual void OnVictory() {}
    // The losses reach the wrapped party.
    virtual void ApplyLosses() = 0;
    virtual Unit* GetUnit() const { return nullptr; }
    virtual Sector* GetSector() const { return nullptr; }
    virtual float BattleFactor(const Battle& /*battle*/) const { return 1.0f; }
    virtual bool IsUnit() const { return false; }
    virtual bool Holds(const void* object) const = 0;
    // The wrapped object is gone: every operation above becomes harmless.
    virtual void ForgetObject() = 0;
    virtual bool HasObject() const = 0;

    int losses = 0; // men lost in this battle so far
};

// A unit on the map.
class CombatantUnit : public Combatant {
public:
    explicit CombatantUnit(Unit* u = nullptr) : unit(u) {}
    void Serialize(SArc& archive) override;
    void SerializeReferences(SArc& archive) override;
    SaveTypeId GetSaveType() const override { return SAVE_COMBATANT_UNIT; }
    void AddEngagement(int n) override;
    void Release() override;
    std::string GetName() const override;
    int GetStrength() const override;
    WorldPos GetPosition() const override;
    int GetOwner() const override;
    void OnDefeated(Combatant* winner, std::string& report, std::string& news) override;
    void OnVictory() override;
    void ApplyLosses() override;
    Unit* GetUnit() const override { return unit; }
    float BattleFactor(const Battle& battle) const override;
    bool IsUnit() const override { return true; }
    bool Holds(const void* object) const override { return object && object == unit; }
    void ForgetObject() override { unit = nullptr; }
    bool HasObject() const override { return unit != nullptr; }

    Unit* unit = nullptr; // not owned
};

// A bandit camp defending itself; its strength is taken when the battle starts.
class CombatantCamp : public Combatant {
public:
    explicit CombatantCamp(Camp* c = nullptr);
    void Serialize(SArc& archive) override;
    void SerializeReferences(SArc& archive) override;
    SaveTypeId GetSaveType() const override { return SAVE_COMBATANT_CAMP; }
    std::string GetName() const override { return "Bandit Camp"; }
    int GetStrength() const override { return strength; }
    WorldPos GetPosition() const override;
    int GetOwner() const override { return 7; }
    void OnDefeated(Combatant* winner, std::string& report, std::string& news) override;
    void ApplyLosses() override;
    bool Holds(const void* object) const override;
    void ForgetObject() override { camp = nullptr; }
    bool HasObject() const override { return camp != nullptr; }

    Camp* camp = nullptr; // not owned
    int strength = 0;
};

// A town's sector defending itself; raided (plundered, not conquered) it fights at a quarter.
class CombatantSector : public Combatant {
public:
    // Strength: the defence of the town on the sector's centre cell, a quarter of it for a raid.
    explicit CombatantSector(Sector* s = nullptr, bool raid = false);
    void Serialize(SArc& archive) override;
    void SerializeReferences(SArc& archive) override;
    SaveTypeId GetSaveType() const override { return SAVE_COMBATANT_SECTOR; }
    void OnEngaged(Combatant* other, bool isDefender) override;
    std::string GetName() const override;
    int GetStrength() const override { return strength; }
    WorldPos GetPosition() const override;
    int GetOwner() const override;
    void OnDefeated(Combatant* winner, std::string& report, std::string& news) override;
    void ApplyLosses() override;
    Sector* GetSector() const override { return sector; }
    float BattleFactor(const Battle& battle) const override;
    bool Holds(const void* object) const override { return object && object == sector; }
    void ForgetObject() override { sector = nullptr; }
    bool HasObject() const override { return sector != nullptr; }
    // The town on the sector's centre cell, or null.
    Town* GetTown() const;

    Sector* sector = nullptr; // not owned
    int strength = 0;
    bool raid = false;
};

// 10 CombatantUnit, 11 CombatantCamp, 12 CombatantSector (empty, for the loader); else null.
Combatant* CombatantFactory(int saveType);

class Battle {
public:
    Battle() = default;
    virtual ~Battle();
    Battle(const Battle&) = delete;
    Battle& operator=(const Battle&) = delete;

    // Takes ownership of both sides and engages them.
    void Start(Combatant* attacker, Combatant* defender);
    void Tick();
    void RunRound();
    void Finish(bool attackerLost);
    bool IsComplete() const { return state == BATTLE_COMPLETE; }
    // The object (unit, camp, sector) is going away.
    void OnObjectRemoved(const void* object);
    // The state word, a blank line and the report (the battle report page).
    std::string GetReportText() const;

    // Frame count, state, timer, report, then each side by its save type (0 for none), object id
    // and own record.
    virtual void Serialize(SArc& archive);
    virtual void SerializeReferences(SArc& archive);
    virtual SaveTypeId GetSaveType() const { return SAVE_BATTLE; }

    Combatant* attacker = nullptr; // owned; null once its object has gone
    Combatant* defender = nullptr; // owned
    int frameCount = 0;
    int state = BATTLE_PENDING;
    float roundTimer = 0.0f; // seconds while the information panel is open
    std::string report;

private:
    // Deletes a side whose object went away during Finish.
    void DropForgottenSides();
    bool m_finishing = false;
};

// A new empty battle for the loader.
Battle* BattleFactory(int saveType);

// Removes and deletes a town: "<name> Destroyed", the view leaves it when it is the current town.
void DestroyTown(Town* town);
// A random float in a .. b from the game generator.
float RandRange(float a, float b);
