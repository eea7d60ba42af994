#include "assets/world_assets.h"

namespace {
CWorld* g_world = nullptr;
} // namespace

// The stores are filled by the asset store's own work; the root exists for
// the whole run so that work has its place.
CWorld::CWorld() { g_world = this; }

CWorld::~CWorld() {
    if (g_world == this) g_world = nullptr;
}

CWorld* GetWorld() { return g_world; }

void DeleteWorld() {
    delete g_world;
    g_world = nullptr;
}
