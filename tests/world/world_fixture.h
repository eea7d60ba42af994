#pragma once
// Small hand-made maps for the world tests.

#include <initializer_list>
#include <memory>
#include <string>

#include "render/render_map.h"
#include "world/world_map.h"

// Fills map with the given rows, one character per cell: '.' desert, 'f' foothills, 'g' fertile
// land, 'M' mountain, 'x' off map. Cells are explored when asked, except 'M', which is unexplored;
// use 'm' for an explored mountain. Rows are listed from y = 0 upward.
inline void FillMap(CWorldMap& map, std::initializer_list<const char*> rows, bool explored = true) {
    const int h = int(rows.size());
    const int w = int(std::string(*rows.begin()).size());
    map.SetSize(w, h);
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; x < w; ++x) {
            MapCell& c = map.Cell(map.CellIndex(x, y));
            c.flags = explored ? uint32_t(CELL_EXPLORED) : 0u;
            switch (row[x]) {
                case '.': c.terrain = TERRAIN_DESERT; break;
                case 'f': c.terrain = TERRAIN_FOOTHILLS; break;
                case 'g': c.terrain = TERRAIN_FERTILE_LAND; break;
                case 'M':
                    c.terrain = TERRAIN_MOUNTAIN;
                    c.flags = 0;
                    break;
                case 'm': c.terrain = TERRAIN_MOUNTAIN; break;
                default: c.terrain = TERRAIN_OFF_MAP; break;
            }
        }
        ++y;
    }
    map.RebuildVertexGrid();
}

// A map of its own (not the game's) filled as FillMap does.
inline std::unique_ptr<CRenderMap> MakeMap(std::initializer_list<const char*> rows,
                                           bool explored = true) {
    auto map = std::make_unique<CRenderMap>();
    FillMap(*map, rows, explored);
    return map;
}
