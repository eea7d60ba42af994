/*
 * Turns a mission's parameters into a hex map: noise becomes terrain, a mask and a trimming pass
 * cut one island out of it, and sites are laid on that land from lists or by chance. The generator
 * object keeps the map pointer and the mission's name, while free functions rewrite the same cells
 * in turn. Later steps lean on what earlier ones left: scattering looks for foothills and
 * mountains, rivers for the fertile land scattering made, camps for cells without sector or
 * location. The steps share one random sequence, so a draw added, dropped or moved can change
 * whatever follows it. Listed entries pass through one parser to a handler for their kind.
 */
#include "world/map_gen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/noise.h"
#include "core/random.h"
#include "economy/goods.h"
#include "economy/supply_point.h"
#include "missions/scenario.h"
#include "world/camp.h"
#include "world/game.h"
#include "world/unit.h"
#include "world/world_map.h"

namespace {

// Set on entry to Generate and cleared on each way out of it, so it is null outside a run.
MapGen* g_current = nullptr;

// Goods of the scattered resources.
constexpr uint8_t kFertileA[9] = {9, 10, 11, 12, 13, 14, 15, 0, 0};
constexpr uint8_t kFertileB[3] = {5, 6, 17};
// Good 1 stands twice, so a mining site gets it in two of four cases and goods 7 and 8 in one of
// four each.
constexpr uint8_t kMining[4] = {7, 8, 1, 1};

// Relies on the order of the terrain values: both off-map kinds must stay at or below
// TERRAIN_OFF_MAP_2 and every land kind above it.
bool IsLand(const MapCell& c) { return c.terrain > TERRAIN_OFF_MAP_2; }

// Orders border edges into runs: for each edge, every later edge that starts where it ends is
// swapped into the next place in turn (the last one found stays there). The coast of the
// supply-point search and the territory borders share this order.
template <typename Edge>
void ChainEdges(std::vector<Edge>& edges) {
    // With (1,2), (5,6), (2,3) the third edge starts at 2 and is swapped into second place, giving
    // (1,2), (2,3), (5,6). When nothing follows on, the edge already standing next begins a new
    // run. Writing i + 1 < size() keeps an empty list from wrapping the unsigned size.
    for (size_t i = 0; i + 1 < edges.size(); ++i)
        for (size_t j = i + 1; j < edges.size(); ++j)
            if (edges[j].first == edges[i].second) std::swap(edges[i + 1], edges[j]);
}

// One side of a land cell that faces sea or the map's rim. The two vertex numbers let the sides be
// chained; the cell is carried along so that the chain can be turned back into a row of coast
// cells.
struct CoastEdge {
    int first;
    int second;
    int cell;
};

} // namespace

// Compares first, so that destroying one generator does not clear the pointer while another one is
// running.
MapGen::~MapGen() {
    if (g_current == this) g_current = nullptr;
}

MapGen* MapGen::Current() { return g_current; }

void ForEachNeighbour(int x, int y, int width, int height, const std::function<void(int)>& op) {
    static constexpr int kEven[6][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, 0}};
    static constexpr int kOdd[6][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    // Odd rows sit half a cell further along x: their neighbours in the rows above and below are
    // at x and x + 1, those of even rows at x - 1 and x. The order of the tables matters as well,
    // because SpreadDesert draws a number inside the callback.
    const auto& offsets = (y & 1) ? kOdd : kEven;
    for (const auto& o : offsets) {
        const int nx = x + o[0], ny = y + o[1];
        if (nx >= 0 && nx < width && ny >= 0 && ny < height) op(nx + ny * width);
    }
}

void ForCellAndNeighbours(int x, int y, int width, int height, const std::function<void(int)>& op) {
    if (x >= 0 && x < width && y >= 0 && y < height) op(x + y * width);
    ForEachNeighbour(x, y, width, height, op);
}

void ParseCellList(const std::string& text,
                   const std::function<void(int cell, const std::string& tag)>& op) {
    // Without the test for an empty text, the closing entry call would report cell 0. PlaceSites
    // counts on this when it passes an overlay that holds nothing.
    if (text == "-" || text.empty()) return;
    std::string tag;
    size_t start = 0; // the first character always belongs to the first entry
    const auto entry = [&](size_t end) {
        const std::string digits = text.substr(start, end - start);
        op(int(std::strtol(digits.c_str(), nullptr, 10)), tag);
    };
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] == ',') {
            entry(i);
            start = i + 1;
        } else if (text[i] == ':') {
            tag = text.substr(start, i - start);
            start = i + 1;
        }
    }
    // No comma follows the last entry, so it is reported here. Whether a cell lies on the map is
    // left to op.
    entry(text.size());
}

