/*
 * Synthesises the land of one world-map cell into a grid of vertices and answers height, normal
 * and ray queries on it. SelectCell prepares the synth and hands it to Build, which works in
 * passes: heights, normals summed from the faces, layer weights that depend on those normals,
 * blending alphas for the triangles, and last the scenery. A pass reads what earlier ones left,
 * partly in neighbouring cells, so their order is fixed. Queries read the stored vertices and
 * never the synth. One shared grid is made on demand; it registers itself as the towns' site
 * ground, which Forget and the destructor undo.
 */
#include "render/land_grid.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/noise.h"
#include "core/ray.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/town.h"
#include "render/terrain_chunk.h"
#include "render/textures.h"
#include "world/game.h"
#include "world/world_map.h"

// The position in this table is the layer index used by the weights, masks and textures, and also
// the drawing order: a later name is blended over an earlier one.
const char* const kLandLayerNames[kLandLayers] = {
    "rock.BMP",       "grass.BMP", "path.BMP",  "pathgrass.BMP",  "rockgrass.BMP", "cracked.BMP",
    "crackedmud.BMP", "scrub.BMP", "rock2.BMP", "desertrock.BMP", "sand.BMP",      "gravel.BMP",
};

bool TerrainRebuildRequested = true;

namespace {

constexpr int kLast = CLandGrid::kSize - 1; // the last row and column carry no drawn cells
constexpr float kCell = CLandGrid::kCellSize;

// Upward face normal of a triangle, not normalised.
Vec3 FaceNormal(const Vec3& a, const Vec3& b, const Vec3& c) {
    // The corners TriangleCorners gives run clockwise seen from above, so the cross product points
    // down (z = -8 for a full triangle) and has to be flipped. Its length is twice the triangle's
    // area, which makes larger faces count for more when ComputeNormals sums them.
    Vec3 n = Vec3Cross(b - a, c - a);
    if (n.z < 0.0f) n = -n;
    return n;
}

// The strongest layer and the runner-up share the vertex; the rest are dropped.
void SampleLayers(const TerrainSynth& synth, const Vec3& p, const Vec3& normal,
                  float out[kLandLayers]) {
    float w[kLandLayers] = {};
    synth.LayersOf(w, p, normal);
    int first = 0;
    for (int i = 1; i < kLandLayers; ++i)
        if (w[i] > w[first]) first = i;
    // Starts on an index other than the strongest, so the two can never be the same layer.
    int second = first == 0 ? 1 : 0;
    for (int i = 0; i < kLandLayers; ++i)
        if (i != first && w[i] > w[second]) second = i;
    const float sum = w[second] + w[first];
    // Weights 3 and 1 give f = 0.25, so the vertex stores 0.75 and 0.25. With no weight at all f
    // is 0 and layer 0 takes the whole vertex, which keeps the sum at 1.
    const float f = sum > 0.0f ? w[second] / sum : 0.0f;
    std::fill(out, out + kLandLayers, 0.0f);
    out[first] = 1.0f - f;
    if (f > 0.0f) out[second] = f;
}

// Alphas that, drawn in layer order each over the ones before, give the weighted mix.
void BuildTriangleRecord(LandTriangle& tri, const float* const vertexLayers[3]) {
    tri.mask = 0;
    for (int i = 0; i < kLandLayers; ++i)
        for (int v = 0; v < 3; ++v)
            if (vertexLayers[v][i] >= 0.001f) tri.mask |= 1u << i;
    // Running weight per vertex up to the current layer. A vertex with 0.75 on layer 2 and 0.25 on
    // layer 5 gets alpha 1 and then 0.25 / 1.0, which leaves 0.75 of layer 2 showing. The lowest
    // layer is opaque even at a vertex that does not use it, since a later layer covers it there
    // with alpha 1. The small threshold avoids dividing by zero where a vertex has no weight yet.
    float sums[3] = {};
    bool first = true;
    for (int i = 0; i < kLandLayers; ++i) {
        for (int v = 0; v < 3; ++v) tri.alpha[i][v] = 0.0f;
        if (!(tri.mask & (1u << i))) continue;
        for (int v = 0; v < 3; ++v) {
            sums[v] += vertexLayers[v][i];
            if (first)
                tri.alpha[i][v] = 1.0f;
            else
                tri.alpha[i][v] = sums[v] > 1e-9f ? vertexLayers[v][i] / sums[v] : 0.0f;
        }
        first = false;
    }
}

} // namespace

