// Locations on the map: binding them to cells, removing them, the flag refreshes that depend on
// them, the cell texts, and the map's saved form.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/sarc.h"
#include "core/utf8.h"
#include "missions/scenario.h"
#include "world/game_clock.h"
#include "economy/hazard.h"
#include "economy/markup.h"
#include "economy/market.h"
#include "economy/market_town.h"
#include "economy/supply_point.h"
#include "economy/town.h"
#include "render/immediate_draw.h"
#include "world/camp.h"
#include "world/game.h"
#include "world/map_gen.h"
#include "world/sector.h"
#include "world/unit.h"
#include "world/world_map.h"

Camp* CWorldMap::CampAt(int i) const {
    if (i < 0 || i >= m_count) return nullptr;
    const MapCell& c = m_cells[i];
    return (c.location && (c.flags & CELL_CAMP)) ? static_cast<Camp*>(c.location) : nullptr;
}

Town* CWorldMap::TownAt(int i) const {
    if (i < 0 || i >= m_count) return nullptr;
    const MapCell& c = m_cells[i];
    return (c.location && (c.flags & CELL_TOWN)) ? static_cast<Town*>(c.location) : nullptr;
}

Market* CWorldMap::MarketAt(int i) const {
    if (i < 0 || i >= m_count) return nullptr;
    const MapCell& c = m_cells[i];
    if (!c.location) return nullptr;
    if (c.flags & CELL_TOWN) return static_cast<Town*>(c.location)->Market.get();
    if (c.flags & CELL_SUPPLY_POINT) return static_cast<SupplyPoint*>(c.location)->market.get();
    return nullptr;
}

Market* CWorldMap::KnownMarketAt(int i) const {
    if (i < 0 || i >= m_count) return nullptr;
    const MapCell& c = m_cells[i];
    if (c.terrain <= TERRAIN_OFF_MAP_2 || !(c.flags & CELL_EXPLORED)) return nullptr;
    return MarketAt(i);
}

bool CWorldMap::LacksKnownMarket(int i) const {
    if (i < 0 || i >= m_count) return true;
    const MapCell& c = m_cells[i];
    return !((c.flags & CELL_EXPLORED) && (c.flags & (CELL_TOWN | CELL_SUPPLY_POINT)) &&
             c.location);
}

bool CWorldMap::IsLocationMarked(int i) const {
    if (i < 0 || i >= m_count || !m_cells[i].location) return false;
    const auto& marks = m_cells[i].location->targetMarks;
    return marks[0] || marks[1] || marks[2] || marks[3];
}

std::array<float, 4> CWorldMap::ResourceMarker(int cell, float* z, int* used,
                                               int* available) const {
    std::array<float, 4> colour{1.0f, 1.0f, 1.0f, 1.0f};
    int u = 0, a = 0;
    const MapCell& c = Cell(cell);
    const int s = c.SectorIndex();
    if (s >= 0 && s < int(sectors.size()) && sectors[size_t(s)]) {
        const Town* town = TownAt(sectors[size_t(s)]->homeCell);
        const int good = c.resource;
        if (town && good < GoodCount) {
            a = town->ResourceSites[size_t(good)];
            u = town->SitesInUse[size_t(good)];
            if (z && town->Owner == HUMAN_PLAYER && u < a)
                *z += float(std::sin(GetAnimTime() * 4.0) * 0.125);
            if (const Scenario* scenario = GetCurrentScenario(); scenario && u > 0)
                colour = scenario->FactionColour(town->Owner);
        }
    }
    if (used) *used = u;
    if (available) *available = a;
    return colour;
}

void CWorldMap::PreviewClaim(int cell, int sector) { PreviewSectorClaim(cell, sector); }

int CellId::FromXY(int x, int y) {
    const CWorldMap* map = GetWorldMap();
    return map ? map->CellIndex(x, y) : -1;
}

int CellId::FromWorld(WorldPos p) {
    const CWorldMap* map = GetWorldMap();
    return map ? map->CellAtWorld(p) : -1;
}

HexXY CellId::ToXY(int index) {
    const CWorldMap* map = GetWorldMap();
    return map ? map->IndexToXY(index) : HexXY{};
}

WorldPos CellId::Centre(int index) {
    const CWorldMap* map = GetWorldMap();
    return map ? map->CellCentre(index) : WorldPos{};
}

