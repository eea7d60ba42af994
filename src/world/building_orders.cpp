// The building orders of the selected-building panel: upgrade and repair the current town's
// selected building, paid by the human player.

#include "economy/building.h"
#include "economy/market_town.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "render/particles.h"
#include "sound/sound_type.h"
#include "ui/ui_root.h"
#include "world/game.h"
#include "world/player.h"

Building* Game::GetSelectedBuilding() const {
    Town* town = GetCurrentTown();
    return town ? town->SelectedBuilding : nullptr;
}

bool Game::UpgradeSelectedBuilding() {
    Town* town = GetCurrentTown();
    Building* building = town ? town->SelectedBuilding : nullptr;
    Player* human = GetPlayerChecked(HUMAN_PLAYER);
    // The cash is the caller's question, but a building at its top level would otherwise be
    // raised past level 4 for nothing.
    if (!building || !human || !building->CanUpgrade()) return false;
    human->AddMoney(town, -static_cast<float>(building->UpgradeCost()), LedgerTotal, "Upgrades");
    ++building->Level;
    town->Market->UpdateStorageCapacity();
    town->Market->UpdateReserves();
    if (CParticleSystem* particles = CParticleSystem::Get()) {
        const ParticleVec at{building->Position[0], building->Position[1],
                             building->Position[2] + 1.0f};
        particles->Spawn(EMITTER_UPGRADE, at, ParticleVec{0.0f, 0.0f, 1.0f});
    }
    RequestUISound(SOUND_UPGRADE);
    return true;
}

bool Game::RepairSelectedBuilding() {
    Town* town = GetCurrentTown();
    Building* building = town ? town->SelectedBuilding : nullptr;
    Player* human = GetPlayerChecked(HUMAN_PLAYER);
    if (!building || !human) return false;
    human->AddMoney(town, -building->RepairCost(), LedgerTotal, "Repairs");
    building->Damage = 0.0f;
    building->FireCounter = 0;
    building->Sink = 0.0f;
    building->OutOfUse = false;
    RaiseScenarioEvent(EVENT_REPAIRS_PAID, -1);
    RequestUISound(SOUND_COMMAND);
    return true;
}
