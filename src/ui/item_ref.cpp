/*
 * Decodes the int code of a build button into a building type or a name, and decides whether the
 * current town may build it. IsBuildItemAvailable resolves the code to a type and asks
 * IsBuildingLocked, which asks IsBuildItemRestricted before its own palace, level, market and tech
 * tests. The town is looked up afresh through the game's index on every test, so no result is kept
 * between calls.
 */
#include "ui/item_ref.h"

#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/market_town.h"
#include "economy/population.h"
#include "economy/town.h"
#include "missions/tech_tree.h"
#include "world/game.h"

namespace {

constexpr int kTypesThatLock = 45; // types from here on are never locked
constexpr int kNoblesForPalace = 100;

// The current town by the game's index: null when there is no game; `valid` false when the index
// is past the town list (a stale index).
Town* CurrentTown(bool& indexNegative, bool& indexPastEnd) {
    const Game* game = GetGame();
    indexNegative = !game || game->currentTown < 0;
    indexPastEnd = game && game->currentTown >= int(game->towns.size());
    if (indexNegative || indexPastEnd) return nullptr;
    return game->towns[size_t(game->currentTown)];
}

} // namespace

int ItemRef::ResolveBuildingType(int32_t code) {
    // The 2000 range must be tested first, since such a code also passes the 1000 test: 2003 is
    // good 3 from its industry building, 1003 the same good from its resource building.
    if (code >= 2000) return IndustryBuildingForGood(code - 2000);
    if (code >= 1000) return ResourceBuildingForGood(code - 1000);
    return code;
}

const BuildingType* ItemRef::BuildingTypeRecord() const { return GetBuildingType(BuildingType()); }

std::string ItemRef::Name(int32_t code) {
    if (code >= 2000) return GoodName(code - 2000) ? GoodName(code - 2000) : "";
    if (code >= 1000) return GoodName(code - 1000) ? GoodName(code - 1000) : "";
    const ::BuildingType* type = GetBuildingType(code);
    return type ? type->Name : std::string();
}

bool IsBuildItemRestricted(int32_t code) {
    bool negative = false, pastEnd = false;
    Town* town = CurrentTown(negative, pastEnd);
    // A stale index restricts every code, while a missing game or a negative index restricts none.
    if (pastEnd) return true;
    if ((code >= kTypesThatLock && code <= 999) || negative || !town) return false;
    // This needs the raw code: once resolved to a building type, an item no longer says which
    // good's site to look for.
    if (code >= 1000 && code <= 1999 && !town->HasResourceSite(code - 1000)) return true;
    if (code == BT_Tent && town->Level > 1) return true;
    const BuildingType* type = GetBuildingType(ItemRef::ResolveBuildingType(code));
    // Only rank 1 types are held back here, in a town of level 0. A rank 3 type passes and meets
    // the general level test in IsBuildingLocked.
    return type && type->Rank == 1 && type->Rank > town->Level;
}

bool IsBuildingLocked(int type) {
    bool negative = false, pastEnd = false;
    Town* town = CurrentTown(negative, pastEnd);
    // Standing before the restriction test, this keeps type 45 unlocked even when the town index
    // is stale.
    if (type >= kTypesThatLock || negative) return false;
    if (IsBuildItemRestricted(type)) return true;
    if (!town) return false;
    if (ItemRef::ResolveBuildingType(type) == BT_Palace) {
        const Population* nobles = town->GetPopulation(PopNobles);
        if (!nobles || nobles->count < kNoblesForPalace) return true;
    }
    const BuildingType* record = GetBuildingType(type);
    if (record && record->Rank > town->Level) return true;
    if (type == BT_SlaveMarket + 1 && !(town->Market && town->Market->HasSlaveMarket)) return true;
    return BuildingTypeTechLevel(type) == 0;
}

bool IsBuildItemAvailable(int32_t code, bool* unlocked) {
    const ItemRef item(code);
    const int type = item.BuildingType();
    // At least one of the two goods is -1, and both are for a plain building type, so
    // IsGoodAvailable has to accept -1 for such an item to be open.
    const bool open = IsBuildingTypeUnlocked(type) && IsGoodAvailable(item.GoodA()) &&
                      IsGoodAvailable(item.GoodB());
    // Written before the lock test, so a caller can tell an item not yet unlocked from one the
    // town cannot build now.
    if (unlocked) *unlocked = open;
    return !IsBuildingLocked(type) && open;
}