CLandGrid::CLandGrid() : m_cells(std::make_unique<LandCell[]>(size_t(kSize) * kSize)) {
    layerTextures.fill(-1);
}

CLandGrid::~CLandGrid() {
    // Cleared only when this grid is the registered one, so another ground set in the meantime
    // stays in place.
    if (&DefaultSiteGround() == this) SetDefaultSiteGround(nullptr);
    ReleaseChunks();
}

void CLandGrid::CellOf(const Vec3& p, int& column, int& row) {
    // Far-away and non-finite points land in cells far outside the grid, never overflowing.
    auto cellOf = [](float v) {
        const float q = v / kCell;
        // Written as a negated comparison so that NaN takes this branch too; converting NaN or an
        // out-of-range float to int is undefined.
        if (!(q > -1e8f)) return -100000000;
        return q < 1e8f ? int(q) : 100000000;
    };
    column = cellOf(p.x);
    row = cellOf(p.y);
}

float CLandGrid::HeightAt(const Vec3& p) const {
    int c, r;
    CellOf(p, c, r);
    // The last row and column are refused because the interpolation needs the corners at c + 1 and
    // r + 1.
    if (c < 0 || c >= kLast || r < 0 || r >= kLast) return 0.0f;
    // Position within the cell, measured from its centre in cell sizes, -0.5 to 0.5. The larger of
    // |u| and |v| tells which of the four triangles holds the point.
    const float u = (p.x - kCell * float(c)) / kCell - 0.5f;
    const float v = (p.y - kCell * float(r)) / kCell - 0.5f;
    const float h00 = Cell(c, r).cornerHeight, h10 = Cell(c + 1, r).cornerHeight;
    const float h01 = Cell(c, r + 1).cornerHeight, h11 = Cell(c + 1, r + 1).cornerHeight;
    const float hc = Cell(c, r).centrePosition.z;
    float a, b, e0, e1;
    // a runs from 0 at the centre to 1 on the cell's edge, b from 0 to 1 along that edge between
    // corner heights e0 and e1. In cell 0, x = 3 and y = 2 give u = 0.25, v = 0, a = 0.5, b = 0.5:
    // half the centre height plus half the mean of h10 and h11.
    if (std::fabs(v) < u) {
        a = 2.0f * u, b = v / a + 0.5f, e0 = h10, e1 = h11;
    } else if (u < -std::fabs(v)) {
        a = -2.0f * u, b = v / a + 0.5f, e0 = h00, e1 = h01;
    } else if (v > 0.0f) {
        a = 2.0f * v, b = u / a + 0.5f, e0 = h01, e1 = h11;
    } else if (v < 0.0f) {
        a = -2.0f * v, b = u / a + 0.5f, e0 = h00, e1 = h10;
    } else {
        // Only the exact centre gets here; a would be 0 and the division for b undefined.
        return hc;
    }
    return a * ((1.0f - b) * e0 + b * e1) + (1.0f - a) * hc;
}

void CLandGrid::NormalAt(Vec3& out, const Vec3& p) const {
    const float h0 = HeightAt(p);
    const float hx = HeightAt(p + Vec3(0.5f, 0, 0));
    const float hy = HeightAt(p + Vec3(0, 0.5f, 0));
    // Cross product of the two half-unit steps (0.5, 0, hx - h0) and (0, 0.5, hy - h0). The z part
    // is fixed at 0.25, so the result points up. Within half a unit of the far edges a step can
    // leave the drawn cells, where the height reads 0.
    out = Vec3Normalize(Vec3(-0.5f * (hx - h0), -0.5f * (hy - h0), 0.25f));
}

GroundNormal CLandGrid::NormalAt(float x, float y) const {
    Vec3 n;
    NormalAt(n, Vec3(x, y, 0));
    return {n.x, n.y, n.z};
}