int AvailableGood(int good) {
    const auto usable = [](int g) {
        const auto& goods = GoodTypes();
        // The range is tested before the index is used; bit 0 of Availability marks a good as
        // usable.
        return g >= 0 && g < int(goods.size()) && (goods[size_t(g)].Availability & 1);
    };
    if (usable(good)) return good;
    // Decided before any draw, and without asking whether good 1 is itself usable.
    if (good == 7 || good == 8) return 1;
    static constexpr int kSubstitutes[13] = {9, 10, 11, 12, 13, 14, 15, 0, 0, 0, 5, 6, 17};
    int choices[13];
    int n = 0;
    // Repeats are copied too, so they act as weights: with every good usable, good 0 is picked in
    // 3 of 13 cases and each other one in 1 of 13.
    for (int g : kSubstitutes)
        if (usable(g)) choices[n++] = g;
    if (n == 0) return good; // nothing to swap in: keep the good rather than divide by zero
    return choices[GameRand() % n];
}

bool CreateBanditCamp(int cell) {
    CWorldMap* map = GetWorldMap();
    Game* game = GetGame();
    // All refusals come before the camp is allocated and before the strength is drawn, so a
    // rejected cell leaves both the map and the random sequence as they were.
    if (!map || !game || cell < 0 || cell >= map->CellCount() || map->Cell(cell).location)
        return false;
    auto* camp = new Camp;
    map->AddLocation(camp, LOC_CAMP, cell);
    // The game's list takes over the unit; the plain pointer is used just to fill it in.
    Unit* unit = game->units.push_back(std::make_unique<Unit>());
    unit->Init(BANDIT_OWNER, UNIT_BANDIT, map->CellCentre(cell));
    // The remainder 0 to 6 plus one gives 1 to 7. Strength and size get the same number, and
    // MapDigest reads size, so the two should change together.
    const int s = GameRand() % 7 + 1;
    unit->strength = float(s);
    unit->size = s;
    return true;
}

int RandomFreeLandCell() {
    const CWorldMap* map = GetWorldMap();
    // Made before the map is checked, so even a call that fails at once moves the sequence on by
    // one.
    GameRand(); // one draw is dropped
    if (!map || map->CellCount() <= 0) return -1;
    const int n = map->CellCount();
    // Cells are drawn with repetition, so some may be tried twice and others not at all. A result
    // of -1 therefore does not prove that no free cell exists.
    for (int tries = 0; tries < n; ++tries) {
        const int c = GameRand() % n;
        const MapCell& cell = map->Cell(c);
        if (IsLand(cell) && cell.sector == 255 && !cell.location &&
            !(cell.flags & CELL_NEAR_SETTLED))
            return c;
    }
    return -1;
}

void PlaceBanditCamps(int count) {
    // The sum of two rolls of 0 to 4 favours the middle: 4 comes up in 5 of 25 cases, 0 and 8 in 1
    // of 25 each.
    if (count == -1) count = GameRand() % 5 + GameRand() % 5;
    for (int i = 0; i < count; ++i) {
        // A failed search is not repeated, so fewer camps than asked for may appear.
        const int c = RandomFreeLandCell();
        if (c != -1) CreateBanditCamp(c);
    }
}

void AddMapMarker(int cell) {
    if (Game* game = GetGame()) game->markers.push_back(MapMarker{0, cell});
}

