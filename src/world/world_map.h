#pragma once
// The hexagonal world map: pointy-top cells stored row by row, odd rows shifted half a cell east.
// It owns the cells, the sectors and the supply points; towns and bandit camps standing on its
// cells belong to the Game, and a cell only points at its location. The world-map view derives
// from it and is the one instance (GetRenderMap).

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "world/world_types.h"

class CLoc;
class Town;
class Camp;
class SupplyPoint;
class Sector;
class Market;
class SArc;

// Hexagon sizes, all from the corner radius R = 1.
inline constexpr float HEX_RADIUS = 1.0f;
inline constexpr float HEX_HALF_RADIUS = 0.5f;
inline constexpr float HEX_HALF_WIDTH = 0.8660254f;
inline constexpr float HEX_ROW_STEP = 1.5f;
inline constexpr float HEX_COLUMN_STEP = 1.7320508f;

enum CellFlag : uint32_t {
    CELL_EXPLORED = 0x4,      // the human player knows the cell
    CELL_SURVEYED = 0x8,      // a scout has searched it for resources
    CELL_NEAR_SETTLED = 0x10, // in or next to a claimed cell or a NearCamp cell
    CELL_SUPPLY_POINT = 0x20,
    CELL_TOWN = 0x40,
    CELL_CAMP = 0x80,
    CELL_NEAR_CAMP = 0x100, // a camp stands on the cell or one of its six neighbours
};

enum TerrainType : uint8_t {
    TERRAIN_OFF_MAP = 0,
    TERRAIN_OFF_MAP_2 = 1,
    TERRAIN_DESERT = 2,
    TERRAIN_FOOTHILLS = 3,
    TERRAIN_FERTILE_LAND = 4,
    TERRAIN_MOUNTAIN = 5,
    TERRAIN_MINING_SITE = 6,
    TERRAIN_OASIS = 7,
    TERRAIN_SWAMP = 8,
    TERRAIN_RIVER = 9,
    TERRAIN_LAKE = 10,
    TERRAIN_POOL = 11,
    TERRAIN_COUNT = 12,
};

enum TerrainFlag : int {
    TERRAIN_FLAG_MINING = 1,
    TERRAIN_FLAG_FERTILE = 2,
    TERRAIN_FLAG_WET = 4,
    TERRAIN_FLAG_WATER_SOURCE = 8, // a caravan's dry stretch ends here
};

struct TerrainInfoRow {
    int id;
    const char* name;
    int moveClass;    // cost class of walking onto the cell
    uint32_t colourA; // 0xRRGGBB
    uint32_t colourB;
    int flags;
    int icon;
    float height; // offset used by the map view
};

extern const std::array<TerrainInfoRow, TERRAIN_COUNT> TerrainInfo;

// Every field is saved, per cell in the order terrain, flags, sector, resource, reserved, shade,
// location (world/world_map_locations.cpp).
struct MapCell {
    uint8_t terrain = TERRAIN_OFF_MAP; // saved
    uint8_t resource = 255;            // saved: good 0-19, 255 none
    uint32_t flags = 0;                // saved: CellFlag bits
    uint8_t sector = 255;              // saved: claiming sector, 255 none
    uint8_t shade = 0;                 // saved: claim shade 25-255
    int32_t reserved = 0;     // saved: no behaviour here; the map view keeps its fog level in it
    CLoc* location = nullptr; // saved as a reference; not owned

    int SectorIndex() const { return static_cast<int8_t>(sector); }
};

struct HexXY {
    int x = 0;
    int y = 0;
};
inline bool operator==(HexXY a, HexXY b) { return a.x == b.x && a.y == b.y; }

// Free hex geometry.
WorldPos HexCentre(int x, int y);
// The hexagon containing the point; may lie outside any map.
HexXY HexAt(WorldPos p);

// The 3-unit site squares of the location view.
WorldPos SiteGridCentre(int i, int j);
HexXY SiteGridSquare(WorldPos p);

// A hexagon corner of the border grid.
struct MapVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    int32_t value = 0;
};

// One edge of a territory border: two corners of the vertex grid, the smoothed normal of the
// border there (pointing into the territory) and the working sum it is smoothed from.
struct BorderEdge {
    int first = 0;
    int second = 0;
    float normal[3] = {0.0f, 0.0f, 0.0f};
    float accumulated[3] = {0.0f, 0.0f, 0.0f};
};

