#include "render/roads.h"

namespace {
Roads* g_roads = nullptr;
}

Roads::Roads() { g_roads = this; }
Roads::~Roads() {
    if (g_roads == this) g_roads = nullptr;
}
Roads* GetRoads() { return g_roads; }

// Models come with the model loader of the rendering work; headless runs keep none.
void LoadBuildingModels() {}
