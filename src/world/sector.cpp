/*
 * Keeps the land claims around towns. A claimed cell carries its sector's index in one byte, and
 * the map's sector list holds the matching object at that position. Founding a town seeds the byte
 * on its cell, grows the claim outward by terrain and then adds the town; a rebuild wipes the
 * bytes and regrows them from the towns' cells. Counting, revealing and borders read those bytes,
 * while ownership is looked up through the town on a sector's home cell. Border lists refer to a
 * vertex grid that smoothing shifts in place, so the claims must be settled before the borders are
 * built.
 */
#include "world/sector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/sarc.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "world/game.h"
#include "world/loc.h"
#include "world/player.h"
#include "world/word_library.h"
#include "world/game_type.h"

namespace {

// Terrain codes up to and including TERRAIN_OFF_MAP_2 are off the land.
bool IsLandTerrain(int terrain) { return terrain > TERRAIN_OFF_MAP_2; }

int MoveClass(int terrain) {
    // A code outside the table counts as class 3, which keeps the lookup in bounds and lets such a
    // cell spread in only one round of three.
    return terrain >= 0 && terrain < TERRAIN_COUNT ? TerrainInfo[size_t(terrain)].moveClass : 3;
}

bool CampAllowed(int cell) {
    // Without a scenario no cell is barred.
    const Scenario* scenario = GetCurrentScenario();
    return !scenario || scenario->AllowCampAt(cell);
}

// Rounds of growth of value v: result holds the claims at the start and at the end, work is the
// second plane. With terrainKnown false, a cell the human has not explored spreads as a mountain.
void GrowthRounds(const CWorldMap& map, uint8_t* result, uint8_t* work, uint8_t v,
                  bool terrainKnown, int rounds) {
    const int w = map.Width(), h = map.Height(), n = map.CellCount();
    uint8_t* planes[2] = {result, work};
    for (int round = 0; round < rounds; ++round) {
        uint8_t* from = planes[0];
        uint8_t* to = planes[1];
        // Each round reads one plane and writes the other, so a cell claimed in this round cannot
        // spread until the next. The copy carries the existing claims over.
        std::memcpy(to, from, size_t(n));
        // The reach runs 3, 2, 1 and repeats, and a cell spreads only when its move class is
        // within it. Over 6 rounds a class 1 cell may spread six times, class 2 four times and
        // class 3 twice; over 2 rounds class 3 spreads only in the first.
        const int reach = 3 - round % 3;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int i = x + y * w;
                if (from[i] != v) continue;
                const MapCell& c = map.Cell(i);
                int terrain = c.terrain;
                if (!terrainKnown && !(c.flags & CELL_EXPLORED)) terrain = TERRAIN_MOUNTAIN;
                if (!IsLandTerrain(terrain) || MoveClass(terrain) > reach) continue;
                for (int d = 0; d < 6; ++d) {
                    const int k = map.Neighbour(x, y, d);
                    // Only unclaimed land is taken, so growth never eats into another sector. The
                    // move class of the entered cell does not matter here; it only decides when
                    // that cell spreads in turn.
                    if (k >= 0 && IsLandTerrain(map.Cell(k).terrain) && to[k] == SECTOR_NONE)
                        to[k] = v;
                }
            }
        }
        std::swap(planes[0], planes[1]);
    }
    // After an odd number of rounds the newest claims lie in the work plane and are copied back;
    // after an even number they are already in result.
    if (planes[0] != result) std::memcpy(result, planes[0], size_t(n));
}

// The cells whose sector byte is the index (claims of a sector).
template <typename Op>
void ForSectorCells(const CWorldMap& map, int index, Op op) {
    for (int i = 0; i < map.CellCount(); ++i)
        if (map.Cell(i).sector == index) op(i);
}

