#pragma once
// The base of every location standing on a world-map cell (Town, Camp, SupplyPoint), and the
// factory that makes an empty one from its saved type id.

#include <array>
#include <cstdint>
#include <string>

#include "world/save_type.h"

class SArc;

// A player's order against a location.
enum TargetMark : uint8_t {
    TARGET_NONE = 0,
    TARGET_ATTACK = 1,
    TARGET_RAID = 2,
};

// Kind flags: the same bits as the cell flags of the location's cell.
enum LocationKind : int {
    LOC_SUPPLY_POINT = 32,
    LOC_TOWN = 64,
    LOC_CAMP = 128,
};

class CLoc {
public:
    CLoc() = default;
    virtual ~CLoc() = default;
    CLoc(const CLoc&) = delete;
    CLoc& operator=(const CLoc&) = delete;

    // The marker the world map draws for the location.
    virtual int MarkerKind() const = 0;
    virtual void UpdateMonthly() = 0;
    virtual int Defence() const { return 0; }
    virtual void AddDefence(int /*amount*/) {}
    virtual std::string DescriptionText() const { return {}; }
    // Base record: kind, cell, then the eight target marks as a byte block.
    virtual void Serialize(SArc& archive);
    virtual void SerializeReferences(SArc& /*archive*/) {}
    virtual SaveTypeId TypeId() const { return SAVE_LOC; }

    // Every field is saved ("saved").
    int kind = 0;  // saved: LocationKind, set when the world map binds the location
    int cell = -1; // saved
    std::array<uint8_t, 8> targetMarks{}; // saved: TargetMark per player index 0-7
};

// A new empty location for a saved type id: 2 Town, 3 Camp, 4 SupplyPoint; null otherwise.
CLoc* CreateLocation(int saveTypeId);
