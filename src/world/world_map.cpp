/*
 * Converts between world positions, hexagon coordinates, cell indices and border corners, and
 * keeps the cell array and its neighbourhood flags. A position goes through HexAt to a column and
 * row, then through CellIndex to an array index, with -1 for anything outside the map; HexCentre
 * leads back. SetSize replaces the cells but not the vertex grid, which must be rebuilt or
 * replaced before its indices fit the new width. MarkSettledHalo reads the flags MarkNearCamps
 * sets, so it has to run second.
 */
#include "world/world_map.h"

#include <algorithm>
#include <cmath>

namespace {

CWorldMap* g_worldMap = nullptr;
MapCell g_emptyCell; // answers Cell(-1); reset before every use so callers cannot spoil it

// Neighbour offsets by row parity; the route search visits them in the same order.
constexpr int kEvenOffsets[6][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, 0}};
// Odd rows sit half a cell east, so their diagonals reach columns x and x+1 where even rows reach
// x-1 and x. A direction number is therefore no fixed side: direction 0 is (x-1, y-1) on an even
// row but (x-1, y) on an odd one.
constexpr int kOddOffsets[6][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};

// Floor division: C division truncates toward zero, which folds the half-columns just west of
// the map into column 0.
int FloorDiv2(int v) { return (v >= 0) ? v / 2 : -((1 - v) / 2); }

} // namespace

// Indexed by the terrain value, so the row order must match TerrainType. The flags column adds
// TerrainFlag bits: Fertile Land's 10 is fertile 2 plus water source 8.
const std::array<TerrainInfoRow, TERRAIN_COUNT> TerrainInfo = {{
    {0, "Off Map", 2, 0xFF00FF, 0xFF00FF, 0, 25, -0.1f},
    {1, "Off Map", 2, 0xFF00FF, 0xFF00FF, 0, 25, -0.1f},
    {2, "Desert", 2, 0xFFFFFF, 0xFFFFFF, 0, 5, -0.1f},
    {3, "Foothills", 1, 0xFFFFFF, 0xFFFFFF, 8, 4, 0.4f},
    {4, "Fertile Land", 1, 0xBBBE93, 0xFFFFFF, 10, 4, 0.4f},
    {5, "Mountain", 3, 0xFFFFFF, 0xFFFFFF, 0, 6, 1.0f},
    {6, "Mining Site", 3, 0xD7BD7C, 0xFFFFFF, 1, 6, 1.0f},
    {7, "Oasis", 2, 0xFFFFFF, 0xFFFFFF, 12, 5, -0.1f},
    {8, "Swamp", 2, 0xFFFFFF, 0xFFFFFF, 12, 4, 0.4f},
    {9, "River", 1, 0xBBBE93, 0xFFFFFF, 12, 4, 0.4f},
    {10, "Lake", 1, 0xFFFFFF, 0xFFFFFF, 12, 6, 1.0f},
    {11, "Pool", 1, 0xFFFFFF, 0xFFFFFF, 12, 6, 1.0f},
}};

WorldPos HexCentre(int x, int y) {
    return WorldPos{float(x) * HEX_COLUMN_STEP + ((y & 1) ? HEX_HALF_WIDTH : 0.0f),
                    float(y) * HEX_ROW_STEP};
}