float Length3(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void Normalise(float v[3]) {
    const float len = Length3(v);
    // Opposite directions can cancel to a zero vector, which is left as it is instead of being
    // divided by zero.
    if (len <= 0.0f) return;
    for (int k = 0; k < 3; ++k) v[k] /= len;
}

// Chains a border list into runs and gives every edge a smoothed normal.
void FinishBorderList(std::vector<BorderEdge>& edges, const std::vector<MapVertex>& grid) {
    // Moves an edge that starts where edge i ends into place i + 1. For example (1,2), (5,6),
    // (2,3) becomes (1,2), (2,3), (5,6). The cost is quadratic in the number of edges.
    for (size_t i = 0; i + 1 < edges.size(); ++i)
        for (size_t j = i + 1; j < edges.size(); ++j)
            if (edges[j].first == edges[i].second) std::swap(edges[i + 1], edges[j]);

    const size_t n = edges.size();
    if (n == 0) return;
    const auto direction = [&grid](const BorderEdge& e, float& dx, float& dy) {
        const MapVertex& a = grid[size_t(e.first)];
        const MapVertex& b = grid[size_t(e.second)];
        dx = b.x - a.x;
        dy = b.y - a.y;
    };
    for (BorderEdge& e : edges)
        for (int k = 0; k < 3; ++k) e.normal[k] = e.accumulated[k] = 0.0f;
    // Successor: the next edge when it continues the run, else the run's first edge.
    std::vector<size_t> successor(n);
    // Closing each run on its first edge makes every edge the successor of exactly one edge, so
    // the next loop writes each normal once. An edge alone in its run succeeds itself.
    size_t runStart = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i + 1 < n && edges[i + 1].first == edges[i].second) {
            successor[i] = i + 1;
        } else {
            successor[i] = runStart;
            runStart = i + 1;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const size_t j = successor[i];
        float dxi, dyi, dxj, dyj;
        direction(edges[i], dxi, dyi);
        direction(edges[j], dxj, dyj);
        // The normal is perpendicular to the summed directions of the edge and its predecessor:
        // after (1,0) then (0,1) it is (1,-1), scaled to length 1.
        float* normal = edges[j].normal;
        normal[0] = dyi + dyj;
        normal[1] = -(dxi + dxj);
        normal[2] = 0.0f;
        Normalise(normal);
    }
    // Each edge gathers the normals of its predecessor and its successor, not its own. This needs
    // a loop of its own, since all the normals must be final before any is added.
    for (size_t i = 0; i < n; ++i) {
        const size_t j = successor[i];
        for (int k = 0; k < 3; ++k) {
            edges[i].accumulated[k] += edges[j].normal[k];
            edges[j].accumulated[k] += edges[i].normal[k];
        }
    }
    // The sum replaces the normal only now, so no edge gathers a value that was already smoothed.
    for (BorderEdge& e : edges) {
        Normalise(e.accumulated);
        for (int k = 0; k < 3; ++k) e.normal[k] = e.accumulated[k];
    }
}

// The name a faction's towns draw their names under.
std::string FactionKey(int owner) {
    // A scenario's faction names take precedence over the players' names.
    if (const Scenario* scenario = GetCurrentScenario()) return scenario->FactionName(owner);
    const Player* p = GetPlayer(owner);
    return p ? p->name : std::string("Neutral");
}

} // namespace

SaveTypeId Sector::TypeId() const { return SAVE_SECTOR; }

void Sector::Serialize(SArc& archive) {
    // The index travels as a single byte, like the claim in a cell. The order and width of the
    // calls below are the saved layout, and the same calls serve loading and saving, which is why
    // values pass through locals and are assigned back.
    uint8_t saved = uint8_t(index);
    archive.Serialize1(&saved);
    index = saved;
    archive.Serialize4(&reservedB);
    int32_t xy[2] = {centre.x, centre.y};
    archive.Raw(xy, 4, 2);
    centre = HexXY{xy[0], xy[1]};
    archive.Serialize4(&surveyMarks);
    archive.Serialize4(&surveyProgress);
    archive.Serialize4(&surveyFlags);
    int32_t count = int32_t(cellList.size());
    // No sector lists more cells than the largest map a save may hold.
    archive.SerializeCount(&count, 1 << 22);
    // When loading, the list must have its full size before the loop reads into its elements.
    if (archive.IsLoading()) cellList.assign(size_t(count), 0);
    for (int32_t i = 0; i < count && !archive.Failed(); ++i)
        archive.Serialize4(&cellList[size_t(i)]);
}

// Tallies the sector's cells by resource into out, which must have room for GoodCount entries. It
// is zeroed before the map is looked up, so it holds valid counts even without a map.
void Sector::CountCells(bool surveyedOnly, int* out) const {
    for (int g = 0; g < GoodCount; ++g) out[g] = 0;
    const CWorldMap* map = GetWorldMap();
    if (!map) return;
    ForSectorCells(*map, index, [&](int i) {
        const MapCell& c = map->Cell(i);
        // Cells near a camp yield nothing, and a resource code of GoodCount or more has no slot in
        // out.
        if ((c.flags & CELL_NEAR_CAMP) || c.resource >= GoodCount) return;
        if (surveyedOnly && !(c.flags & CELL_SURVEYED)) return;
        ++out[c.resource];
    });
}