namespace {

// Missions name sizes of 16..90 cells a side, or -1 for a random one.
bool SizeAllowed(const MissionParams& params, const std::string& mission) {
    // DimY is not looked at here, since Generate then draws both sides itself.
    if (params.DimX == -1) return true;
    if (params.DimX >= MAP_MIN_SIZE && params.DimX <= MAP_MAX_SIZE && params.DimY >= MAP_MIN_SIZE &&
        params.DimY <= MAP_MAX_SIZE)
        return true;
    std::fprintf(stderr, "Mission \"%s\": map size %d x %d is outside %d..%d; no map made\n",
                 mission.c_str(), params.DimX, params.DimY, MAP_MIN_SIZE, MAP_MAX_SIZE);
    return false;
}

// Desert, foothills and mountains from two octaves of noise at the offsets; every cell starts
// empty.
void FillNoiseTerrain(CWorldMap& map, float o1, float o2) {
    for (int y = 0; y < map.Height(); ++y) {
        for (int x = 0; x < map.Width(); ++x) {
            const float fx = float(x), fy = float(y);
            // Both octaves weigh the same: samples of 0.6 and 0.5 give 0.55, which falls in the
            // narrow foothills band between 0.5 and 0.57. Note that o2 shifts x and o1 shifts y.
            const float v = 0.5f * FractalNoise(2.0f * fx + o2, 2.0f * fy + o1) +
                            0.5f * FractalNoise(fx + o2, fy + o1);
            MapCell& c = map.Cell(map.CellIndex(x, y));
            c.terrain =
                v < 0.5f ? TERRAIN_DESERT : (v < 0.57f ? TERRAIN_FOOTHILLS : TERRAIN_MOUNTAIN);
            // In the resource and sector fields 255 means none.
            c.resource = 255;
            c.flags = 0;
            c.sector = 255;
            c.shade = 25;
            c.reserved = 0;
            c.location = nullptr;
        }
    }
}

} // namespace

bool MapGen::Generate(const MissionParams& params) {
    g_current = this;
    // Its destructor runs on every return below, so the early exits need no clearing of their own.
    struct Leave {
        ~Leave() { g_current = nullptr; }
    } leave;
    map_ = GetWorldMap();
    mission_ = params.Name.empty() ? std::string("(unnamed)") : params.Name;
    if (!map_) return false;
    if (!SizeAllowed(params, mission_)) {
        // The map is emptied so that a refused mission does not go on with the cells of an earlier
        // one.
        map_->SetSize(0, 0);
        map_->RebuildVertexGrid();
        return false;
    }

    // The noise table is filled once (and re-seeds the generator), so it must come before the seed.
    if (!NoiseInitialised()) InitNoise();
    uint32_t seed = uint32_t(params.Seed);
    // With seed -1 the clock takes part, so such a map cannot be made again from its parameters
    // alone.
    if (params.Seed == -1) seed = uint32_t(GameRand() + int(ClockSeed() % 32767));
    GameSrand(seed);

    Game* game = GetGame();
    if (game) game->selectedCell = 16;

    const float o1 = RandFloat(1000.0f);
    const float o2 = RandFloat(1000.0f);

    int w = params.DimX, h = params.DimY;
    if (params.DimX == -1) {
        // Each side comes out as 16 to 47, within the allowed sizes. Height is drawn before width;
        // swapping the two lines would exchange the sides for a given seed.
        h = 16 + GameRand() % 32;
        w = 16 + GameRand() % 32;
    }
    map_->SetSize(w, h);
    FillNoiseTerrain(*map_, o1, o2);

    SpreadDesert(*map_);
    // The supply-point search and ComputeLandBounds work with vertex numbers of this grid, so it
    // has to exist for the new size before they run.
    map_->RebuildVertexGrid();
    ShapeLand(*map_);
    PlaceSites(params);
    // Taken after PlaceSites, because an "Oasis" entry rewrites the terrain of whatever cell it
    // names.
    ComputeLandBounds(*map_);
    map_->FitView();
    return true;
}

void MapGen::PlaceSites(const MissionParams& params) {
    if (params.Supply.empty())
        PlaceDefaultSupplyPoints(*map_);
    else
        ParseCellList(params.Supply, [this](int c, const std::string& t) { SupplyEntry(c, t); });

    if (Scenario* scenario = GetCurrentScenario()) scenario->RandomizeSupplyPrices();

    // "!2" scatters twice; the entries after "!2," are laid over the finished land once the
    // rivers and oases are drawn, so that they change no draw: the map is the scattered one with
    // those cells added.
    std::string overlay;
    // A "-" matches neither of the first two branches and parses to nothing: no good is placed and
    // nothing is drawn for resources, unlike an empty text, which scatters.
    if (params.Resources.empty()) {
        ScatterResources(*map_);
    } else if (params.Resources == "!2" || params.Resources.rfind("!2,", 0) == 0) {
        ScatterResources(*map_);
        // The second pass cannot replace a good from the first: converted cells are no longer
        // foothills or mountain, so they use up their first draw and are left alone.
        ScatterResources(*map_);
        // "!2,Food:434" leaves "Food:434". For the bare "!2" the start is limited to 2, the text's
        // length, which gives an empty string; starting at 3 would throw.
        overlay = params.Resources.substr(std::min<size_t>(3, params.Resources.size()));
    } else {
        ParseCellList(params.Resources,
                      [this](int c, const std::string& t) { ResourceEntry(c, t); });
    }

    // RandomFreeLandCell accepts only cells whose sector is 255, so this has to come before the
    // camps are placed.
    for (int i = 0; i < map_->CellCount(); ++i) map_->Cell(i).sector = 255;

    AddRiversAndOases(*map_);
    ParseCellList(overlay, [this](int c, const std::string& t) { ResourceEntry(c, t); });

    if (params.Bandits.empty())
        PlaceBanditCamps(params.BanditCount);
    else
        ParseCellList(params.Bandits, [this](int c, const std::string& t) { BanditEntry(c, t); });

    if (!params.Markers.empty())
        ParseCellList(params.Markers, [this](int c, const std::string& t) { MarkerEntry(c, t); });
}

