#include "render/land_grid.h"

#include "world/world_types.h"

bool CLandGrid::SelectCell(int, int cellIndex) {
    if (cellIndex == builtCell) return false;
    builtCell = cellIndex;
    return true;
}

// Flat ground until the terrain builder lands.
float CLandGrid::HeightAt(WorldPos) const { return 0.0f; }

void CLandGrid::NormalAt(WorldPos, float normal[3]) const {
    normal[0] = 0.0f;
    normal[1] = 0.0f;
    normal[2] = 1.0f;
}

CLandGrid* GetLandGrid() {
    static CLandGrid grid;
    return &grid;
}