// Flags the claimed cells and a ring one cell wide around them, whoever claims that ring. The flag
// is only ever set here, not cleared.
void Sector::MarkCells() const {
    CWorldMap* map = GetWorldMap();
    if (!map) return;
    ForSectorCells(*map, index, [&](int i) {
        const HexXY p = map->IndexToXY(i);
        map->Cell(i).flags |= CELL_NEAR_SETTLED;
        for (int d = 0; d < 6; ++d) {
            const int k = map->Neighbour(p.x, p.y, d);
            if (k >= 0) map->Cell(k).flags |= CELL_NEAR_SETTLED;
        }
    });
}

void Sector::RevealCellsWith(uint32_t flags) const {
    CWorldMap* map = GetWorldMap();
    if (!map) return;
    const WorldPos middle = map->CellCentre(homeCell);
    ForSectorCells(*map, index, [&](int i) {
        MapCell& c = map->Cell(i);
        if (c.flags & CELL_NEAR_CAMP) return;
        c.flags |= flags;
        const WorldPos p = map->CellCentre(i);
        const float d = std::hypot(p.x - middle.x, p.y - middle.y);
        // The shade fades with distance from the home cell: 255 at the centre, 127 at 3.5 units,
        // and the floor of 25 from about 6.3 units on. The clamp must come before the cast,
        // because past 7 units the value is negative.
        const float shade = std::clamp(std::trunc((1.0f - d / 7.0f) * 255.0f), 25.0f, 255.0f);
        c.shade = uint8_t(shade);
    });
}

// Spreads a sector's claim from the cells that already carry its index, so at least one cell must
// be seeded first. Growth runs on a copy of the map's sector bytes and is then written back: 6
// rounds when large, else 2.
void GrowSector(int sectorIndex, bool large) {
    CWorldMap* map = GetWorldMap();
    if (!map || sectorIndex < 0 || sectorIndex >= MAX_SECTORS) return;
    const int n = map->CellCount();
    std::vector<uint8_t> planes(size_t(n) * 2);
    for (int i = 0; i < n; ++i) planes[size_t(i)] = map->Cell(i).sector;
    GrowthRounds(*map, planes.data(), planes.data() + n, uint8_t(sectorIndex), true, large ? 6 : 2);
    for (int i = 0; i < n; ++i) map->Cell(i).sector = planes[size_t(i)];
}

// Stricter than CanFoundTown: a cell near a camp is refused too, and the scenario's ban applies
// without regard to an owner.
bool IsSiteFree(int cell) {
    const CWorldMap* map = GetWorldMap();
    if (!map || cell < 0 || cell >= map->CellCount()) return false;
    const MapCell& c = map->Cell(cell);
    return IsLandTerrain(c.terrain) && !c.location && c.sector == SECTOR_NONE &&
           !(c.flags & CELL_NEAR_CAMP) && CampAllowed(cell);
}

int SectorIndexAt(int cell) {
    const CWorldMap* map = GetWorldMap();
    return map ? map->Cell(cell).SectorIndex() : -1;
}

Sector* SectorAt(int cell) {
    const CWorldMap* map = GetWorldMap();
    const int s = SectorIndexAt(cell);
    // The byte may name no sector or one past the list, and a slot in the list may itself be null,
    // so callers must expect null.
    if (!map || s < 0 || s >= int(map->sectors.size())) return nullptr;
    return map->sectors[size_t(s)];
}

int SectorCentreCell(int cell) {
    const Sector* s = SectorAt(cell);
    // A cell outside any sector stands for itself, so the caller gets a cell back either way.
    return s ? s->homeCell : cell;
}

int SectorOwner(int sectorIndex) {
    const CWorldMap* map = GetWorldMap();
    if (!map || sectorIndex < 0 || sectorIndex >= int(map->sectors.size())) return -1;
    const Sector* s = map->sectors[size_t(sectorIndex)];
    // A sector stores no owner; it belongs to whoever owns the town on its home cell, and to
    // nobody (-1) when no town stands there.
    const Town* town = s ? map->TownAt(s->homeCell) : nullptr;
    return town ? town->Owner : -1;
}

