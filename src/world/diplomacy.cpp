#include "world/diplomacy.h"

#include "core/random.h"

Diplomacy::Diplomacy() {
    for (int& value : pool) value = GameRand();
}

void Diplomacy::TickCooldown() {
    if (cooldown > 0) --cooldown;
}