void CWorldMap::AddLocation(CLoc* location, int kind, int cell) {
    if (!location || cell < 0 || cell >= m_count) return;
    location->cell = cell;
    location->kind = kind;
    m_cells[cell].location = location;
    m_cells[cell].flags |= uint32_t(kind);
    locations.push_back(location);
    Game* game = GetGame();
    if (kind == LOC_SUPPLY_POINT) {
        supplyPoints.push_back(static_cast<SupplyPoint*>(location));
    } else if (kind == LOC_TOWN) {
        if (game) game->towns.push_back(std::unique_ptr<Town>(static_cast<Town*>(location)));
    } else if (kind == LOC_CAMP) {
        if (game) game->camps.push_back(std::unique_ptr<CLoc>(location));
        MarkNearCamps();
        MarkSettledHalo();
    }
    CountSectorResources();
    RebuildBorders();
}

SupplyPoint* CWorldMap::AddSupplyPoint(int cell) {
    if (cell < 0 || cell >= m_count) return nullptr;
    auto* point = new SupplyPoint;
    AddLocation(point, LOC_SUPPLY_POINT, cell);
    return point;
}

void CWorldMap::RemoveLocation(CLoc* location) {
    if (!location) return;
    Game* game = GetGame();
    const int cell = location->cell;
    const bool isTown = location->kind == LOC_TOWN;
    int sectorOwner = -1;
    bool ownerRemembered = false;

    if (isTown && cell >= 0 && cell < m_count) {
        const WorldPos centre = CellCentre(cell);
        if (game) {
            for (Unit* u : game->units) {
                // Patrols of the town go with it; attackers of the town look for other work.
                if (u->kind == UNIT_PATROL && CellAtWorld(u->home) == cell)
                    u->state = UNIT_FINISHED;
                if (u->state == UNIT_ATTACKING_LOCATION && u->targetPoint == centre)
                    u->state = UNIT_GUARDING;
            }
        }
        const int s = m_cells[cell].SectorIndex();
        if (s >= 0 && s < int(sectors.size())) {
            const Town* town = static_cast<const Town*>(location);
            sectorOwner = town->Owner;
            ownerRemembered = true;
            Sector* sector = sectors[size_t(s)];
            if (game) game->OnObjectRemoved(sector);
            delete sector;
            for (int i = 0; i < m_count; ++i)
                if (m_cells[i].sector == s) m_cells[i].sector = 255;
            const int last = int(sectors.size()) - 1;
            if (s != last) {
                // The last sector takes the freed index (a loaded list may hold empty entries).
                sectors[size_t(s)] = sectors[size_t(last)];
                if (sectors[size_t(s)]) sectors[size_t(s)]->index = s;
                for (int i = 0; i < m_count; ++i)
                    if (m_cells[i].sector == last) m_cells[i].sector = uint8_t(s);
            }
            sectors.pop_back();
        }
        MarkSettledHalo();
    }

    if (cell >= 0 && cell < m_count && m_cells[cell].location == location) {
        m_cells[cell].flags &= ~uint32_t(location->kind);
        m_cells[cell].location = nullptr;
    }
    if (game) {
        game->OnObjectRemoved(location);
        // The town's buildings go with it: nothing may keep pointing at them (a unit based on
        // one is finished below, but stays listed until the next unit pass, and a save in
        // between would follow its pointer).
        if (isTown)
            for (const Building* b : static_cast<Town*>(location)->Buildings)
                game->OnObjectRemoved(b);
    }
    locations.erase(std::remove(locations.begin(), locations.end(), location), locations.end());
    if (location->kind == LOC_SUPPLY_POINT) {
        supplyPoints.erase(std::remove(supplyPoints.begin(), supplyPoints.end(), location),
                           supplyPoints.end());
    } else if (game && isTown) {
        // The game hands its town over; it is deleted below like any location the map drops.
        (void)game->towns.extract(static_cast<Town*>(location)).release();
    } else if (game && location->kind == LOC_CAMP) {
        (void)game->camps.extract(location).release();
    }
    if (game && cell >= 0) {
        for (Unit* u : game->units)
            if (CellAtWorld(u->home) == cell) u->state = UNIT_FINISHED;
    }
    if (location->kind == LOC_CAMP) {
        MarkNearCamps();
        MarkSettledHalo();
    }
    delete location;
    if (ownerRemembered && game) game->CheckPlayerDefeated(sectorOwner);
    RebuildSectors();
}