int SectorDefenceAt(int centreCell) {
    const CWorldMap* map = GetWorldMap();
    // Works on whatever location stands on the cell, town or not; an empty cell counts as 0.
    const CLoc* loc = map ? map->Cell(centreCell).location : nullptr;
    return loc ? loc->Defence() : 0;
}

void SectorAddDefenceAt(int centreCell, int amount) {
    CWorldMap* map = GetWorldMap();
    CLoc* loc = map ? map->Cell(centreCell).location : nullptr;
    if (loc) loc->AddDefence(amount);
}

// Fills the two planes with the current claims and grows a trial claim from the cell. With a
// sector given, its own claim is first treated as free land, so the preview shows what it could
// cover. On an early return after the fill, the planes hold the claims without a preview.
void PreviewSectorClaim(int cell, int sectorIndex) {
    CWorldMap* map = GetWorldMap();
    if (!map || !map->planeA || !map->planeB) return;
    if (sectorIndex == SECTOR_NONE) sectorIndex = -1;
    const int n = map->CellCount();
    for (int i = 0; i < n; ++i) {
        const uint8_t s = map->Cell(i).sector;
        map->planeA[i] = map->planeB[i] = (sectorIndex >= 0 && s == sectorIndex) ? SECTOR_NONE : s;
    }
    if (cell < 0 || cell >= n) return;
    // A new site must be free, but for an existing sector the cell may lie in its own claim or
    // hold its town.
    if (!IsSiteFree(cell) && sectorIndex == -1) return;
    map->planeA[cell] = SECTOR_PREVIEW;
    // Six rounds match the large growth of GrowSector, except that unexplored cells spread as
    // mountains, so the preview can differ from the claim made later. The even count leaves the
    // result in planeA.
    GrowthRounds(*map, map->planeA, map->planeB, SECTOR_PREVIEW, false, 6);
}

bool CWorldMap::CanFoundTown(int cell, int owner) const {
    if (cell < 0 || cell >= m_count) return false;
    const MapCell& c = m_cells[cell];
    if (!IsLandTerrain(c.terrain) || c.location || c.sector != SECTOR_NONE) return false;
    // The scenario's ban on sites binds only the human player.
    if (owner == HUMAN_PLAYER && !CampAllowed(cell)) return false;
    return int(sectors.size()) < MAX_SECTORS; // the cells' sector byte is full
}

bool CWorldMap::FoundTown(int cell, int owner, bool startRaised) {
    if (!CanFoundTown(cell, owner)) return false;

    auto* sector = new Sector;
    // The index is the sector's place in the list, so it must be taken before the push.
    sector->index = int(sectors.size());
    sector->homeCell = cell;
    sector->centre = IndexToXY(cell);
    // The home cell is the seed GrowSector spreads from; without it nothing would grow.
    m_cells[cell].sector = uint8_t(sector->index);
    sectors.push_back(sector);
    GrowSector(sector->index, false);
    sector->MarkCells();

    auto* town = new Town;
    if (WordLibrary* words = WordLibrary::Get()) town->Name = words->NextWord(FactionKey(owner));
    town->Owner = owner;
    AddLocation(town, LOC_TOWN, cell);
    Game* game = GetGame();
    // The new town is taken to be the last in the game's list, so this must follow AddLocation.
    if (owner == HUMAN_PLAYER && game) game->currentTown = int(game->towns.size()) - 1;
    town->PlaceBuildingAuto(BT_Tent);
    if (startRaised)
        town->RaiseLevel(TownLevelCamp);
    else
        AddSettlerOnRoute(town);
    return true;
}

void CWorldMap::CountSectorResources() {
    for (const Sector* s : sectors) {
        if (!s) continue;
        Town* town = TownAt(s->homeCell);
        // The human's towns count only surveyed cells, while other owners count every eligible
        // cell of the claim.
        if (town) s->CountCells(town->Owner == HUMAN_PLAYER, town->ResourceSites.data());
    }
}

void CWorldMap::RebuildSectors() {
    const Game* game = GetGame();
    if (!game) return;
    // Every town keeps the index its cell carries; towns without a sector stay without one.
    std::vector<std::pair<Town*, int>> claims;
    for (Town* t : game->towns)
        if (t && t->cell >= 0 && t->cell < m_count)
            claims.emplace_back(t, m_cells[t->cell].SectorIndex());
    // The indices were collected above because this wipes them; regrowing over old claims would
    // only extend them.
    for (int i = 0; i < m_count; ++i) m_cells[i].sector = SECTOR_NONE;
    for (const auto& [town, index] : claims) {
        if (index < 0 || index >= int(sectors.size())) continue;
        // Written even if an earlier town's growth has already taken this cell, so each town keeps
        // its own cell. Other contested cells go to the town that comes first in the list.
        m_cells[town->cell].sector = uint8_t(index);
        // Towns above camp level get the large growth.
        GrowSector(index, town->Level > TownLevelCamp);
        if (town->Owner == HUMAN_PLAYER && sectors[size_t(index)])
            sectors[size_t(index)]->RevealCells();
    }
    CountSectorResources();
    RebuildBorders();
}

