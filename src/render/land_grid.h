#pragma once
// The location view's land grid: cell count and size, the twelve layer textures
// and the cell whose terrain is built.

#include <array>

struct WorldPos;

class CLandGrid {
public:
    static constexpr int kLayers = 12;

    // Builds the terrain for the cell unless it is the one already built; true when it built.
    bool SelectCell(int terrainType, int cellIndex);
    // Ground height at a point (0 outside the grid).
    float HeightAt(WorldPos point) const;
    // Surface normal at a point.
    void NormalAt(WorldPos point, float normal[3]) const;

    int cells = 64; // per side
    float cellSize = 1.0f;
    std::array<int, kLayers> layerTextures; // texture slots, below 0 while unset
    int builtCell = -1;

    CLandGrid() { layerTextures.fill(-1); }
};

CLandGrid* GetLandGrid();
