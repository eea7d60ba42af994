#pragma once
// Small hand-made maps for the world tests.

#include <initializer_list>
#include <memory>
#include <string>

#include "render/render_map.h"
#include "world/world_map.h"

// A map of the given rows, one character per cell: '.' desert, 'f' foothills, 'M' mountain,
// 'x' off map. Upper-case letters mark explored cells except 'M', which is unexplored; use 'm'
// for an explored mountain. Rows are listed from y = 0 upward.
inline std::unique_ptr<CRenderMap> MakeMap(std::initializer_list<const char*> rows,
                                           bool explored = true) {
    auto map = std::make_unique<CRenderMap>();
    const int h = int(rows.size());
    const int w = int(std::string(*rows.begin()).size());
    map->SetSize(w, h);
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; x < w; ++x) {
            MapCell& c = map->Cell(map->CellIndex(x, y));
            c.flags = explored ? uint32_t(CELL_EXPLORED) : 0u;
            switch (row[x]) {
                case '.': c.terrain = TERRAIN_DESERT; break;
                case 'f': c.terrain = TERRAIN_FOOTHILLS; break;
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
    return map;
}