HexXY HexAt(WorldPos p) {
    // A pick ray almost parallel to the ground meets it at enormous or infinite distances; keep
    // such points far outside any map but within int range (NaN goes the same way).
    constexpr float kFar = 1e9f;
    p.x = (p.x > -kFar) ? std::min(p.x, kFar) : -kFar;
    p.y = (p.y > -kFar) ? std::min(p.y, kFar) : -kFar;
    const float w = HEX_HALF_WIDTH;
    const int r = int(std::floor(p.y / HEX_ROW_STEP));
    // Counts columns half a hexagon wide, shifted so that cell 0 of an even row covers h = 0 (its
    // left half) and h = 1 (its right half). In an odd row the left half has the odd h.
    const int h = int(std::floor((p.x + w) / w));
    const float o = p.y - float(r) * HEX_ROW_STEP;
    const float t = (p.x + w) - float(h) * w;
    const int u = FloorDiv2(h);
    // The band between two row centres is cut by a sloped edge; which side of it the point lies on
    // decides between the hexagon of this row and the one of the next row.
    const bool testA = o > HEX_ROW_STEP * (w + t) / (3.0f * w);
    // This edge falls from o = 1 at t = 0 to o = 0.5 at t = w; testA's rises the other way. Point
    // (0.5, 0.9) gives r = 0, h = 1, t = 0.5 and a limit near 0.71, so 0.9 lies beyond it and the
    // answer is (0, 1).
    const bool testB = o > HEX_ROW_STEP * (2.0f * w - t) / (3.0f * w);
    const bool hOdd = (h & 1) != 0;
    const bool rOdd = (r & 1) != 0;
    if (!hOdd && !rOdd) return testA ? HexXY{u - 1, r + 1} : HexXY{u, r};
    if (!hOdd && rOdd) return testB ? HexXY{u, r + 1} : HexXY{u - 1, r};
    if (hOdd && !rOdd) return testB ? HexXY{u, r + 1} : HexXY{u, r};
    return testA ? HexXY{u, r + 1} : HexXY{u, r};
}

WorldPos SiteGridCentre(int i, int j) {
    return WorldPos{(float(i) + 0.5f) * 3.0f, (float(j) + 0.5f) * 3.0f};
}

// Inverse of SiteGridCentre. Floor keeps negative positions in their own squares: (-0.5, 4) gives
// (-1, 1), where a plain cast would give column 0.
HexXY SiteGridSquare(WorldPos p) {
    return HexXY{int(std::floor(p.x * 0.33333334f)), int(std::floor(p.y * 0.33333334f))};
}

CWorldMap* GetWorldMap() { return g_worldMap; }

CWorldMap::CWorldMap() : viewCornerA(HexCentre(1, 5)), viewCornerB(HexCentre(25, 31)) {
    // The game's map is the first one made; a map built beside it (a load into a fresh map, a
    // tool) must not take its place.
    if (!g_worldMap) g_worldMap = this;
}

CWorldMap::~CWorldMap() {
    // Must come before FreeArrays, because Clear walks the cells up to m_count, which FreeArrays
    // leaves unchanged.
    Clear();
    FreeArrays();
    for (auto& list : borderLists) list.clear();
    vertexGrid.clear();
    if (g_worldMap == this) g_worldMap = nullptr;
}

void CWorldMap::FreeArrays() {
    delete[] m_cells;
    m_cells = nullptr;
    delete[] m_routeNodes;
    m_routeNodes = nullptr;
    m_planes.clear();
    m_planes.shrink_to_fit();
    // Both pointers lead into m_planes, so they end with its storage.
    planeA = planeB = nullptr;
    m_openPos.clear();
    m_open.clear();
    m_closed.clear();
    m_routeCount = 0;
}

// A negative width or height gives an empty map. Locations, sectors and supply points are left
// alone, though the new cells no longer refer to them.
void CWorldMap::SetSize(int width, int height) {
    FreeArrays();
    if (width < 0 || height < 0) width = height = 0;
    m_width = width;
    m_height = height;
    m_count = width * height;
    m_cells = new MapCell[size_t(m_count)];
    m_routeNodes = new RouteNode[size_t(m_count)];
    m_planes.assign(size_t(m_count) * 2, 0);
    planeA = m_planes.data();
    // The two planes share one block: a 40 by 30 map has 1200 cells, 2400 bytes, and planeB starts
    // at byte 1200.
    planeB = m_planes.data() + m_count;
    m_openPos.resize(size_t(m_count));
}