void CWorldMap::Clear() {
    for (SupplyPoint* p : supplyPoints) delete p;
    supplyPoints.clear();
    locations.clear();
    fullyExplored = false;
    for (Sector* s : sectors) delete s;
    sectors.clear();
    // The towns and camps the cells point at are being deleted by the Game: forget them here so
    // no query of the old cells can reach a deleted location.
    for (int i = 0; i < m_count; ++i) {
        m_cells[i].location = nullptr;
        m_cells[i].flags &= ~uint32_t(CELL_SUPPLY_POINT | CELL_TOWN | CELL_CAMP);
        m_cells[i].sector = 255;
    }
}

void CWorldMap::UpdateMonthly() {
    for (SupplyPoint* p : supplyPoints) p->UpdateMonthly();
}

std::string CellText(WorldPos p, bool shortForm) {
    const CWorldMap* map = GetWorldMap();
    const HexXY h = HexAt(p);
    if (!map || !map->InBounds(h.x, h.y)) return "Unknown";
    const int i = map->CellIndex(h.x, h.y);
    const MapCell& c = map->Cell(i);
    if (const Town* t = map->TownAt(i)) {
        if (!shortForm) return t->Name;
        // Five characters, not five bytes: a name is UTF-8 and must not be cut inside a letter.
        const char* end = t->Name.c_str();
        for (int k = 0; k < 5 && *end; ++k) Utf8NextChar(end);
        return t->Name.substr(0, size_t(end - t->Name.c_str()));
    }
    if (c.location && (c.flags & CELL_SUPPLY_POINT))
        return shortForm ? "TR:" + CompassText(h.x, h.y, true)
                         : "Trade Route " + CompassText(h.x, h.y, false);
    const int terrain = c.terrain < TERRAIN_COUNT ? c.terrain : 0;
    return std::string(TerrainInfo[size_t(terrain)].name) + " (" + std::to_string(h.x) + ", " +
           std::to_string(h.y) + ")";
}

int TownWorstHazard(const Town* town) {
    if (!town) return HZ_Morale;
    int worst = HZ_Morale;
    WorstHazardIcon(*town, nullptr, nullptr, &worst);
    return worst;
}

std::string TownWorstHazardText(const Town* town) {
    if (!town || town->Owner != HUMAN_PLAYER) return {};
    uint32_t colour = 0;
    int level = LevelNA;
    int worst = HZ_Morale;
    const int icon = WorstHazardIcon(*town, &colour, &level, &worst);
    // The tooltip draws the line in the colour left set here.
    ImmediateDraw::ColourARGB(colour);
    return ColourTag(colour) + IconTag(icon) + HazardName(worst) + " " + LevelWord(level) +
           "<#>\n\r";
}

const MapMarker* FindMapMarker(int cell) {
    const Game* game = GetGame();
    if (!game) return nullptr;
    for (const MapMarker& m : game->markers)
        if (m.cell == cell && m.flag) return &m;
    return nullptr;
}

