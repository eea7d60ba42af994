#include "world/diplomacy.h"

#include "core/random.h"

Diplomacy::Diplomacy() {
    for (int& value : pool) value = GameRand();
}

void Diplomacy::TickCooldown() {
    if (cooldown > 0) --cooldown;
}

// The dialogs take these over; until a dialog is open there is nothing for them to act on.
void HandleDiplomacyCommand(UICommand /*command*/, int /*button*/) {}
void ShowEnvoyDialog(int /*player*/, Town* /*town*/) {}
void ShowDestroyTownDialog(Town* /*town*/) {}
