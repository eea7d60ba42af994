// The two building requests a click on a building of the viewed town makes: the price floats
// over the building, and the game pays and acts.

#include <string>

#include "core/text_format.h"
#include "economy/building.h"
#include "render/floating_text.h"
#include "shell/game_keys.h"
#include "world/game.h"
#include "world/player.h"

namespace {

// The text floats half a unit above the building's model.
void FloatOver(const Building& building, const std::string& text) {
    AddFloatingText(building.Position[0], building.Position[1],
                    building.Position[2] + building.ModelHeight() + 0.5f, text, 0);
}

float HumanCash(const Game& game) {
    const Player* human = game.GetPlayerChecked(HUMAN_PLAYER);
    return human ? human->GetCash() : 0.0f;
}

} // namespace

void TryUpgradeSelectedBuilding() {
    Game* game = GetGame();
    Building* building = game ? game->GetSelectedBuilding() : nullptr;
    if (!building) return;
    if (!building->CanUpgrade()) {
        FloatOver(*building, "<#F00>Can't Upgrade<#>");
        return;
    }
    const int cost = building->UpgradeCost();
    if (static_cast<float>(cost) <= HumanCash(*game)) {
        FloatOver(*building, "-$" + MoneyText(cost));
        game->UpgradeSelectedBuilding();
    } else {
        FloatOver(*building, "<#F00>Can't Afford upgrade $" + MoneyText(cost) + "<#>");
    }
}

void TryRepairSelectedBuilding() {
    Game* game = GetGame();
    Building* building = game ? game->GetSelectedBuilding() : nullptr;
    // A sound building would still be charged the tenth of its cost a repair starts at.
    if (!building || !building->NeedsRepair()) return;
    const float cost = building->RepairCost();
    if (cost <= HumanCash(*game)) {
        FloatOver(*building, "-$" + MoneyText(cost));
        game->RepairSelectedBuilding();
    } else {
        FloatOver(*building, "<#F00>Can't Afford Repair $" + MoneyText(cost) + "<#>");
    }
}