void SpreadDesert(CWorldMap& map) {
    const int w = map.Width(), h = map.Height();
    // Marks are kept apart from the terrain so that cells turned in this pass do not spread desert
    // further themselves.
    std::vector<uint8_t> marked(size_t(map.CellCount()), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (map.Cell(map.CellIndex(x, y)).terrain != TERRAIN_DESERT) continue;
            ForEachNeighbour(x, y, w, h, [&](int n) {
                if (map.Cell(n).terrain == TERRAIN_DESERT) return;
                // Drawn once per desert neighbour, even when the cell is already marked. A cell
                // with two desert neighbours thus turns with a chance of 1 - (2/3)², or 5 in 9.
                if (GameRand() % 3 == 0) marked[size_t(n)] = 1;
            });
        }
    }
    for (int i = 0; i < map.CellCount(); ++i)
        if (marked[size_t(i)]) map.Cell(i).terrain = TERRAIN_DESERT;
}

void ShapeLand(CWorldMap& map) {
    const int w = map.Width(), h = map.Height();
    const float a = RandFloat(100.0f);
    const float b = RandFloat(100.0f);

    // The island mask: noise plus the squared distance from the middle.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float dx = float(x) / float(w) - 0.5f;
            const float dy = float(y) / float(h) - 0.5f;
            // Scaling by the map's size spans 40 noise units across any map, so the island grows
            // with it. The distance term is 0 in the middle, where noise must reach 0.875 to cut
            // the cell, 0.25 at the middle of a side, where 0.25 is enough, and 0.5 in the corner
            // at (0, 0), already past the limit without noise.
            const float m = 0.4f * FractalNoiseSmooth(40.0f * float(x) / float(w) + a,
                                                      40.0f * float(y) / float(h) + b) +
                            dx * dx + dy * dy;
            if (m >= 0.35f) map.Cell(map.CellIndex(x, y)).terrain = TERRAIN_OFF_MAP;
        }
    }

    TrimLand(map);
    map.RebuildBorders();
}

