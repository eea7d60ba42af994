/*
 * Saves and loads the record common to all locations, and creates empty locations by saved type
 * id, which the caller then owns.
 */
#include "world/loc.h"

#include "core/sarc.h"
#include "economy/supply_point.h"
#include "economy/town.h"
#include "world/camp.h"

void CLoc::Serialize(SArc& archive) {
    archive.Serialize4(&kind);
    archive.Serialize4(&cell);
    // The marks travel as a counted byte block; any other count is a damaged file.
    int32_t count = int32_t(targetMarks.size());
    archive.Serialize4(&count);
    // Going on would read the rest out of step; kind and cell are already replaced, the marks
    // untouched.
    if (archive.IsLoading() && count != int32_t(targetMarks.size())) {
        archive.SetError("location target marks: bad count");
        return;
    }
    archive.Raw(targetMarks.data(), 1, targetMarks.size());
}

CLoc* CreateLocation(int saveTypeId) {
    switch (saveTypeId) {
        case SAVE_TOWN: return new Town;
        case SAVE_CAMP: return new Camp;
        case SAVE_SUPPLY_POINT: return new SupplyPoint;
        default: return nullptr;
    }
}
