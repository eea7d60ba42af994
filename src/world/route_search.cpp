// A* over the map's hexagons. The open list is kept sorted by linear insertion, with the newest of
// equal scores first; together with the expansion and length limits this fixes which of several
// equally good routes a unit takes, so that a saved game replays the same way.

#include <cmath>

#include "world/world_map.h"

void CWorldMap::OpenInsert(int cell, int parent, float g, int goal) {
    RouteNode& node = m_routeNodes[cell];
    node.parent = parent;
    node.state = 1;
    node.g = g;
    const WorldPos a = CellCentre(cell);
    const WorldPos b = CellCentre(goal);
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    node.h = std::sqrt(dx * dx + dy * dy);
    node.f = node.g + node.h;
    auto it = m_open.begin();
    while (it != m_open.end() && m_routeNodes[*it].f < node.f) ++it;
    m_openPos[size_t(cell)] = m_open.insert(it, cell);
}

bool CWorldMap::RouteSearch(int start, int goal, bool fog) {
    m_routeCount = 0;
    if (start < 0 || goal < 0) return false;
    // Indices past the map can find no route; they are not a caller error the way -1 is.
    if (start >= m_count || goal >= m_count) return true;

    m_open.clear();
    m_closed.clear();
    for (int i = 0; i < m_count; ++i) m_routeNodes[i] = RouteNode{};

    OpenInsert(start, start, 0.0f, goal);
    int taken = 0;
    bool found = false;
    while (!m_open.empty()) {
        const int cell = m_open.front();
        m_open.pop_front();
        m_routeNodes[cell].state = 2;
        m_closed.push_back(cell);
        if (++taken > ROUTE_MAX_EXPANSIONS) return true;
        if (cell == goal) {
            found = true;
            break;
        }
        const HexXY c = IndexToXY(cell);
        const float g = m_routeNodes[cell].g;
        for (int d = 0; d < 6; ++d) {
            const int n = Neighbour(c.x, c.y, d);
            if (n < 0) continue;
            const MapCell& nc = m_cells[n];
            if (nc.terrain <= TERRAIN_OFF_MAP_2 || nc.terrain >= TERRAIN_COUNT) continue;
            RouteNode& node = m_routeNodes[n];
            if (node.state == 2) continue;
            // Under fog the player's units plan as if unknown land were desert.
            const int moveClass = (fog && !(nc.flags & CELL_EXPLORED))
                                      ? TerrainInfo[TERRAIN_DESERT].moveClass
                                      : TerrainInfo[nc.terrain].moveClass;
            const float tentative = float(double(g) + double(moveClass) * ROUTE_STEP);
            if (node.state == 1) {
                if (node.g > tentative) {
                    m_open.erase(m_openPos[size_t(n)]);
                    OpenInsert(n, cell, tentative, goal);
                }
            } else {
                OpenInsert(n, cell, tentative, goal);
            }
        }
    }
    if (!found) return true;

    std::array<int, ROUTE_MAX_CELLS> back{};
    int count = 0;
    int cell = m_closed.back();
    back[size_t(count++)] = cell;
    while (cell != start) {
        if (count == ROUTE_MAX_CELLS) return true;
        cell = m_routeNodes[cell].parent;
        back[size_t(count++)] = cell;
    }
    for (int i = 0; i < count; ++i) m_routeResult[size_t(i)] = back[size_t(count - 1 - i)];
    m_routeCount = count;
    return true;
}

void CWorldMap::RoutePoints(WorldPos from, WorldPos to, std::vector<WorldPos>& out, bool fog) {
    out.clear();
    RouteSearch(CellAtWorld(from), CellAtWorld(to), fog);
    if (m_routeCount < 2) {
        out.push_back(from);
        out.push_back(to);
        return;
    }
    for (int i = 0; i + 1 < m_routeCount; ++i) out.push_back(CellCentre(m_routeResult[size_t(i)]));
    out.push_back(to);
}
