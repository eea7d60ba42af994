#include "render/roads.h"

namespace {
Roads* g_roads = nullptr;
}

Roads::Roads() { g_roads = this; }
Roads::~Roads() {
    if (g_roads == this) g_roads = nullptr;
}
Roads* GetRoads() { return g_roads; }
