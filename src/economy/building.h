#pragma once
// One building standing in a town. The town owns its buildings and creates them through
// Town::PlaceBuilding; loading creates empty ones through CreateBuilding.

#include <memory>
#include <string>

#include "economy/ledger_type.h"
#include "world/save_type.h"

class SArc;
class Town;
class Unit;
struct BuildingType;

// Site cell of a building placed without one; it gets a site when the town view first draws it.
inline constexpr int UnplacedCell = -100000;

// 1, 1.25, 1.6 and 2 for levels 1 to 4 (1 outside).
float LevelOutputFactor(int level);

// Popularity factor of a town for experience: 1 without a town, else the Popularity hazard's
// ratio, 0 below 0.5 and at most 2.
float TownPopularityFactor(const Town* town);

class Building {
public:
    Building();
    virtual void Serialize(SArc& archive);
    virtual void SerializeReferences(SArc& archive);
    virtual SaveTypeId TypeId() const { return SAVE_BUILDING; }
    virtual ~Building() = default;

    const BuildingType& TypeRow() const; // the row of Type (a blank row outside the table)
    bool IsComplete() const { return Progress >= BuildTime; }

    int JobCapacity() const;
    float OutputFactor(const Town& town) const;
    float XPToNext(int level) const;
    float XPToNextLevel() const { return XPToNext(Level); }
    int MaxLevel() const;
    bool CanUpgrade() const;
    int UpgradeCostAt(int level) const;
    int UpgradeCost() const { return UpgradeCostAt(Level); }
    float RepairCost() const;
    // A Cost of 0 or less counts as full condition: no repair is offered.
    bool NeedsRepair(float* condition = nullptr) const;
    int SalvageValue() const;
    // Progress towards the next level, 0..1, for the selected-building panel. False (no gauge)
    // at the maximum level and for a type whose Cost is 0 or less.
    bool LevelGauge(float* fraction) const;
    float XPFactor(const Town* town) const;
    void AddXP(const Town* town, float amount);
    LedgerSectorId LedgerSector() const;
    bool IsIndustry() const;
    int BuildKey() const;
    float ModelHeight() const;
    void ClearUnitIf(const void* object);
    // Deletes the linked unit from the game and tells the game this building is going away.
    void Release();
    // Status lines of a complete building (see the selected-building panel). alertId starts at
    // -1; extra receives the colour of the employment warning (or -1).
    void WarningText(const Town& town, int* alertId, std::string* text, int* extra) const;

    // --- fields. Every one is saved ("saved"), in this order except Level, which the record
    // writes last; nothing is rebuilt after a load.
    int Type = 0;                // saved
    int Progress = 0;            // saved: days built; goes on counting the age once complete
    int BuildTime = 0;           // saved
    int Workers = 0;             // saved
    int SiteGood = -1;           // saved
    int ProducedGood = -1;       // saved
    float SiteYield = 1.0f;      // saved
    Unit* LinkedUnit = nullptr;  // saved as a reference; not owned
    float Income = 0.0f;         // saved
    float SmoothedIncome = 0.0f; // saved (version 102 on; older files leave it 0)
    int Level = 1;               // saved
    bool OutOfUse = false;       // saved
    int FireCounter = 0;         // saved
    float Damage = 0.0f;         // saved
    float Sink = 0.0f;           // saved
    int Illness = 0;             // saved
    int IllnessDays = 0;         // saved
    int CellX = UnplacedCell;    // saved
    int CellY = UnplacedCell;    // saved
    float Position[3] = {0.0f, 0.0f, 0.0f}; // saved
    float Facing = 0.0f;                    // saved
    float Phase = 0.0f;                     // saved
    int Payday = 0;                         // saved
    float XP = 0.0f;                        // saved
};

std::unique_ptr<Building> CreateBuilding();