void TrimLand(CWorldMap& map) {
    const int w = map.Width(), h = map.Height(), n = map.CellCount();

    // Thin land: a land cell with two or fewer land neighbours goes (in place, in index order).
    for (int i = 0; i < n; ++i) {
        if (!IsLand(map.Cell(i))) continue;
        const HexXY p = map.IndexToXY(i);
        int land = 0;
        ForEachNeighbour(p.x, p.y, w, h, [&](int k) { land += IsLand(map.Cell(k)) ? 1 : 0; });
        // Each removal lowers the counts of cells tested later. Cells already passed are not
        // looked at again, so a few with two or fewer land neighbours can remain.
        if (land <= 2) map.Cell(i).terrain = TERRAIN_OFF_MAP;
    }

    // Connected components of land and of sea, labelled 1, 2, 3 ... in index order. The labels
    // are kept apart from the cells' one-byte sector field, so any number of components is told
    // apart; the fill keeps its own stack, so a large map cannot exhaust the call stack.
    for (int i = 0; i < n; ++i) map.Cell(i).sector = 255;
    constexpr int kNone = -1;
    std::vector<int> label(size_t(n), kNone);
    std::vector<int> stack;
    int next = 1, winner = kNone, winnerCount = 0;
    for (int i = 0; i < n; ++i) {
        if (label[size_t(i)] != kNone) continue;
        const bool land = IsLand(map.Cell(i));
        const int id = next++;
        int count = 0;
        bool reachesEdge = false;
        std::vector<int> members;
        stack.assign(1, i);
        // Labelled when pushed rather than when popped, so no cell enters the stack twice.
        label[size_t(i)] = id;
        while (!stack.empty()) {
            const int c = stack.back();
            stack.pop_back();
            ++count;
            members.push_back(c);
            const HexXY p = map.IndexToXY(c);
            for (int d = 0; d < 6; ++d) {
                const int k = map.Neighbour(p.x, p.y, d);
                // A negative neighbour means the map's rim; a sea that touches it is open water
                // and not a lake.
                if (k < 0) {
                    reachesEdge = true;
                    continue;
                }
                if (label[size_t(k)] != kNone || IsLand(map.Cell(k)) != land) continue;
                label[size_t(k)] = id;
                stack.push_back(k);
            }
        }
        if (land) {
            // The strict comparison lets the land mass found first, the one with the lowest cell
            // index, win a tie.
            if (count > winnerCount) {
                winner = id;
                winnerCount = count;
            }
        } else if (!reachesEdge) {
            // A lake enclosed by land is filled with foothills.
            for (int c : members) {
                map.Cell(c).terrain = TERRAIN_FOOTHILLS;
                // Label 0 belongs to no component, since numbering starts at 1. It spares the
                // filled cells from the removal below, which would otherwise see land with a label
                // other than the winner's.
                label[size_t(c)] = 0;
            }
        }
    }

    // Only the largest land mass (with its filled lakes) remains.
    for (int i = 0; i < n; ++i)
        if (IsLand(map.Cell(i)) && label[size_t(i)] != 0 && label[size_t(i)] != winner)
            map.Cell(i).terrain = TERRAIN_OFF_MAP;

    // The coast: off-map cells next to land.
    for (int i = 0; i < n; ++i) {
        if (IsLand(map.Cell(i))) continue;
        const HexXY p = map.IndexToXY(i);
        bool coast = false;
        ForEachNeighbour(p.x, p.y, w, h, [&](int k) { coast = coast || IsLand(map.Cell(k)); });
        // The new value still does not count as land, so changing cells in place cannot affect
        // later tests in this loop.
        if (coast) map.Cell(i).terrain = TERRAIN_OFF_MAP_2;
    }
}

