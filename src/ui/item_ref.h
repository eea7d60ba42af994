#pragma once
// What a build button stands for: a building type, or a good made by its resource or industry
// building, in one int code.
//   0..999      building type (types 0..44 exist; 45 and above are never locked)
//   1000 + g    good g, built by its resource building
//   2000 + g    good g, built by its industry building
// And the tests on it that decide whether the current town may build it.

#include <cstdint>
#include <string>

class BuildingType;

class ItemRef {
public:
    explicit ItemRef(int32_t code = 0) : m_code(code) {}
    static ItemRef FromBuilding(int type) { return ItemRef(type); }
    static ItemRef FromGoodA(int good) { return ItemRef(1000 + good); }
    static ItemRef FromGoodB(int good) { return ItemRef(2000 + good); }

    int32_t Code() const { return m_code; }
    // The good of a resource item, else -1.
    int GoodA() const { return m_code >= 1000 && m_code < 2000 ? m_code - 1000 : -1; }
    // The good of an industry item, else -1.
    int GoodB() const { return m_code >= 2000 ? m_code - 2000 : -1; }

    // The building type a code builds; -1 when the good has no such building.
    static int ResolveBuildingType(int32_t code);
    int BuildingType() const { return ResolveBuildingType(m_code); }
    // The type's row, null for -1 or a type without one.
    const ::BuildingType* BuildingTypeRecord() const;
    // The building type's name, or the good's name for a good item.
    static std::string Name(int32_t code);

private:
    int32_t m_code;
};

// Whether the current town's site or level rules the item out (true without a valid current town).
bool IsBuildItemRestricted(int32_t code);
// Whether the building type cannot be built in the current town now.
bool IsBuildingLocked(int type);
// Buildable now, and (into unlocked) whether the type and both goods of the item are unlocked.
bool IsBuildItemAvailable(int32_t code, bool* unlocked = nullptr);