inline constexpr int ROUTE_MAX_CELLS = 512;
inline constexpr int ROUTE_MAX_EXPANSIONS = 12000;
// A little above sqrt(3): the distance between neighbouring cell centres.
inline constexpr double ROUTE_STEP = 1.7320520877838135;

struct RouteNode {
    uint8_t state = 0; // 0 unvisited, 1 open, 2 closed
    float f = 0.0f;
    float g = 0.0f;
    float h = 0.0f;
    int parent = 0;
};

class CWorldMap {
public:
    CWorldMap();
    virtual ~CWorldMap();
    CWorldMap(const CWorldMap&) = delete;
    CWorldMap& operator=(const CWorldMap&) = delete;

    virtual void SetSize(int width, int height);
    // Implemented by the world-map view.
    virtual void FitView() = 0;
    virtual bool Zoom(int steps) = 0;
    virtual void Update() = 0;
    virtual void Render(int pass) = 0;
    virtual void RenderOverlay() = 0;
    // The cells were replaced wholesale (a loaded game): the view rebuilds what it drew from them.
    virtual void CellsReplaced() {}

    // --- geometry
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int CellCount() const { return m_count; }
    bool InBounds(int x, int y) const { return x >= 0 && x < m_width && y >= 0 && y < m_height; }
    int CellIndex(int x, int y) const { return InBounds(x, y) ? x + y * m_width : -1; }
    HexXY IndexToXY(int i) const;
    int CellAtWorld(WorldPos p) const;
    WorldPos CellCentre(int i) const; // (0, 0) outside the map
    WorldPos WorldSize() const;
    // Neighbour in direction 0-5; out gets its x, y; returns its index, -1 outside the map.
    int Neighbour(int x, int y, int direction, HexXY* out = nullptr) const;
    void RebuildVertexGrid();
    // Indices into the vertex grid of the edge shared by cell and neighbour; false when not neighbours.
    bool EdgeVertices(int cell, int neighbour, int& first, int& second) const;
    // The same by direction 0-5; the neighbour may lie outside the map (the map's own edge).
    bool EdgeVerticesInDirection(int cell, int direction, int& first, int& second) const;
    int VertexIndex(int rowLine, int column, int k) const {
        return rowLine * (2 * m_width + 2) + 2 * column + k;
    }

    // --- cells and locations
    MapCell& Cell(int i); // -1 gives the empty cell
    const MapCell& Cell(int i) const;
    Camp* CampAt(int i) const;
    Town* TownAt(int i) const;
    Market* MarketAt(int i) const;
    Market* KnownMarketAt(int i) const;
    bool LacksKnownMarket(int i) const;
    bool IsLocationMarked(int i) const;
    // Colour of a resource cell's marker and the used and available sites of its good in the
    // cell's sector. With z given, a human town's unused resource bobs (z rises and falls).
    std::array<float, 4> ResourceMarker(int cell, float* z, int* used, int* available) const;
    // Marks with 254 in the first byte plane the cells a settlement at the cell (sector -1 or
    // 255), or the given sector regrowing from it, would claim.
    void PreviewClaim(int cell, int sector);

    // Takes ownership of a new location: supply points stay with the map, towns and camps go to
    // the Game's lists.
    void AddLocation(CLoc* location, int kind, int cell);
    SupplyPoint* AddSupplyPoint(int cell);
    // Drops the location from the map and the Game's lists and deletes it.
    void RemoveLocation(CLoc* location);
    // New game: supply points deleted, location list emptied, sectors deleted.
    void Clear();
    void UpdateMonthly();
    // Sends settlers of the new town's owner from its nearest town (else the nearest supply point,
    // else the town's own cell); they walk the route backwards to the town.
    void AddSettlerOnRoute(Town* town);

    void MarkNearCamps();
    void MarkSettledHalo();