HexXY CWorldMap::IndexToXY(int i) const {
    // Guards the division on an empty map. The index itself is not checked; callers test it first.
    if (m_width <= 0) return HexXY{0, 0};
    return HexXY{i % m_width, i / m_width};
}

int CWorldMap::CellAtWorld(WorldPos p) const {
    const HexXY h = HexAt(p);
    return CellIndex(h.x, h.y);
}

WorldPos CWorldMap::CellCentre(int i) const {
    if (i < 0 || i >= m_count) return WorldPos{};
    const HexXY h = IndexToXY(i);
    return HexCentre(h.x, h.y);
}

WorldPos CWorldMap::WorldSize() const { return HexCentre(m_width, m_height); }

int CWorldMap::Neighbour(int x, int y, int direction, HexXY* out) const {
    if (direction < 0 || direction > 5) return -1;
    const int(*offsets)[2] = (y & 1) ? kOddOffsets : kEvenOffsets;
    const HexXY n{x + offsets[direction][0], y + offsets[direction][1]};
    // Written even when the neighbour lies off the map, but left untouched for a bad direction.
    if (out) *out = n;
    return CellIndex(n.x, n.y);
}

void CWorldMap::RebuildVertexGrid() {
    // Row line i runs between cell rows i-1 and i and holds two corners per column. The extra
    // column and line close the far edges: 10 by 8 cells need 9 lines of 22 corners.
    const int perLine = 2 * m_width + 2;
    vertexGrid.assign(size_t(m_height + 1) * size_t(perLine), MapVertex{});
    for (int i = 0; i <= m_height; ++i) {
        for (int j = 0; j <= m_width; ++j) {
            MapVertex& a = vertexGrid[size_t(VertexIndex(i, j, 0))];
            MapVertex& b = vertexGrid[size_t(VertexIndex(i, j, 1))];
            if ((i & 1) == 0) {
                const WorldPos c = HexCentre(j, i);
                a.x = c.x - HEX_HALF_WIDTH;
                a.y = c.y - HEX_HALF_RADIUS;
                b.x = c.x;
                b.y = c.y - HEX_RADIUS;
            } else {
                // Odd lines take the upper corners of the even row before them, so both branches
                // work from unshifted rows and each corner is stored once.
                const WorldPos c = HexCentre(j, i - 1);
                a.x = c.x - HEX_HALF_WIDTH;
                a.y = c.y + HEX_HALF_RADIUS;
                b.x = c.x;
                b.y = c.y + HEX_RADIUS;
            }
        }
    }
}

bool CWorldMap::EdgeVertices(int cell, int neighbour, int& first, int& second) const {
    if (cell < 0 || cell >= m_count) return false;
    const HexXY c = IndexToXY(cell);
    int direction = -1;
    for (int d = 0; d < 6; ++d) {
        // An off-map neighbour also returns -1, so without the second test a neighbour of -1 would
        // match the map's own edge.
        if (Neighbour(c.x, c.y, d) == neighbour && neighbour >= 0) {
            direction = d;
            break;
        }
    }
    return EdgeVerticesInDirection(cell, direction, first, second);
}

bool CWorldMap::EdgeVerticesInDirection(int cell, int direction, int& first, int& second) const {
    if (cell < 0 || cell >= m_count || direction < 0 || direction > 5) return false;
    const HexXY c = IndexToXY(cell);
    // (row line offset, column offset, k) of the two corners, by row parity and direction.
    static constexpr int kEven[6][2][3] = {{{0, 0, 1}, {0, 0, 0}}, {{0, 0, 0}, {1, 0, 0}},
                                           {{1, 0, 0}, {1, 0, 1}}, {{0, 1, 0}, {0, 0, 1}},
                                           {{1, 0, 1}, {1, 1, 0}}, {{1, 1, 0}, {0, 1, 0}}};
    // With y pointing up, first to second runs clockwise round the cell. The cell across the edge
    // gets the same two indices in reverse order, so swapping a pair would flip that edge's sense.
    static constexpr int kOdd[6][2][3] = {{{0, 0, 1}, {1, 0, 1}}, {{0, 1, 0}, {0, 0, 1}},
                                          {{1, 0, 1}, {1, 1, 0}}, {{0, 1, 1}, {0, 1, 0}},
                                          {{1, 1, 1}, {0, 1, 1}}, {{1, 1, 0}, {1, 1, 1}}};
    const auto& e = (c.y & 1) ? kOdd[direction] : kEven[direction];
    first = VertexIndex(c.y + e[0][0], c.x + e[0][1], e[0][2]);
    second = VertexIndex(c.y + e[1][0], c.x + e[1][1], e[1][2]);
    return true;
}