void PlaceDefaultSupplyPoints(CWorldMap& map) {
    const int w = map.Width(), h = map.Height();

    // The coast's edges, then chained into runs around the land.
    std::vector<CoastEdge> edges;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int cell = map.CellIndex(x, y);
            if (!IsLand(map.Cell(cell))) continue;
            for (int d = 0; d < 6; ++d) {
                const int k = map.Neighbour(x, y, d);
                // A neighbour beyond the rim counts as sea, so land at the map's border has a
                // coast too.
                if (k >= 0 && IsLand(map.Cell(k))) continue;
                CoastEdge e{0, 0, cell};
                map.EdgeVerticesInDirection(cell, d, e.first, e.second);
                edges.push_back(e);
            }
        }
    }
    ChainEdges(edges);

    std::vector<int> coast;
    // Consecutive sides of one cell collapse into a single entry, and the loop after it joins the
    // two ends of the ring when they are the same cell. A cell the coast passes twice may still be
    // listed twice.
    for (const CoastEdge& e : edges)
        if (coast.empty() || coast.back() != e.cell) coast.push_back(e.cell);
    while (coast.size() > 1 && coast.front() == coast.back()) coast.pop_back();
    const int n = int(coast.size());
    if (n == 0) return; // no land, no coast: no supply points (and no draw modulo zero)

    // Scores: the distance along the coast to the nearest coast mountain, a little jitter on top.
    std::vector<float> score(size_t(n), 0.0f);
    // Both walks below start from a mountain, where the distance is known to be 0; without one
    // there is nothing to measure from.
    int m = -1;
    for (int i = 0; i < n && m < 0; ++i)
        if (map.Cell(coast[size_t(i)]).terrain == TERRAIN_MOUNTAIN) m = i;
    if (m >= 0) {
        std::vector<int> forward(size_t(n), 0), backward(size_t(n), 0);
        int f = 0, b = 0;
        // One walk goes each way round the ring. With 8 cells and a single mountain at 2, cell 7
        // is 5 steps forward and 3 backward, so its distance is 3.
        for (int s = 1; s < n; ++s) {
            const int fi = (m + s) % n;
            f = map.Cell(coast[size_t(fi)]).terrain == TERRAIN_MOUNTAIN ? 0 : f + 1;
            forward[size_t(fi)] = f;
            // The remainder of a negative number is negative in C++: for m = 2, s = 5, n = 8 it is
            // -3, and adding n brings it to 5.
            const int bi = ((m - s) % n + n) % n;
            b = map.Cell(coast[size_t(bi)]).terrain == TERRAIN_MOUNTAIN ? 0 : b + 1;
            backward[size_t(bi)] = b;
        }
        // Distances are whole numbers, so the small jitter chooses among equally distant cells.
        // The other branch also draws once per coast cell.
        for (int i = 0; i < n; ++i)
            score[size_t(i)] =
                float(std::min(forward[size_t(i)], backward[size_t(i)])) + RandFloat(0.5f);
    } else {
        for (int i = 0; i < n; ++i) score[size_t(i)] = RandFloat(6.0f);
    }

    // Up to six points, the k-th only where a score exceeds k; each clears the coast around it.
    for (int k = 1; k <= 6; ++k) {
        // Drawn in every round, also when no point results. Scores only fall while the threshold
        // rises, so after one failed round the later ones fail too, yet six draws are always made.
        const int r = GameRand() % n;
        int best = -1;
        float bestScore = float(k);
        for (int s = 0; s < n; ++s) {
            const int i = (r + s) % n;
            if (score[size_t(i)] > bestScore) {
                best = i;
                bestScore = score[size_t(i)];
            }
        }
        if (best < 0) continue;
        // An eighth of the coast is cleared on either side: with 40 cells, 5 each way plus the
        // point itself makes 11. Below 8 cells only the chosen entry is cleared.
        const int half = n / 8;
        for (int s = -half; s <= half; ++s) score[size_t(((best + s) % n + n) % n)] = 0.0f;
        // A cell met twice on the coast must not take a second point over the first.
        const int cell = coast[size_t(best)];
        if (!map.Cell(cell).location) map.AddSupplyPoint(cell);
    }

    for (size_t i = 0; i < map.supplyPoints.size(); i += 2)
        if (map.supplyPoints[i]) map.Cell(map.supplyPoints[i]->cell).flags |= CELL_EXPLORED;
}

void ScatterResources(CWorldMap& map) {
    for (int i = 0; i < map.CellCount(); ++i) {
        MapCell& c = map.Cell(i);
        // Drawn for sea cells as well, so the number of cells, not just the land, shapes the
        // sequence.
        if (GameRand() % 2 == 0) continue;
        if (c.terrain == TERRAIN_FOOTHILLS) {
            // After the first coin a foothill cell has 1 chance in 12 of a good from the first
            // list and 5 in 84 from the second, together 1 in 7.
            if (GameRand() % 6 == 0) {
                c.terrain = TERRAIN_FERTILE_LAND;
                c.resource = kFertileA[GameRand() % 9];
            } else if (GameRand() % 7 == 0) {
                c.terrain = TERRAIN_FERTILE_LAND;
                c.resource = kFertileB[GameRand() % 3];
            }
        }
        // The terrain is tested first, so only mountains draw here; with the coin, 1 in 16 becomes
        // a mining site.
        if (c.terrain == TERRAIN_MOUNTAIN && GameRand() % 8 == 0) {
            c.terrain = TERRAIN_MINING_SITE;
            c.resource = kMining[GameRand() % 4];
        }
    }
}

void AddRiversAndOases(CWorldMap& map) {
    for (int i = 0; i < map.CellCount(); ++i) {
        MapCell& c = map.Cell(i);
        if (c.terrain == TERRAIN_FERTILE_LAND) {
            // Only the terrain changes; the river cell keeps the good it was given.
            if (GameRand() % 3 == 0) c.terrain = TERRAIN_RIVER;
        } else if (c.terrain == TERRAIN_DESERT) {
            if (GameRand() % 42 == 0) c.terrain = TERRAIN_OASIS;
        }
    }
}