    // --- territory (world/sector.h)
    // Founds a town of the owner with its sector on the cell: started at once as a camp when
    // startRaised, else waiting for settlers. False when the cell is off the land, taken,
    // claimed, the map holds the most sectors it can, or (for the human) the mission refuses.
    bool FoundTown(int cell, int owner, bool startRaised);
    // Whether FoundTown would found one there.
    bool CanFoundTown(int cell, int owner) const;
    // Every town's per-good resource count from its sector (the human's surveyed cells only).
    void CountSectorResources();
    // The corner grid rebuilt and relaxed: three rounds along the coast, two per sector.
    void RebuildBorders();
    // Every sector re-grown from its town, earlier towns first; then the human's revealed,
    // resources counted and borders rebuilt.
    void RebuildSectors();
    // The border edge lists of every sector and every owner, chained into runs with normals.
    void BuildSectorBorders();
    // rounds of pulls along the land's edge (sector -1) or a sector's edges (and a push inward).
    void SmoothBorderVertices(int sector, int rounds);

    // --- routes
    // False (count 0) for a negative start or goal; true otherwise, count 0 when no route.
    bool RouteSearch(int start, int goal, bool fog);
    void RoutePoints(WorldPos from, WorldPos to, std::vector<WorldPos>& out, bool fog);
    const int* RouteCells() const { return m_routeResult.data(); }
    int RouteCount() const { return m_routeCount; }

    // --- save
    void Serialize(SArc& archive);
    void SerializeReferences(SArc& archive);
    // Takes over the saved state of a map loaded apart (size, cells, supply points, sectors, the
    // corner grid and the view values) and hands its own to it, to be deleted with it; the
    // derived state (route arrays, byte planes, border lists) is rebuilt for the new size.
    void AdoptSavedState(CWorldMap& loaded);

    // --- fields the view, the generator and the passes use. "saved": in the map's record of the
    // saved game; "kept": not saved, and a load leaves it as it was; "rebuilt": derived again
    // after a load; "frame": working storage, meaningful only within one call or frame.
    WorldPos viewCornerA; // kept: set by the constructor
    WorldPos viewCornerB; // kept
    float landMinX = 1e30f, landMinY = 1e30f, landMaxX = -1e30f, landMaxY = -1e30f; // saved
    std::vector<SupplyPoint*> supplyPoints;     // saved in full; owned
    std::vector<CLoc*> locations;               // saved as references; not owned
    std::vector<Sector*> sectors;               // saved; owned
    std::vector<MapVertex> vertexGrid;          // saved
    float viewValueA = 0.0f, viewValueB = 0.0f; // saved
    int viewPairX = 0, viewPairY = 0;           // saved
    bool fullyExplored = false;                 // saved
    uint8_t* planeA = nullptr; // frame: working byte planes of the view and claim preview
    uint8_t* planeB = nullptr; // frame
    std::array<std::vector<BorderEdge>, 8> borderLists; // rebuilt: every frame and after a load

private:
    void FreeArrays();
    void OpenInsert(int cell, int parent, float g, int goal);

    int m_width = 0;              // saved
    int m_height = 0;             // saved
    int m_count = 0;              // saved; read back and ignored (the size gives it)
    std::vector<MapCell> m_cells; // saved
    // The route search's working storage (frame): sized with the map, filled by each search.
    std::vector<RouteNode> m_routeNodes;
    std::vector<uint8_t> m_planes;
    std::array<int, ROUTE_MAX_CELLS> m_routeResult{};
    int m_routeCount = 0;
    // Route search lists: open sorted by f (newest first among equals), closed in closing order.
    std::list<int> m_open;
    std::vector<std::list<int>::iterator> m_openPos;
    std::vector<int> m_closed;
};

// The world map (the world-map view), never null while a Game exists.
CWorldMap* GetWorldMap();

// A cell index of the world map, -1 none.
struct CellId {
    int index = -1;

    static int FromXY(int x, int y);  // -1 outside the map
    static int FromWorld(WorldPos p); // -1 outside the map
    static HexXY ToXY(int index);
    static WorldPos Centre(int index); // (0, 0) for -1
};

// Direction of cell (x, y) from the centre of the world: "North" ... or "N" ...
std::string CompassText(int x, int y, bool shortForm);
// Names the cell under the position ("Unknown" outside the map).
std::string CellText(WorldPos p, bool shortForm);
// The town hazard with the lowest ratio (0-13; Morale when none has a level).
int TownWorstHazard(const Town* town);
// For a human town: its worst hazard line for tooltips; empty for other owners.
std::string TownWorstHazardText(const Town* town);
// The first shown marker of the Game on the cell, else null.
struct MapMarker;
const MapMarker* FindMapMarker(int cell);
