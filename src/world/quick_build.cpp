// The quick-build command: build an item in the current town at a site the town chooses.

#include "economy/building_type.h"
#include "economy/town.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/player.h"

bool Game::QuickBuild(int item) {
    Town* town = GetCurrentTown();
    if (!town) return false;
    const BuildingType* row = GetBuildingType(BuildKeyType(item));
    Player* human = GetPlayerChecked(HUMAN_PLAYER);
    // The site is sought before anything is charged, so a full town costs nothing.
    if (row && human && human->GetCash() >= row->Cost && town->PlaceBuildingAuto(item)) {
        human->AddMoney(nullptr, -row->Cost, LedgerTotal, "Building");
        return true;
    }
    AddMessage("Building Failed!");
    return false;
}