// Collects two sets of edges: for each sector, every side where its claim ends, and for each
// player, only the outer rim of the settled sectors. Two adjoining settled sectors of one owner
// thus have a border between them in their own lists but none in the player's.
void CWorldMap::BuildSectorBorders() {
    for (auto& list : borderLists) list.clear();
    for (Sector* s : sectors)
        if (s) s->borderEdges.clear();
    // The grid is rebuilt only when its size does not fit the map, since a rebuild would discard
    // the smoothing done by RebuildBorders.
    if (vertexGrid.size() != size_t((m_height + 1) * (2 * m_width + 2))) RebuildVertexGrid();

    // The owner and level of the town of each sector.
    std::vector<int> owner(sectors.size(), -1);
    std::vector<bool> settled(sectors.size(), false);
    for (size_t s = 0; s < sectors.size(); ++s) {
        const Town* town = sectors[s] ? TownAt(sectors[s]->homeCell) : nullptr;
        if (!town) continue;
        owner[s] = town->Owner;
        settled[s] = town->Level > TownLevelSite;
    }
    const auto sectorOf = [&](int i) {
        const int s = m_cells[i].SectorIndex();
        return s >= 0 && s < int(sectors.size()) && sectors[size_t(s)] ? s : -1;
    };

    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const int i = CellIndex(x, y);
            const int s = sectorOf(i);
            // Cells near a camp are left out of the claim, so the border runs around them even
            // inside a sector.
            if (s < 0 || (m_cells[i].flags & CELL_NEAR_CAMP)) continue;
            for (int d = 0; d < 6; ++d) {
                const int k = Neighbour(x, y, d);
                const bool outside = k < 0;
                const bool nearCamp = !outside && (m_cells[k].flags & CELL_NEAR_CAMP);
                const int other = outside ? -1 : sectorOf(k);
                if (!outside && !nearCamp && other == s) continue;
                BorderEdge e;
                if (!EdgeVerticesInDirection(i, d, e.first, e.second)) continue;
                sectors[size_t(s)]->borderEdges.push_back(e);
                const int who = owner[size_t(s)];
                // A sector whose town is missing or still at site level keeps its own edges but
                // adds nothing to a player's border.
                if (!settled[size_t(s)] || who < 0 || who >= int(borderLists.size())) continue;
                const bool otherSettled = other >= 0 && settled[size_t(other)];
                if (outside || nearCamp || !otherSettled || owner[size_t(other)] != who)
                    borderLists[size_t(who)].push_back(e);
            }
        }
    }
    // Chaining compares edges across a whole list, so it waits until all cells have been walked.
    for (auto& list : borderLists) FinishBorderList(list, vertexGrid);
    for (Sector* s : sectors)
        if (s) FinishBorderList(s->borderEdges, vertexGrid);
}

