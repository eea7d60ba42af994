// The saved records of battles, their sides and the diplomacy state.

#include <string>

#include "core/sarc.h"
#include "world/battle.h"
#include "world/camp.h"
#include "world/diplomacy.h"
#include "world/save_type.h"
#include "world/sector.h"
#include "world/unit.h"

// --- sides

void Combatant::Serialize(SArc& archive) { archive.Serialize4(&losses); }

// The order of these calls is the layout of the record, and loading runs through the same calls,
// so saving and loading change together.
void CombatantUnit::Serialize(SArc& archive) {
    Combatant::Serialize(archive);
    archive.SerializePointer(&unit);
}

void CombatantUnit::SerializeReferences(SArc& archive) {
    archive.SerializePointer(&unit);
    // The owner is not in the record. It is taken from the unit here, as the pointer is usable
    // only after the line above; without a unit it is -1.
    owner = unit ? unit->owner : -1;
}

int CombatantUnit::GetSaveType() const { return SAVE_COMBATANT_UNIT; }

void CombatantCamp::Serialize(SArc& archive) {
    Combatant::Serialize(archive);
    archive.SerializePointer(&camp);
    // Stored as its own number beside the camp, so loading does not have to work it out again.
    archive.Serialize4(&strength);
}

// A location of another kind under the camp's id resolves to null and fails the load.
void CombatantCamp::SerializeReferences(SArc& archive) {
    archive.SerializePointer(&camp);
    owner = BANDIT_OWNER;
}

int CombatantCamp::GetSaveType() const { return SAVE_COMBATANT_CAMP; }

void CombatantSector::Serialize(SArc& archive) {
    Combatant::Serialize(archive);
    archive.SerializePointer(&sector);
    archive.Serialize4(&strength);
    archive.SerializeBool(&raid);
}

// The owner is the owner of the town at the sector's centre, found on the map once the loaded
// world is in place (Game::Load).
void CombatantSector::SerializeReferences(SArc& archive) { archive.SerializePointer(&sector); }

int CombatantSector::GetSaveType() const { return SAVE_COMBATANT_SECTOR; }

Combatant* CombatantFactory(int saveType) {
    switch (saveType) {
        case SAVE_COMBATANT_UNIT: return new CombatantUnit(nullptr);
        case SAVE_COMBATANT_CAMP: return new CombatantCamp(nullptr);
        // Placeholder values only: Serialize and the reference pass fill the side afterwards.
        case SAVE_COMBATANT_SECTOR: return new CombatantSector(nullptr, -1, 0, false);
        default: return nullptr;
    }
}

// --- battles

namespace {

// Takes the pointer by reference because loading replaces the side itself.
void SerializeSide(SArc& archive, Combatant*& side) {
    int32_t type = side ? side->GetSaveType() : SAVE_NULL;
    archive.Serialize4(&type);
    if (archive.IsLoading()) {
        delete side;
        // Cleared before the early returns below, so that a failed load or an absent side leaves
        // null and not a deleted object.
        side = nullptr;
        if (archive.Failed() || type == SAVE_NULL) return;
        side = CombatantFactory(type);
        // The load has to stop here: the length of an unknown record cannot be told, so what
        // follows it could not be read in step.
        if (!side) {
            archive.SetError("a battle side of unknown type " + std::to_string(type));
            return;
        }
    }
    if (!side) return;
    archive.SerializeSelf(side);
    side->Serialize(archive);
}

} // namespace

void Battle::Serialize(SArc& archive) {
    archive.Serialize4(&frameCount);
    archive.Serialize4(&state);
    archive.Serialize4(&roundTimer);
    archive.SerializeString(&report);
    archive.WriteInt(2);
    SerializeSide(archive, attacker);
    SerializeSide(archive, defender);
    // Checked after both sides are read; a bad state marks the whole load as failed.
    if (archive.IsLoading() && (state < BATTLE_PENDING || state > BATTLE_COMPLETE))
        archive.SetError("battle state " + std::to_string(state) + " out of range");
}

void Battle::SerializeReferences(SArc& archive) {
    if (attacker) attacker->SerializeReferences(archive);
    if (defender) defender->SerializeReferences(archive);
}

int Battle::GetSaveType() const { return SAVE_BATTLE; }

// Every type except SAVE_NULL yields an empty battle.
Battle* BattleFactory(int saveType) { return saveType == SAVE_NULL ? nullptr : new Battle; }

// --- diplomacy

void Diplomacy::Serialize(SArc& archive) {
    archive.Serialize4(&cooldown);
    archive.Serialize4(&poolIndex);
    int32_t count = int32_t(pool.size());
    archive.Serialize4(&count);
    // The pool's size is fixed by the program, and the read below takes exactly that many numbers.
    // Another count in the file would put everything after it out of step.
    if (archive.IsLoading() && !archive.Failed() && count != int32_t(pool.size())) {
        archive.SetError("diplomacy pool of " + std::to_string(count) + " numbers");
        return;
    }
    archive.Raw(pool.data(), 4, pool.size());
    if (!archive.IsLoading() || archive.Failed()) return;
    // The index must point into the pool, so with n numbers it runs from 0 to n - 1; a cooldown of
    // 100000 is still accepted.
    if (poolIndex < 0 || poolIndex >= int(pool.size()) || cooldown < 0 || cooldown > 100000)
        archive.SetError("diplomacy cooldown or pool index out of range");
    for (int v : pool)
        if (v < 0 || v > 32767) archive.SetError("diplomacy pool value out of range");
}
