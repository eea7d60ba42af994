#pragma once
// Small map look-ups the unit code shares (private to world/unit*.cpp).

#include <cmath>

#include "world/world_map.h"

class Town;
class Sector;

namespace unitmap {

inline float Dist2(WorldPos a, WorldPos b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}
inline float Dist(WorldPos a, WorldPos b) { return std::sqrt(Dist2(a, b)); }

// The cell under a point, -1 off the map or without a map.
int CellOf(WorldPos p);
// Cell flags; 0 for -1.
bool CellHas(int cell, uint32_t flag);
void MarkCell(int cell, uint32_t flag);
bool IsLand(int cell);
// The terrain row of the cell; the off-map row off the map.
const TerrainInfoRow& TerrainOf(int cell);
// The sector claiming the cell and the town at its centre cell; null when there is none.
Sector* SectorOfCell(int cell);
Town* SectorTown(const Sector* sector);
Town* TownOnCell(int cell);
WorldPos CentreOf(int cell);
bool OnMap(int cell);

} // namespace unitmap