float CLandGrid::Contains(const Vec3& p) const {
    int c, r;
    CellOf(p, c, r);
    // Accepts the last row and column as well, where HeightAt returns 0.
    return c >= 0 && c < kSize && r >= 0 && r < kSize ? 1.0f : 0.0f;
}

// The corner order is repeated in kCorners of ComputeNormals and in the table of AssignLayers; the
// three must change together. Where a corner is missing the triangle collapses to zero area, so it
// adds nothing to the normals.
void CLandGrid::TriangleCorners(int c, int r, int t, Vec3 out[3]) const {
    const LandCell& cell = Cell(c, r);
    auto corner = [&](int cc, int rr) {
        return cc < kSize && rr < kSize ? Cell(cc, rr).cornerPosition : cell.centrePosition;
    };
    out[0] = cell.centrePosition;
    switch (t) {
        case 0: out[1] = corner(c, r), out[2] = corner(c, r + 1); break;
        case 1: out[1] = corner(c, r + 1), out[2] = corner(c + 1, r + 1); break;
        case 2: out[1] = corner(c + 1, r + 1), out[2] = corner(c + 1, r); break;
        default: out[1] = corner(c + 1, r), out[2] = corner(c, r); break;
    }
}

bool CLandGrid::RayHit(const Vec3& from, const Vec3& to, Vec3& hit, float* distance) const {
    const float length = Vec3Length(to - from);
    // The negated test also rejects a NaN length; the direction could not be normalised.
    if (!(length >= 1e-9f) || !std::isfinite(length)) return false;
    Vec3 dir = (to - from) * (1.0f / length);
    // Keeps the border divisions below finite for a ray parallel to an axis; such a component
    // counts as slightly positive.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(dir[i]) < 1e-9f) dir[i] = 1e-9f;
    // 1 when moving up an axis, 0 when moving down. It picks the far or near border of the current
    // cell, and 2 * step - 1 turns it into a cell step of +1 or -1.
    const int stepX = dir.x > 0.0f ? 1 : 0, stepY = dir.y > 0.0f ? 1 : 0;

    // The cell where the ray meets z = 0; none when it never comes down to it.
    Vec3 ground;
    bool hasEnd = false;
    int endC = 0, endR = 0;
    if (CRay(from, dir).HitGround(ground) && Vec3Dot(ground - from, dir) >= 0.0f) {
        hasEnd = true;
        CellOf(ground, endC, endR);
    }

    int c, r;
    CellOf(from, c, r);
    // A segment crosses at most length / 4 + 1 cell borders on each axis.
    const double crossings = 2.0 * (double(length) / kCell + 2.0);
    // A length of 100 allows 2 * (25 + 2) = 54 steps. The cap is applied while still a double, so
    // a huge length cannot overflow the int.
    const int maxSteps = int(std::min(crossings, 1e6));
    for (int step = 0; step <= maxSteps; ++step) {
        // Inside the drawn cells only the triangles count; the z = 0 point is accepted only in a
        // cell outside them.
        if (c >= 0 && c < kLast && r >= 0 && r < kLast) {
            const CRay ray(from, dir);
            for (int t = 0; t < 4; ++t) {
                Vec3 v[3];
                TriangleCorners(c, r, t, v);
                float u = 0, w = 0, along = 0;
                if (ray.HitTriangle(v[0], v[1], v[2], u, w, along, 0.01f) && along >= 0.0f &&
                    along <= length) {
                    hit = from + dir * along;
                    if (distance) *distance = along;
                    return true;
                }
            }
        } else if (hasEnd && c == endC && r == endR) {
            hit = ground;
            if (distance) *distance = Vec3Length(ground - from);
            return true;
        }
        // Distances along the ray to the next column border and the next row border. The nearer
        // one decides which neighbour is entered, and the walk ends once that border lies at or
        // beyond the segment's end.
        const float tx = (kCell * float(c + stepX) - from.x) / dir.x;
        const float ty = (kCell * float(r + stepY) - from.y) / dir.y;
        float t;
        if (ty > tx) {
            c += 2 * stepX - 1;
            t = tx;
        } else {
            r += 2 * stepY - 1;
            t = ty;
        }
        if (t >= length) return false;
    }
    return false;
}

