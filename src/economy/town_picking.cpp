// The building commands of the location view: demolish, select, repair or upgrade the building
// under the pointer. The town only answers; the interface acts on the answer.

#include "economy/town.h"
#include "render/picking.h"

void Town::DemolishPickedBuilding() { DemolishBuilding(SiteUnderCursor()); }

bool Town::SelectPickedBuilding() {
    const int index = SiteUnderCursor();
    if (index < 0 || index >= static_cast<int>(Buildings.size())) return false;
    SelectedBuilding = Buildings[static_cast<size_t>(index)];
    return true;
}

Town::BuildingRequest Town::OfferRepairOrUpgrade() {
    if (!SelectPickedBuilding()) return BuildingRequest::None;
    if (SelectedBuilding->NeedsRepair()) return BuildingRequest::Repair;
    if (SelectedBuilding->CanUpgrade()) return BuildingRequest::Upgrade;
    return BuildingRequest::None;
}
