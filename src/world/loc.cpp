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

ScreenUnits PixelToScreenUnits(float x, float y, int screenWidth, int screenHeight) {
    if (screenHeight <= 0) return ScreenUnits{};
    const float w = float(screenWidth);
    const float h = float(screenHeight);
    return ScreenUnits{(x - w * 0.5f) / h * 2.0f, 1.0f - y / h * 2.0f};
}

float PixelSizeToScreenUnits(float size, int screenHeight) {
    if (screenHeight <= 0) return 0.0f;
    return size / float(screenHeight) * 2.0f;
}