bool CLandGrid::SelectCell(int terrainType, int cellIndex, bool placeScenery) {
    // Rebuilding the same cell needs a Forget first.
    if (terrainType == selectedType && cellIndex == selectedIndex) return false;
    selectedType = terrainType;
    selectedIndex = cellIndex;
    TerrainSynth* synth = GetTerrainSynth(terrainType, cellIndex);
    if (!synth) synth = GetTerrainSynth(TERRAIN_DESERT, cellIndex); // a type outside the table
    synth->SetCell(cellIndex, Vec3(kCentre, kCentre, 0));
    // The centre height comes from the land without terraces; the terraces step around it.
    synth->terracing = false;
    // SetCell must have run, since it sets the centre sampled here. The centre is raised to at
    // least 4.75, and terracing has to be on again before Build samples the land.
    synth->centre.z = std::max(synth->HeightOf(synth->centre), 4.75f);
    synth->terracing = true;
    // This land is the towns' ground before the scenery is set on it.
    SetDefaultSiteGround(this);
    Build(*synth, placeScenery);
    return true;
}

void CLandGrid::Forget() {
    // Only the selection is cleared; the cells keep their heights until the next Build.
    selectedType = selectedIndex = -1;
    if (&DefaultSiteGround() == this) SetDefaultSiteGround(nullptr);
}

void CLandGrid::Build(const TerrainSynth& synth, bool placeScenery) {
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c) {
            LandCell& cell = Cell(c, r);
            const Vec3 corner(kCell * float(c), kCell * float(r), 0);
            const Vec3 centre = corner + Vec3(kCell * 0.5f, kCell * 0.5f, 0);
            cell.cornerPosition = Vec3(corner.x, corner.y, synth.HeightOf(corner));
            cell.centrePosition = Vec3(centre.x, centre.y, synth.HeightOf(centre));
            cell.cornerHeight = cell.cornerPosition.z;
            // Zeroed because ComputeNormals adds to whatever is there; a second Build would
            // otherwise mix in the old land.
            cell.cornerNormal = Vec3(0, 0, 0);
            cell.centreNormal = Vec3(0, 0, 0);
        }
    ComputeNormals();
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c) {
            LandCell& cell = Cell(c, r);
            SampleLayers(synth, cell.cornerPosition, cell.cornerNormal, cell.cornerLayers);
            SampleLayers(synth, cell.centrePosition, cell.centreNormal, cell.centreLayers);
        }
    AssignLayers();
    if (placeScenery) PlaceScenery();
}

void CLandGrid::ComputeNormals() {
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c) {
            LandCell& cell = Cell(c, r);
            auto cornerNormal = [&](int cc, int rr) -> Vec3& {
                // Returns a reference to add to. A missing corner redirects to the cell's own
                // centre normal.
                return cc < kSize && rr < kSize ? Cell(cc, rr).cornerNormal : cell.centreNormal;
            };
            for (int t = 0; t < 4; ++t) {
                Vec3 v[3];
                TriangleCorners(c, r, t, v);
                const Vec3 n = FaceNormal(v[0], v[1], v[2]);
                static constexpr int kCorners[4][2][2] = {
                    {{0, 0}, {0, 1}}, {{0, 1}, {1, 1}}, {{1, 1}, {1, 0}}, {{1, 0}, {0, 0}}};
                cell.centreNormal += n;
                cornerNormal(c + kCorners[t][0][0], r + kCorners[t][0][1]) += n;
                cornerNormal(c + kCorners[t][1][0], r + kCorners[t][1][1]) += n;
            }
        }
    // All four triangles of the last cell are collapsed, so its centre normal is still zero and
    // could not be normalised. Its corner has received normals from the neighbouring cells.
    Cell(kLast, kLast).centreNormal = Cell(kLast, kLast).cornerNormal;
    // Normalising waits until all cells are summed, as an inner corner gathers eight triangles
    // from four cells.
    for (int i = 0; i < kSize * kSize; ++i) {
        m_cells[size_t(i)].cornerNormal = Vec3Normalize(m_cells[size_t(i)].cornerNormal);
        m_cells[size_t(i)].centreNormal = Vec3Normalize(m_cells[size_t(i)].centreNormal);
    }
}