void ComputeLandBounds(CWorldMap& map) {
    // The box starts inside out, so the first corner sets all four limits. Without land it stays
    // that way, with minimum above maximum.
    map.landMinX = map.landMinY = 1e30f;
    map.landMaxX = map.landMaxY = -1e30f;
    for (int i = 0; i < map.CellCount(); ++i) {
        if (!IsLand(map.Cell(i))) continue;
        for (int d = 0; d < 6; ++d) {
            int first = 0, second = 0;
            if (!map.EdgeVerticesInDirection(i, d, first, second)) continue;
            // One end of each side is enough: going round the cell, the second vertex of a side is
            // the first of another.
            const MapVertex& v = map.vertexGrid[size_t(first)];
            map.landMinX = std::min(map.landMinX, v.x);
            map.landMinY = std::min(map.landMinY, v.y);
            map.landMaxX = std::max(map.landMaxX, v.x);
            map.landMaxY = std::max(map.landMaxY, v.y);
        }
    }
}

// The entry handlers call this before touching a cell. A bad index is reported and dropped, and
// the rest of the list is still worked through.
bool MapGen::CheckEntry(int cell, const char* list) const {
    if (cell >= 0 && cell < map_->CellCount()) return true;
    std::fprintf(stderr, "Mission \"%s\": %s entry %d is outside the %d x %d map; skipped\n",
                 mission_.c_str(), list, cell, map_->Width(), map_->Height());
    return false;
}

void MapGen::SupplyEntry(int cell, const std::string& tag) {
    if (!CheckEntry(cell, "Supply")) return;
    // Also catches a cell that already holds a location from elsewhere. The tag below is compared
    // exactly, including case.
    if (map_->Cell(cell).location) {
        std::fprintf(stderr, "Mission \"%s\": Supply entry %d is taken; skipped\n",
                     mission_.c_str(), cell);
        return;
    }
    map_->AddSupplyPoint(cell);
    if (tag == "Known") map_->Cell(cell).flags |= CELL_EXPLORED;
}

void MapGen::ResourceEntry(int cell, const std::string& tag) {
    if (!CheckEntry(cell, "Resources")) return;
    MapCell& c = map_->Cell(cell);
    // Changes the terrain alone and leaves the cell's good as it was; a named good does the
    // reverse.
    if (tag == "Oasis") {
        c.terrain = TERRAIN_OASIS;
        return;
    }
    const int good = FindNameIndexByGetter(tag.c_str(), GoodNameAt);
    // 255 is reserved for none, so usable indices end at 254. A name that is not found clears the
    // cell's good without a message.
    c.resource = good >= 0 && good < 255 ? uint8_t(good) : uint8_t(255);
}

void MapGen::BanditEntry(int cell, const std::string& /*tag*/) {
    if (!CheckEntry(cell, "Bandits")) return;
    // Each accepted entry draws its strength in list order, so rearranging the list changes which
    // camp gets which strength.
    if (!CreateBanditCamp(cell))
        std::fprintf(stderr, "Mission \"%s\": Bandits entry %d is taken; skipped\n",
                     mission_.c_str(), cell);
}

void MapGen::MarkerEntry(int cell, const std::string& /*tag*/) {
    if (CheckEntry(cell, "Markers")) AddMapMarker(cell);
}

uint64_t MapDigest(const CWorldMap& map, const Game* game) {
    uint64_t h = 1469598103934665603ull; // FNV-1a
    // Takes the value apart by shifting, low byte first, so the result does not depend on the
    // machine's byte order.
    const auto add = [&h](uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            h ^= (v >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    };
    add(uint64_t(map.Width()), 4);
    add(uint64_t(map.Height()), 4);
    for (int i = 0; i < map.CellCount(); ++i) {
        const MapCell& c = map.Cell(i);
        add(c.terrain, 1);
        add(c.resource, 1);
        add(c.flags, 4);
        add(c.sector, 1);
        add(c.shade, 1);
    }
    // Each list is preceded by its length, which keeps entries of one list from passing for those
    // of the next. A null supply point is entered as -1.
    add(map.supplyPoints.size(), 4);
    for (const auto* p : map.supplyPoints) add(uint64_t(p ? p->cell : -1), 4);
    // Without a Game the digest ends with the map, so it can be compared only with others taken
    // the same way.
    if (!game) return h;
    add(game->camps.size(), 4);
    for (const CLoc* c : game->camps) add(uint64_t(c->cell), 4);
    add(game->units.size(), 4);
    for (const Unit* u : game->units) {
        add(uint64_t(u->owner), 4);
        add(uint64_t(u->kind), 4);
        add(uint64_t(u->size), 4);
    }
    add(game->markers.size(), 4);
    for (const MapMarker& m : game->markers) add(uint64_t(m.cell), 4);
    return h;
}
