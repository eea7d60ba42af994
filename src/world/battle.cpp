#include "world/battle.h"

#include "world/camp.h"
#include "world/unit.h"

CombatantUnit::CombatantUnit(Unit* u) : Combatant(u ? u->owner : -1), unit(u) {}

void CombatantUnit::ForgetObject(const void* object) {
    if (object == unit) unit = nullptr;
}

void CombatantUnit::AddEngagement(int n) {
    if (!unit) return;
    unit->battleCount += n;
    if (unit->battleCount < 0) unit->battleCount = 0;
}

CombatantCamp::CombatantCamp(Camp* c)
    : Combatant(BANDIT_OWNER), camp(c), strength(c ? c->GetStrength() : 0) {}

void CombatantCamp::ForgetObject(const void* object) {
    if (object == camp) camp = nullptr;
}

CombatantSector::CombatantSector(Sector* s, int sectorOwner, int defence, bool r)
    : Combatant(sectorOwner), sector(s), strength(r ? defence / 4 : defence), raid(r) {}

void CombatantSector::ForgetObject(const void* object) {
    if (object == sector) sector = nullptr;
}

Battle::Battle(Combatant* a, Combatant* d) : attacker(a), defender(d) {
    if (attacker) attacker->AddEngagement(1);
    if (defender) defender->AddEngagement(1);
}

Battle::~Battle() {
    delete attacker;
    delete defender;
}

void Battle::OnObjectRemoved(const void* object) {
    if (attacker) attacker->ForgetObject(object);
    if (defender) defender->ForgetObject(object);
}