namespace {

// Object references in the map's saved form: the cell's location and the list entries are ids
// the archive hands out; they become pointers in the reference pass.
void SerializeLocationRef(SArc& archive, CLoc** field) { archive.SerializePointer(field); }

// Heights a saved vertex may carry: the land is drawn flat today; anything far beyond a hill is a
// damaged file.
constexpr float kMaxLandHeight = 1000.0f;

// A point of the map's ground, its edge vertices included, with a margin of two hexes.
bool OnWorld(const CWorldMap& map, float x, float y) {
    return x >= -2.0f * HEX_COLUMN_STEP && x <= float(map.Width() + 2) * HEX_COLUMN_STEP &&
           y >= -2.0f * HEX_ROW_STEP && y <= float(map.Height() + 2) * HEX_ROW_STEP;
}

// Supply points in full: the count, then each one's type id, self id and own record.
void SerializeSupplyPoints(SArc& archive, std::vector<SupplyPoint*>& supplyPoints, int maxCount) {
    int32_t points = int32_t(supplyPoints.size());
    archive.SerializeCount(&points, maxCount);
    if (archive.IsLoading()) {
        for (SupplyPoint* p : supplyPoints) delete p;
        supplyPoints.assign(size_t(points), nullptr);
    }
    for (int32_t i = 0; i < points && !archive.Failed(); ++i) {
        SupplyPoint*& p = supplyPoints[size_t(i)];
        int32_t type = p ? p->TypeId() : SAVE_NULL;
        archive.Serialize4(&type);
        if (archive.IsLoading()) {
            if (type == SAVE_NULL) continue;
            if (type != SAVE_SUPPLY_POINT) {
                archive.SetError("world map: supply point of another type");
                break;
            }
            p = static_cast<SupplyPoint*>(CreateLocation(type));
        }
        if (!p) continue;
        archive.SerializeSelf(static_cast<CLoc*>(p));
        p->Serialize(archive);
    }
}

// Sectors: the count, then each one's type id, self id and own record.
void SerializeSectors(SArc& archive, CWorldMap& map) {
    std::vector<Sector*>& sectors = map.sectors;
    int32_t sectorCount = int32_t(sectors.size());
    archive.SerializeCount(&sectorCount, MAX_SECTORS);
    if (archive.IsLoading()) {
        for (Sector* s : sectors) delete s;
        sectors.assign(size_t(sectorCount), nullptr);
    }
    for (int32_t i = 0; i < sectorCount && !archive.Failed(); ++i) {
        Sector*& s = sectors[size_t(i)];
        int32_t type = s ? SAVE_SECTOR : SAVE_NULL;
        archive.Serialize4(&type);
        if (archive.IsLoading()) {
            if (type == SAVE_NULL) continue;
            if (type != SAVE_SECTOR) {
                archive.SetError("world map: sector of another type");
                break;
            }
            s = new Sector;
            s->index = i;
        }
        if (!s) continue;
        archive.SerializeSelf(s);
        s->Serialize(archive);
        if (archive.IsLoading()) {
            // The list position is the index the cells carry; the centre must lie on this map.
            s->index = i;
            s->homeCell = map.CellIndex(s->centre.x, s->centre.y);
            if (s->homeCell < 0) archive.SetError("world map: sector centre off the map");
        }
    }
}

// The vertex grid: the count (at most one per corner of the map's hexes), then each vertex.
void SerializeVertexGrid(SArc& archive, CWorldMap& map, int maxCount) {
    std::vector<MapVertex>& vertexGrid = map.vertexGrid;
    int32_t vertices = int32_t(vertexGrid.size());
    archive.SerializeCount(&vertices, maxCount);
    if (archive.IsLoading()) vertexGrid.assign(size_t(vertices), MapVertex{});
    for (int32_t i = 0; i < vertices && !archive.Failed(); ++i) {
        MapVertex& v = vertexGrid[size_t(i)];
        float xyz[3] = {v.x, v.y, v.z};
        archive.SerializeFloats(xyz, 3);
        if (archive.IsLoading() && !archive.Failed() &&
            !(OnWorld(map, xyz[0], xyz[1]) && std::abs(xyz[2]) <= kMaxLandHeight))
            archive.SetError("world map: a vertex lies off the map");
        v.x = xyz[0];
        v.y = xyz[1];
        v.z = xyz[2];
        archive.Serialize4(&v.value);
    }
}

} // namespace

