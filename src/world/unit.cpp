#include "world/unit.h"

bool CaravanListChanged = false;

Unit::Unit() {
    Init(-1, -1, WorldPos{});
    CaravanListChanged = true;
}

Unit::~Unit() { CaravanListChanged = true; }

void Unit::Serialize(SArc& /*archive*/) {}

void Unit::Init(int newOwner, int newKind, WorldPos where) {
    owner = newOwner;
    kind = newKind;
    morale = 1.0f;
    reserved = 1.0f;
    position = home = destination = goalPoint = where;
    circlePhase = 0.0f;
    facing = WorldPos{0.0f, 1.0f};
    trailPoint = WorldPos{where.x, where.y - 1.0f};
    delay = engageTimer = size = camelsWanted = battleCount = wait = 0;
    strength = camels = foodPerCamel = waterPerCamel = 0.0f;
    loadAtDestination = loadAtHome = age = 0.0f;
    outbound = retreating = false;
    state = UNIT_GUARDING;
    pathIndex = -1;
}

void Unit::ForgetObject(const void* object) {
    if (object == static_cast<const void*>(homeBuilding)) homeBuilding = nullptr;
    if (object == static_cast<const void*>(target)) target = nullptr;
}

float UnitSightingWindow() {
    // The sighting upgrade (tech-tree node 26) lengthens this; without the tree it is the base.
    return 3.0f;
}