void CLandGrid::AssignLayers() {
    for (int r = 0; r < kSize; ++r)
        for (int c = 0; c < kSize; ++c) {
            LandCell& cell = Cell(c, r);
            auto layers = [&](int cc, int rr) -> const float* {
                return cc < kSize && rr < kSize ? Cell(cc, rr).cornerLayers : cell.centreLayers;
            };
            const float* corners[4][2] = {{layers(c, r), layers(c, r + 1)},
                                          {layers(c, r + 1), layers(c + 1, r + 1)},
                                          {layers(c + 1, r + 1), layers(c + 1, r)},
                                          {layers(c + 1, r), layers(c, r)}};
            for (int t = 0; t < 4; ++t) {
                // The centre comes first, matching the vertex order of the alphas in LandTriangle.
                const float* v[3] = {cell.centreLayers, corners[t][0], corners[t][1]};
                BuildTriangleRecord(cell.triangles[t], v);
            }
        }
}

// Rocks and dead trees on the slopes east of the centre, where the town does not build.
void CLandGrid::PlaceScenery() {
    Game* game = GetGame();
    Town* town = game ? game->GetViewedTown() : nullptr;
    if (!town) return;
    // Runs backwards so that erasing an entry does not shift those still to be visited.
    for (size_t i = town->Buildings.size(); i-- > 0;) {
        Building* b = town->Buildings[i];
        if (b->Type < BT_Trunk || b->Type > BT_RockLast) continue;
        b->Release();
        town->Buildings.erase(town->Buildings.begin() + std::ptrdiff_t(i));
    }
    const float extent = float(kLast) * kCell;
    for (float y = 1.5f; y < extent; y += 3.0f)
        for (float x = 1.5f; x < extent; x += 3.0f) {
            // Keeps the quarter opening toward +x from the centre at 126. At x = 130.5 the margin
            // is 4.5, so only y = 124.5 and 127.5 pass.
            if (!(std::fabs(y - kCentre) < x - kCentre)) continue;
            const int sx = SiteGridSquare(x), sy = SiteGridSquare(y);
            if ((sx + sy) % 3 != 0) continue;
            if (!(HeightAt(Vec3(x, y, 0)) > WaterLevel)) continue;
            Vec3 n;
            NormalAt(n, Vec3(x, y, 0));
            // Skips ground flatter than about 18 degrees.
            if (!(n.z < 0.95f)) continue;
            int type = -1;
            // Noise is taken at the square's coordinates and wins over the slope test. Rocks need
            // a slope of roughly 26 to 32 degrees, and the column picks which one: sx = 10 gives
            // BT_RockLast, 12 BT_RockFirst, 13 the one after it. Other squares stay empty.
            if (FractalNoise(float(sx), float(sy)) > 0.7f)
                type = BT_Trunk;
            else if (n.z > 0.85f && n.z < 0.9f)
                type = sx % 5 == 0 ? BT_RockLast : (sx % 2 == 0 ? BT_RockFirst : BT_RockFirst + 1);
            if (type >= 0) town->PlaceBuilding(type, sx, sy, true);
        }
}

void CLandGrid::LoadTextures() {
    Texturehandler* handler = Texturehandler::Get();
    if (!handler) return;
    // Slots already filled are left alone, so calling this again asks only for those still
    // negative.
    for (int i = 0; i < kLandLayers; ++i)
        if (layerTextures[size_t(i)] < 0)
            layerTextures[size_t(i)] = handler->LoadFile(std::string("Land/") + kLandLayerNames[i]);
}

namespace {
std::unique_ptr<CLandGrid>& LandGridSlot() {
    static std::unique_ptr<CLandGrid> grid;
    return grid;
}
} // namespace

CLandGrid* GetLandGrid() {
    std::unique_ptr<CLandGrid>& grid = LandGridSlot();
    // Made on first use and again after a reset, so a pointer kept across ResetLandGrid dangles.
    if (!grid) grid = std::make_unique<CLandGrid>();
    return grid.get();
}

void ResetLandGrid() {
    // The destructor releases the chunks and unregisters the site ground.
    LandGridSlot().reset();
    TerrainRebuildRequested = true;
}