// Pulls border vertices together to round off the hexagon corners. A negative sector smooths the
// line between land and off-land over the whole map; otherwise only that sector's border moves.
void CWorldMap::SmoothBorderVertices(int sector, int rounds) {
    if (vertexGrid.empty()) return;
    const auto offLand = [this](int k) { return k < 0 || !IsLandTerrain(m_cells[k].terrain); };
    const auto nearCamp = [this](int k) { return k >= 0 && (m_cells[k].flags & CELL_NEAR_CAMP); };
    const auto sectorOf = [this](int k) { return k < 0 ? -1 : m_cells[k].SectorIndex(); };
    // A sector's edges all touch its own cells, so only the box of its cells and their neighbours
    // (one cell around) is walked, in the same order as the whole map: the cells outside it add
    // nothing, and adding nothing leaves a vertex as it was. A sector without cells has no edges.
    int x0 = 0, x1 = m_width - 1, y0 = 0, y1 = m_height - 1;
    if (sector >= 0) {
        x0 = m_width, x1 = -1, y0 = m_height, y1 = -1;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                if (sectorOf(CellIndex(x, y)) == sector) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        if (x1 < 0) return;
        x0 = std::max(0, x0 - 1), x1 = std::min(m_width - 1, x1 + 1);
        y0 = std::max(0, y0 - 1), y1 = std::min(m_height - 1, y1 + 1);
    }
    // Zero between calls; each round clears what it used. Kept, for a whole map's worth of
    // vertices is too big to ask the allocator for once per sector.
    static std::vector<float> shift;
    // Grows to the largest grid seen; a smaller grid uses the front part.
    if (shift.size() < vertexGrid.size() * 3) shift.assign(vertexGrid.size() * 3, 0.0f);
    for (int round = 0; round < rounds; ++round) {
        // Starts as an empty range, so a round without boundary edges applies nothing.
        size_t low = vertexGrid.size(), high = 0; // the vertices this round moves
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const int i = CellIndex(x, y);
                const bool mine = sector >= 0 && sectorOf(i) == sector;
                for (int d = 0; d < 6; ++d) {
                    const int k = Neighbour(x, y, d);
                    bool boundary;
                    if (sector < 0) {
                        boundary = offLand(i) != offLand(k);
                    } else {
                        // An edge counts when it is the sector's side at the rim of the map, when
                        // the sector lies on just one side of it, or when it touches the sector
                        // and only one side is near a camp.
                        const int a = sectorOf(i), b = sectorOf(k);
                        boundary =
                            (mine && k < 0) || (k >= 0 && a != b && (a == sector || b == sector)) ||
                            (k >= 0 && nearCamp(i) != nearCamp(k) && (a == sector || b == sector));
                    }
                    if (!boundary) continue;
                    int first = 0, second = 0;
                    if (!EdgeVerticesInDirection(i, d, first, second)) continue;
                    low = std::min({low, size_t(first), size_t(second)});
                    high = std::max({high, size_t(first), size_t(second)});
                    const MapVertex& va = vertexGrid[size_t(first)];
                    const MapVertex& vb = vertexGrid[size_t(second)];
                    // Both ends move 5% of the edge's length toward each other. An edge between
                    // two walked cells is met from either side, so it is pulled twice a round:
                    // length 1 shrinks to 0.8 before its neighbours' pull. Shifts are gathered
                    // first and applied after the walk, so all edges of a round see the same
                    // positions.
                    const float dx = vb.x - va.x, dy = vb.y - va.y, dz = vb.z - va.z;
                    float* sa = &shift[size_t(first) * 3];
                    float* sb = &shift[size_t(second) * 3];
                    sa[0] += dx * 0.05f;
                    sa[1] += dy * 0.05f;
                    sa[2] += dz * 0.05f;
                    sb[0] -= dx * 0.05f;
                    sb[1] -= dy * 0.05f;
                    sb[2] -= dz * 0.05f;
                    // Seen from the sector's own cell, the whole edge also moves sideways by 10%
                    // of its length, perpendicular to its direction: (1,0) shifts by (0,0.1). The
                    // visit from the other side adds none of this.
                    if (mine) {
                        sa[0] += -dy * 0.1f;
                        sa[1] += dx * 0.1f;
                        sb[0] += -dy * 0.1f;
                        sb[1] += dx * 0.1f;
                    }
                }
            }
        }
        // The whole-map pass (sector -1) reaches every vertex first; a vertex it never moved
        // still had zero added, so none is a negative zero that a zero added later would flip.
        if (sector < 0) low = 0, high = vertexGrid.size() - 1;
        for (size_t v = low; v <= high && v < vertexGrid.size(); ++v) {
            vertexGrid[v].x += shift[v * 3];
            vertexGrid[v].y += shift[v * 3 + 1];
            vertexGrid[v].z += shift[v * 3 + 2];
            // Cleared as it is applied, which keeps the buffer zero for the next round and the
            // next call.
            shift[v * 3] = shift[v * 3 + 1] = shift[v * 3 + 2] = 0.0f;
        }
    }
}

// Smoothing adds to the current positions, so the grid must start fresh or repeated calls would
// shrink the borders further. The coast goes first, then each sector in list order; a vertex
// shared by two sectors is moved by both passes, the later one starting from where the earlier
// left it.
void CWorldMap::RebuildBorders() {
    RebuildVertexGrid();
    SmoothBorderVertices(-1, 3);
    for (int i = 0; i < int(sectors.size()); ++i) SmoothBorderVertices(i, 2);
}