MapCell& CWorldMap::Cell(int i) {
    // Every bad index shares one scratch cell: writes to it are lost, and a held reference is
    // reset by the next bad look-up.
    if (i < 0 || i >= m_count) {
        g_emptyCell = MapCell{};
        return g_emptyCell;
    }
    return m_cells[i];
}

const MapCell& CWorldMap::Cell(int i) const { return const_cast<CWorldMap*>(this)->Cell(i); }

void CWorldMap::MarkNearCamps() {
    // Cleared in a pass of its own, since clearing while marking would wipe flags already spread
    // to later cells.
    for (int i = 0; i < m_count; ++i) m_cells[i].flags &= ~uint32_t(CELL_NEAR_CAMP);
    for (int i = 0; i < m_count; ++i) {
        if (!(m_cells[i].flags & CELL_CAMP) || !m_cells[i].location) continue;
        const HexXY c = IndexToXY(i);
        m_cells[i].flags |= CELL_NEAR_CAMP;
        for (int d = 0; d < 6; ++d) {
            const int n = Neighbour(c.x, c.y, d);
            if (n >= 0) m_cells[n].flags |= CELL_NEAR_CAMP;
        }
    }
}

void CWorldMap::MarkSettledHalo() {
    for (int i = 0; i < m_count; ++i) m_cells[i].flags &= ~uint32_t(CELL_NEAR_SETTLED);
    for (int i = 0; i < m_count; ++i) {
        // Near-camp cells count as settled, so the halo reaches two cells from a camp but one from
        // a claimed cell. The test never reads the flag being set, so the halo cannot spread
        // further within the loop.
        if (m_cells[i].sector == 255 && !(m_cells[i].flags & CELL_NEAR_CAMP)) continue;
        const HexXY c = IndexToXY(i);
        m_cells[i].flags |= CELL_NEAR_SETTLED;
        for (int d = 0; d < 6; ++d) {
            const int n = Neighbour(c.x, c.y, d);
            if (n >= 0) m_cells[n].flags |= CELL_NEAR_SETTLED;
        }
    }
}

std::string CompassText(int x, int y, bool shortForm) {
    static const char* const kLong[8] = {"North", "North-East", "East", "South-East",
                                         "South", "South-West", "West", "North-West"};
    static const char* const kShort[8] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    const CWorldMap* map = GetWorldMap();
    const WorldPos size = map ? map->WorldSize() : WorldPos{};
    const WorldPos c = HexCentre(x, y);
    const float dx = c.x - size.x * 0.5f;
    const float dy = c.y - size.y * 0.5f;
    // Larger y is north. Due north gives plus or minus pi, which the wrap below makes the same.
    const double a = std::atan2(-double(dx), -double(dy));
    // Turns the angle into a fraction of a circle, clockwise from north, plus half of an eighth so
    // that each name is centred on its direction. Due east: -0.25 + 0.5 + 0.0625 = 0.3125, times 8
    // is 2.5, index 2.
    double f = a / M_PI * 0.5 + 0.5 + 0.0625;
    f -= std::floor(f);
    int index = int(std::floor(f * 8.0));
    if (index < 0 || index > 7) index = 0;
    return shortForm ? kShort[index] : kLong[index];
}
