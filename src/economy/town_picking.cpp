// The building commands of the location view: demolish, select, repair or upgrade the building
// under the pointer.

#include "economy/town.h"
#include "render/picking.h"
#include "shell/game_keys.h"
#include "ui/hud.h"

void Town::DemolishPickedBuilding() { DemolishBuilding(SiteUnderCursor()); }

void Town::SelectPickedBuilding() {
    const int index = SiteUnderCursor();
    if (index < 0 || index >= static_cast<int>(Buildings.size())) return;
    SelectedBuilding = Buildings[static_cast<size_t>(index)];
    if (HUD* hud = GetHUD()) hud->ShowPanel(6);
}

void Town::OfferRepairOrUpgrade() {
    const int index = SiteUnderCursor();
    if (index < 0 || index >= static_cast<int>(Buildings.size())) return;
    SelectedBuilding = Buildings[static_cast<size_t>(index)];
    if (SelectedBuilding->NeedsRepair())
        TryRepairSelectedBuilding();
    else if (SelectedBuilding->CanUpgrade())
        TryUpgradeSelectedBuilding();
}