void CWorldMap::Serialize(SArc& archive) {
    int32_t size[2] = {m_width, m_height};
    archive.Raw(size, 4, 2);
    if (archive.IsLoading()) {
        // A damaged size must not allocate the world: no map is larger than the generator makes,
        // and every cell takes at least 16 bytes of the file.
        constexpr int64_t kCellBytes = 16;
        if (archive.Failed() || size[0] < 0 || size[1] < 0 || size[0] > MAP_MAX_SIZE ||
            size[1] > MAP_MAX_SIZE ||
            int64_t(size[0]) * size[1] * kCellBytes >
                int64_t(std::min<size_t>(archive.Remaining(), INT64_MAX))) {
            archive.SetError("world map: bad size");
            return;
        }
        if (size[0] != m_width || size[1] != m_height) {
            SetSize(size[0], size[1]);
            RebuildVertexGrid();
        }
        CellsReplaced();
    }
    int32_t count = m_count;
    archive.Serialize4(&count);
    archive.SerializeBool(&fullyExplored);
    archive.Serialize4(&viewValueA);
    archive.Serialize4(&viewValueB);
    int32_t pair[2] = {viewPairX, viewPairY};
    archive.Raw(pair, 4, 2);
    viewPairX = pair[0];
    viewPairY = pair[1];
    float bounds[4] = {landMinX, landMinY, landMaxX, landMaxY};
    archive.Raw(bounds, 4, 4);
    if (archive.IsLoading() && !archive.Failed()) {
        // Each edge of the land's extent lies on the map, or is still the empty extent's (a map
        // without land).
        const float xLo = -2.0f * HEX_COLUMN_STEP, xHi = float(m_width + 2) * HEX_COLUMN_STEP;
        const float yLo = -2.0f * HEX_ROW_STEP, yHi = float(m_height + 2) * HEX_ROW_STEP;
        auto fits = [](float v, float empty, float lo, float hi) {
            return v == empty || (v >= lo && v <= hi);
        };
        if (!fits(bounds[0], 1e30f, xLo, xHi) || !fits(bounds[1], 1e30f, yLo, yHi) ||
            !fits(bounds[2], -1e30f, xLo, xHi) || !fits(bounds[3], -1e30f, yLo, yHi))
            archive.SetError("world map: the land's extent lies off the map");
    }
    landMinX = bounds[0];
    landMinY = bounds[1];
    landMaxX = bounds[2];
    landMaxY = bounds[3];

    SerializeSupplyPoints(archive, supplyPoints, m_count);

    // The location list as references.
    int32_t listed = int32_t(locations.size());
    archive.SerializeCount(&listed, m_count);
    if (archive.IsLoading()) locations.assign(size_t(listed), nullptr);
    for (int32_t i = 0; i < listed && !archive.Failed(); ++i)
        SerializeLocationRef(archive, &locations[size_t(i)]);

    for (int i = 0; i < m_count && !archive.Failed(); ++i) {
        MapCell& c = m_cells[i];
        archive.Serialize1(&c.terrain);
        archive.Serialize4(&c.flags);
        archive.Serialize1(&c.sector);
        archive.Serialize1(&c.resource);
        archive.Serialize4(&c.reserved);
        archive.Serialize1(&c.shade);
        SerializeLocationRef(archive, &c.location);
        if (archive.IsLoading() && c.terrain >= TERRAIN_COUNT) c.terrain = TERRAIN_OFF_MAP;
    }

    SerializeSectors(archive, *this);
    SerializeVertexGrid(archive, *this, (m_height + 1) * (2 * m_width + 2));

    if (archive.IsLoading() && archive.Failed()) {
        // The references were never resolved: leave no raw ids where pointers belong.
        locations.clear();
        for (int i = 0; i < m_count; ++i) m_cells[i].location = nullptr;
    }
}

void CWorldMap::AdoptSavedState(CWorldMap& loaded) {
    std::vector<MapCell> cells = std::move(loaded.m_cells);
    const int width = loaded.m_width;
    const int height = loaded.m_height;
    loaded.FreeArrays();
    loaded.m_width = loaded.m_height = loaded.m_count = 0;
    SetSize(width, height); // the view sizes its own arrays with the map
    m_cells = std::move(cells);
    supplyPoints.swap(loaded.supplyPoints);
    locations.swap(loaded.locations);
    sectors.swap(loaded.sectors);
    vertexGrid.swap(loaded.vertexGrid);
    std::swap(fullyExplored, loaded.fullyExplored);
    std::swap(viewValueA, loaded.viewValueA);
    std::swap(viewValueB, loaded.viewValueB);
    std::swap(viewPairX, loaded.viewPairX);
    std::swap(viewPairY, loaded.viewPairY);
    std::swap(landMinX, loaded.landMinX);
    std::swap(landMinY, loaded.landMinY);
    std::swap(landMaxX, loaded.landMaxX);
    std::swap(landMaxY, loaded.landMaxY);
    BuildSectorBorders();
}

void CWorldMap::SerializeReferences(SArc& archive) {
    for (CLoc*& l : locations) SerializeLocationRef(archive, &l);
    for (int i = 0; i < m_count; ++i) SerializeLocationRef(archive, &m_cells[i].location);
}
