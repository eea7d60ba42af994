#include "world/battle.h"

Battle::Battle(Combatant* a, Combatant* d) : attacker(a), defender(d) {}

Battle::~Battle() {
    delete attacker;
    delete defender;
}

void Battle::OnObjectRemoved(const void* object) {
    if (attacker) attacker->ForgetObject(object);
    if (defender) defender->ForgetObject(object);
}
