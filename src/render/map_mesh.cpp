/*
 * Builds and draws the world map's ground, coastal walls and fog sheet. BuildBlend gathers terrain
 * at the grid corners and turns each land cell into six blend triangles; BuildTerrain splits and
 * roughens them once per ground layer, BuildRim adds the walls and BuildFog the fog. All three
 * stage their vertices in the shared MeshStaging vector and pass them to Upload, which fills the
 * chunks that DrawChunks and DrawFog draw. The ground must be built before the rim, because
 * BuildBlend writes the corner heights the walls start from. Render drives it all from the two
 * dirty flags and the fog timer.
 */
#include "render/map_mesh.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/colour.h"
#include "core/noise.h"
#include "platform/gfx/effect.h"
#include "render/immediate_draw.h"
#include "render/land_grid.h"
#include "render/render_flags.h"
#include "render/render_map.h"
#include "render/renderer.h"
#include "render/textures.h"
#include "world/game_clock.h"
#include "world/world_map.h"

// Starts set so that the first Render builds everything; a dirty ground also rebuilds the fog, so
// MapFogDirty matters only while this is false.
bool MapMeshDirty = true;
bool MapFogDirty = true;
float MapFogTimer = 0.25f;

// Indexed directly by terrain type in BuildBlend, where IsLand checks only the lower bound, so a
// new land type needs an entry here as well as in TerrainInfo.
const std::array<int, 12> TerrainLayerOf = {0, 0, 0, 1, 1, 2, 2, 0, 1, 2, 2, 1};

namespace {

// Null means each mesh falls back on its own list; see Chunks.
std::vector<TerrainChunk*>* g_chunkList = nullptr;

// Describes the layout of D3D_CTN_VERT to the fixed-function path, so the two have to change
// together.
constexpr uint32_t kMapFvf = Fvf::XYZ | Fvf::Normal | Fvf::Diffuse | Fvf::Tex1;
constexpr const char* kFogTexture = "Land/Fog.BMP";
// Land-grid layer slots of the three ground layers and the rim: sand, path-grass, rock, rock.
constexpr int kChunkLayer[4] = {10, 3, 0, 0};
// Indexed by chunk number, unlike kChunkLayer, whose values are slots in the land grid's texture
// table.
constexpr const char* kChunkNormalMap[4] = {"Tex/Desert_H.BMP", "Tex/Rumple2_H.BMP",
                                            "Tex/Mountain_H.BMP", "Tex/Rumple2_H.BMP"};

// Whether the last ground build baked the fixed-function lighting into the colours.
bool g_baked = false;

bool IsLand(int terrain) { return terrain >= TERRAIN_DESERT; }

float TerrainHeight(int terrain) {
    return terrain >= 0 && terrain < TERRAIN_COUNT ? TerrainInfo[size_t(terrain)].height : 0.0f;
}

// The six corner indices of cell (x, y) in the vertex grid, around the hexagon.
std::array<int, 6> CellCorners(const CWorldMap& map, int x, int y) {
    // With a width of 10, R is 22 and cell (3, 1) gets b = 29, so its corners are 29, 30, 31, 53,
    // 52, 51. Its right neighbour (4, 1) starts at 31 and has 53 as its last corner: the common
    // edge uses the same two vertices, which is what lets colours and heights blend across cells.
    const int R = 2 * map.Width() + 2;
    const int b = y * R + 2 * x + (y & 1);
    return {b, b + 1, b + 2, b + R + 2, b + R + 1, b + R};
}

float MapNoise(float x, float y) { return FractalNoiseSmooth(8.0f * x, 8.0f * y); }

// Halves both colours before adding, masking off the bit each channel would push into the one
// below, so all four channels are averaged at once without overflow. The lowest bit is lost: 255
// mixed with 255 gives 254.
uint32_t HalfMix(uint32_t a, uint32_t b) {
    return ((a >> 1) & 0x7F7F7F7Fu) + ((b >> 1) & 0x7F7F7F7Fu);
}

// The normal stays zero here; BuildTerrain fills it in once the heights are final. Only position
// and texture coordinates follow t, while the colour is an even mix wherever the point lies.
D3D_CTN_VERT Between(const D3D_CTN_VERT& u, const D3D_CTN_VERT& v, float t) {
    D3D_CTN_VERT out{};
    out.x = u.x + (v.x - u.x) * t;
    out.y = u.y + (v.y - u.y) * t;
    out.u = u.u + (v.u - u.u) * t;
    out.v = u.v + (v.v - u.v) * t;
    // The new vertex leans toward the higher end.
    out.z = (u.z + v.z + 2.0f * std::max(u.z, v.z)) / 4.0f;
    out.colour = HalfMix(u.colour, v.colour);
    return out;
}

// One triangle (centre P, corners Q and R) becomes four: the inner one keeps four fifths of the
// spokes, the detail goes into the border strip.
void SplitTriangle(D3D_CTN_VERT* t) {
    // The corners are copied out first because the result overwrites them; the caller must leave
    // room for twelve vertices at t.
    const D3D_CTN_VERT P = t[0], Q = t[1], R = t[2];
    // Neighbouring triangles cut a shared edge at the same place: spokes at 0.8 from the centre,
    // outer edges at the middle, which is the same from either side. Unequal cuts would open
    // cracks in the relief.
    const D3D_CTN_VERT s = Between(P, Q, 0.8f), m = Between(Q, R, 0.5f), f = Between(P, R, 0.8f);
    // Each of the four keeps the winding of P, Q, R; DrawChunks culls by winding, so a reversed
    // one would leave a hole.
    const D3D_CTN_VERT out[12] = {P, s, f, Q, m, s, R, f, m, s, m, f};
    std::copy(out, out + 12, t);
}

// Unit length, so large and small faces count equally when the normals are summed. A triangle
// without area gives a zero vector instead of dividing by zero.
Vec3 FaceNormal(const D3D_CTN_VERT& a, const D3D_CTN_VERT& b, const D3D_CTN_VERT& c) {
    const Vec3 ab(b.x - a.x, b.y - a.y, b.z - a.z), ac(c.x - a.x, c.y - a.y, c.z - a.z);
    const Vec3 n = Vec3Cross(ab, ac);
    const float len = Vec3Length(n);
    return len > 0.0f ? n * (1.0f / len) : Vec3(0, 0, 0);
}

// Vertices are matched by plan position cut to hundredths, so the copies of one corner in
// different triangles find each other: x = 1.234 becomes 123. Height is left out of the key.
std::pair<int, int> PositionKey(const D3D_CTN_VERT& v) {
    return {int(v.x * 100.0f), int(v.y * 100.0f)};
}

// A null result selects the fixed-function path, both for drawing and for baking the light into
// the ground.
Effect* MapEffect() { return ShadersEnabled ? GetEffect() : nullptr; }

Texture* TextureOf(int slot) {
    Texturehandler* handler = Texturehandler::Get();
    return handler && slot >= 0 ? handler->Texture(slot) : nullptr;
}

Texture* TextureFile(const char* name) {
    Texturehandler* handler = Texturehandler::Get();
    return handler ? handler->Texture(handler->LoadFile(name)) : nullptr;
}

} // namespace

// Depends on nothing but its arguments, so every copy of a vertex, in any ground layer or in the
// rim, ends at the same height. For z = 1 and noise of 0.5 in both places, the first step gives
// 1.0 and the ripple adds (0.25 - 0.5) * 0.4, leaving 0.9.
float RoughenHeight(float x, float y, float z) {
    z = (MapNoise(x, y) + 0.5f) * z;
    // The ripple is scaled by the height above 0.6, so it starts from nothing and leaves no step
    // at the threshold.
    if (z > 0.6f) {
        const float n = MapNoise(3.7f * x, 3.7f * y);
        z += (n * n - 0.5f) * (z - 0.6f);
    }
    return z;
}

// The list is borrowed: ReleaseChunks never touches it. Switching to a list without chunks makes
// the next Render create them and rebuild.
void SetMapChunkList(std::vector<TerrainChunk*>* list) { g_chunkList = list; }

void BlendVertex::SetLayerWeight(int i, float x) {
    w[i] = std::clamp(x, 0.0f, 1.0f);
    const int j = (i + 1) % 3, k = (i + 2) % 3;
    const float others = w[j] + w[k];
    // Also keeps the division below from running with nothing to share out.
    if (w[i] >= 1.0f || others <= 1e-9f) {
        w[j] = w[k] = 0.0f;
        return;
    }
    // The other two keep their ratio: from (0.5, 0.5, 0), setting layer 2 to 0.5 gives s = 0.5 and
    // weights (0.25, 0.25, 0.5).
    const float s = (1.0f - w[i]) / others;
    w[j] *= s;
    w[k] *= s;
}

void BlendVertex::Accumulate(int layer, float red, float green, float blue, float height,
                             float weight) {
    // Colour and height are added as they are and only weightSum grows by the weight, so a heavy
    // contribution drags the averages down. A land cell of red 0.8 beside an off-map cell (0.7,
    // weight 4) gives 1.5 / 5 = 0.3.
    r += red;
    g += green;
    b += blue;
    weightSum += weight;
    heightSum += height;
    SetLayerWeight(layer, std::clamp(w[layer] + weight, 0.0f, 1.0f));
}

// A layer's alpha is its weight over the sum of the weights up to and including it. Weights 0.5,
// 0.25, 0.25 give alphas 1, 1/3 and 1/4; drawn in order, the first layer is left with 2/3 * 3/4 =
// 0.5, its proper share. This holds only if the layers are drawn in ascending order.
void BlendTriangle::Build(const BlendVertex& c, const BlendVertex& a, const BlendVertex& b) {
    float sc = 0.0f, sa = 0.0f, sb = 0.0f;
    mask = 0;
    for (int i = 0; i < 3; ++i) {
        // A layer with next to no weight at all three corners is left out of the mask and costs no
        // triangles.
        if (c.w[i] < 0.001f && a.w[i] < 0.001f && b.w[i] < 0.001f) continue;
        sc += c.w[i];
        alpha[i][0] = sc > 1e-9f ? c.w[i] / sc : 0.0f;
        // The lowest layer present is opaque at every corner, even where its own weight is zero;
        // otherwise whatever was drawn before the ground would show through.
        if (mask == 0) {
            alpha[i][0] = alpha[i][1] = alpha[i][2] = 1.0f;
        } else {
            alpha[i][1] = sa + a.w[i] > 1e-9f ? a.w[i] / (sa + a.w[i]) : 0.0f;
            alpha[i][2] = sb + b.w[i] > 1e-9f ? b.w[i] / (sb + b.w[i]) : 0.0f;
        }
        mask |= 1 << i;
        sa += a.w[i];
        sb += b.w[i];
    }
}

CMapMesh::~CMapMesh() { ReleaseChunks(); }

std::vector<TerrainChunk*>& CMapMesh::Chunks() { return g_chunkList ? *g_chunkList : m_ownChunks; }

void CMapMesh::ReleaseChunks() {
    for (TerrainChunk* chunk : m_ownChunks) delete chunk;
    m_ownChunks.clear();
}

bool CMapMesh::EnsureChunks() {
    std::vector<TerrainChunk*>& chunks = Chunks();
    // A list that is too short is discarded whole, including any chunks already in it, so pointers
    // taken from it earlier are no longer valid.
    if (chunks.size() >= size_t(kChunkCount)) return false;
    for (TerrainChunk* chunk : chunks) delete chunk;
    chunks.assign(size_t(kChunkCount), nullptr);
    // Buffers start small; each build grows them to what the map needs.
    for (TerrainChunk*& chunk : chunks) chunk = new TerrainChunk(3);
    return true;
}

void CMapMesh::Upload(int index, const std::vector<D3D_CTN_VERT>& vertices, int count, int layer) {
    // Recorded before any check on the chunk, so the counts are right even when there is nothing
    // to upload into.
    builtCounts[size_t(index)] = count;
    std::vector<TerrainChunk*>& chunks = Chunks();
    if (index >= int(chunks.size()) || !chunks[size_t(index)]) return;
    TerrainChunk& chunk = *chunks[size_t(index)];
    chunk.layer = layer;
    // The buffer's vertexCount is its capacity, the chunk's own vertexCount what gets drawn. The
    // buffer is replaced only when too small, so a rebuild of the same size or less reuses it.
    if (chunk.buffer.vertexCount < count) {
        chunk.buffer.Release();
        chunk.buffer.vertexCount = count;
        chunk.buffer.vertexStride = int(sizeof(D3D_CTN_VERT));
        chunk.buffer.Create();
    }
    if (count == 0) {
        chunk.vertexCount = 0;
        return;
    }
    // After a failed upload the chunk is marked empty and the draw methods skip it. The staging
    // vector may be longer than this build needs, so count, not its size, gives the valid part.
    if (!chunk.Upload(vertices.data(), count)) chunk.vertexCount = 0;
}

// Works in two passes: every cell first adds itself to its six corners, then the triangles are
// made from the finished sums. Merging the passes would use corners that still lack some of their
// cells.
void CMapMesh::BuildBlend(CWorldMap& map) {
    const int W = map.Width(), H = map.Height();
    const size_t vertexCount = size_t(H + 1) * size_t(2 * W + 2);
    if (map.vertexGrid.size() != vertexCount) map.RebuildVertexGrid();
    m_blend.assign(vertexCount, BlendVertex{});

    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int terrain = map.Cell(map.CellIndex(x, y)).terrain;
            for (int v : CellCorners(map, x, y)) {
                if (v < 0 || size_t(v) >= vertexCount) continue;
                BlendVertex& b = m_blend[size_t(v)];
                if (IsLand(terrain)) {
                    const ColourF c = UnpackColourRGB(TerrainInfo[terrain].colourA);
                    b.Accumulate(TerrainLayerOf[terrain], c.r, c.g, c.b, TerrainHeight(terrain),
                                 1.0f);
                } else {
                    // Off the map: heavy, grey and low, so coasts sink and darken.
                    b.Accumulate(0, 0.7f, 0.7f, 0.7f, 0.0f, 4.0f);
                }
            }
        }

    m_triangles.clear();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const MapCell& cell = map.Cell(map.CellIndex(x, y));
            if (!IsLand(cell.terrain)) continue;
            const std::array<int, 6> corners = CellCorners(map, x, y);
            for (int v : corners) {
                const BlendVertex& b = m_blend[size_t(v)];
                // Corners are kept at half the average height. A shared corner is written once for
                // each land cell around it, with the same result, since the sums no longer change.
                map.vertexGrid[size_t(v)].z =
                    b.weightSum > 0.0f ? b.heightSum / b.weightSum * 0.5f : 0.0f;
            }
            const MapVertex& top = map.vertexGrid[size_t(corners[1])];
            const MapVertex& bottom = map.vertexGrid[size_t(corners[4])];
            // Two half heights add up to a full one: corners at 0.25 put the centre at 0.5. Above
            // that the centre gets an extra lift, so 0.3 and 0.3 give 0.6 and then 0.85, a peak;
            // below zero it is halved, which keeps hollows shallow.
            Vec3 centre((top.x + bottom.x) * 0.5f, (top.y + bottom.y) * 0.5f, top.z + bottom.z);
            if (centre.z > 0.5f) centre.z += 0.25f;
            if (centre.z < 0.0f) centre.z *= 0.5f;

            const TerrainInfoRow& row = TerrainInfo[cell.terrain];
            // Only the centre shows whether a cell is surveyed; the corners use colourA for all
            // land. The choice is fixed in the mesh, so a newly surveyed cell changes colour at
            // the next ground build.
            const ColourF own =
                UnpackColourRGB((cell.flags & CELL_SURVEYED) ? row.colourA : row.colourB);
            BlendVertex centreBlend;
            centreBlend.Accumulate(TerrainLayerOf[cell.terrain], own.r, own.g, own.b, row.height,
                                   1.0f);
            for (int k = 0; k < 6; ++k) {
                const int a = corners[size_t(k)], b = corners[size_t((k + 1) % 6)];
                const BlendVertex& ba = m_blend[size_t(a)];
                const BlendVertex& bb = m_blend[size_t(b)];
                BlendTriangle t;
                t.Build(centreBlend, ba, bb);
                t.position[0] = centre;
                const MapVertex& va = map.vertexGrid[size_t(a)];
                const MapVertex& vb = map.vertexGrid[size_t(b)];
                t.position[1] = Vec3(va.x, va.y, va.z);
                t.position[2] = Vec3(vb.x, vb.y, vb.z);
                // Same order as the positions and as the alphas from Build: centre, first corner,
                // second corner.
                const BlendVertex* records[3] = {&centreBlend, &ba, &bb};
                for (int j = 0; j < 3; ++j) {
                    t.colour[j][0] = records[j]->Red();
                    t.colour[j][1] = records[j]->Green();
                    t.colour[j][2] = records[j]->Blue();
                }
                m_triangles.push_back(t);
            }
        }
}

// Runs BuildBlend, then makes one vertex list per ground layer from the triangles whose mask
// includes it. Each list is split, roughened, given smoothed normals and uploaded, in that order,
// since each step reads what the one before wrote.
void CMapMesh::BuildTerrain(CWorldMap& map) {
    BuildBlend(map);
    // No random numbers: the same map always gives the same mesh, and drawing never touches the
    // game's generator (a reseed here would change what the game draws next).
    const bool bake = MapEffect() == nullptr;
    g_baked = bake;
    // Twelve vertices per triangle after the split: sized to the map, never a fixed count.
    const size_t need = 12 * m_triangles.size();
    std::vector<D3D_CTN_VERT>& staging = MeshStaging();
    if (staging.size() < need) staging.resize(need);

    for (int layer = 0; layer < 3; ++layer) {
        m_normalSums.clear();
        int n = 0;
        for (const BlendTriangle& t : m_triangles) {
            // A triangle touching several layers is emitted once for each, at the same place but
            // with that layer's alphas.
            if (!(t.mask & (1 << layer))) continue;
            D3D_CTN_VERT* v = &staging[size_t(n)];
            for (int j = 0; j < 3; ++j) {
                const Vec3& p = t.position[j];
                v[j] = D3D_CTN_VERT{
                    p.x,
                    p.y,
                    p.z,
                    0.0f,
                    0.0f,
                    1.0f,
                    PackColour(t.colour[j][0], t.colour[j][1], t.colour[j][2], t.alpha[layer][j]),
                    p.x * 0.1f,
                    p.y * 0.1f};
            }
            // Splitting comes before the roughening so that the added vertices get noise of their
            // own.
            SplitTriangle(v);
            n += 12;
        }
        for (int i = 0; i < n; ++i) {
            D3D_CTN_VERT& v = staging[size_t(i)];
            v.z = RoughenHeight(v.x, v.y, v.z);
        }
        for (int i = 0; i < n; i += 3) {
            D3D_CTN_VERT* t = &staging[size_t(i)];
            const Vec3 normal = FaceNormal(t[0], t[1], t[2]);
            for (int j = 0; j < 3; ++j) {
                t[j].nx = normal.x;
                t[j].ny = normal.y;
                t[j].nz = normal.z;
                // Collects the face normals of all triangles meeting at this position within the
                // current layer; the sums are cleared for each layer.
                m_normalSums[PositionKey(t[j])] += normal;
            }
        }
        for (auto& [key, sum] : m_normalSums) {
            const float len = Vec3Length(sum);
            if (len > 0.0f) sum *= 1.0f / len;
        }
        for (int i = 0; i < n; ++i) {
            D3D_CTN_VERT& v = staging[size_t(i)];
            // The key is always found, because x and y have not changed since the sums were made.
            const Vec3& s = m_normalSums[PositionKey(v)];
            v.nx = s.x;
            v.ny = s.y;
            v.nz = s.z;
            // Without shaders the light is baked in, from the smoothed normal: face normals
            // would shade every facet of the subdivided cells apart.
            if (bake) {
                // Upright ground (0, 0, 1) gives 1.2 * 256, held to 255; a normal of (-0.6, 0,
                // 0.8) gives 0.4 * 256, so 102. The grey replaces the terrain colour, while the
                // alpha stays because it carries the layer blend.
                const int g = std::clamp(int((s.z + s.x + 0.2f) * 256.0f), 0, 255);
                v.colour =
                    (v.colour & 0xFF000000u) | PackARGB(0, uint32_t(g), uint32_t(g), uint32_t(g));
            }
        }
        Upload(layer, staging, n, kChunkLayer[layer]);
    }
}

// The first pass counts the walls so the staging vector can be sized, the second writes them. Both
// must skip the same edges, or the count would not match what is written.
void CMapMesh::BuildRim(CWorldMap& map) {
    int walls = 0;
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<D3D_CTN_VERT>& staging = MeshStaging();
        if (pass == 1 && staging.size() < size_t(walls) * 6) staging.resize(size_t(walls) * 6);
        int n = 0;
        for (int y = 0; y < map.Height(); ++y)
            for (int x = 0; x < map.Width(); ++x) {
                const int cell = map.CellIndex(x, y);
                if (!IsLand(map.Cell(cell).terrain)) continue;
                for (int k = 0; k < 6; ++k) {
                    const int other = map.Neighbour(x, y, k);
                    // A wall stands wherever land meets a cell that is not land or the end of the
                    // grid.
                    if (other >= 0 && IsLand(map.Cell(other).terrain)) continue;
                    int e0 = 0, e1 = 0;
                    if (!map.EdgeVerticesInDirection(cell, k, e0, e1)) continue;
                    if (pass == 0) {
                        ++walls;
                        continue;
                    }
                    const MapVertex& a = map.vertexGrid[size_t(e0)];
                    const MapVertex& b = map.vertexGrid[size_t(e1)];
                    Vec3 normal(-(b.y - a.y), b.x - a.x, 0.0f);
                    const float len = Vec3Length(normal);
                    if (len > 0.0f) normal *= 1.0f / len;
                    auto vertex = [&](const MapVertex& p, float z, uint32_t colour, float u,
                                      float v) {
                        return D3D_CTN_VERT{p.x,      p.y,    z, normal.x, normal.y,
                                            normal.z, colour, u, v};
                    };
                    // The top uses the same roughening as the ground, so the wall meets the coast
                    // without a gap; the foot sits at a fixed -1 and fades to black.
                    const D3D_CTN_VERT top0 =
                        vertex(a, RoughenHeight(a.x, a.y, a.z), 0xFFBBBBBBu, 0.0f, 0.0f);
                    const D3D_CTN_VERT top1 =
                        vertex(b, RoughenHeight(b.x, b.y, b.z), 0xFFBBBBBBu, 1.0f, 0.0f);
                    const D3D_CTN_VERT bottom0 = vertex(a, -1.0f, 0xFF000000u, 0.0f, 1.0f);
                    const D3D_CTN_VERT bottom1 = vertex(b, -1.0f, 0xFF000000u, 1.0f, 1.0f);
                    for (const D3D_CTN_VERT& v : {top0, top1, bottom0, top1, bottom1, bottom0})
                        staging[size_t(n++)] = v;
                }
            }
        if (pass == 1) Upload(kRimChunk, staging, n, kChunkLayer[3]);
    }
}

void CMapMesh::BuildFog(CWorldMap& worldMap) {
    // The map passed in must really be a CRenderMap. UpdateFogAlpha writes to that map's own Mesh,
    // while the loop below reads this object's fogAlpha, so the two must be the same mesh.
    auto& map = static_cast<CRenderMap&>(worldMap);
    map.UpdateFogAlpha();
    const WorldPos scale = HexCentre(16, 16);
    std::vector<D3D_CTN_VERT>& staging = MeshStaging();
    // Six triangles of three vertices per cell is the most there can be; cells that are clear use
    // less.
    const size_t need = size_t(map.CellCount()) * 18;
    if (staging.size() < need) staging.resize(need);
    int n = 0;
    for (int y = 0; y < map.Height(); ++y)
        for (int x = 0; x < map.Width(); ++x) {
            const int terrain = map.Cell(map.CellIndex(x, y)).terrain;
            if (terrain == TERRAIN_OFF_MAP) continue;
            const std::array<int, 6> corners = CellCorners(map, x, y);
            float centreAlpha = 0.0f;
            for (int v : corners) centreAlpha += fogAlpha[size_t(v)];
            centreAlpha /= 6.0f;
            const float h = TerrainHeight(terrain);
            // A height of 1 takes 0.75 * 0.6 = 0.45 off the centre, so a fully fogged peak is left
            // at 0.55.
            if (h > 0.25f) centreAlpha -= (h - 0.25f) * 0.6f; // mountain tops poke through
            const MapVertex& top = map.vertexGrid[size_t(corners[1])];
            const MapVertex& bottom = map.vertexGrid[size_t(corners[4])];
            const float cx = (top.x + bottom.x) * 0.5f, cy = (top.y + bottom.y) * 0.5f;
            auto vertex = [&](float px, float py, float alpha) {
                return D3D_CTN_VERT{px,
                                    py,
                                    0.5f,
                                    0.0f,
                                    0.0f,
                                    1.0f,
                                    PackColour(1.0f, 1.0f, 1.0f, alpha),
                                    px / scale.x,
                                    py / scale.y};
            };
            for (int k = 0; k < 6; ++k) {
                const int a = corners[size_t(k)], b = corners[size_t((k + 1) % 6)];
                // A triangle clear at all three corners shows nothing: the explored land costs
                // no fog to draw.
                if (centreAlpha <= 0.0f && fogAlpha[size_t(a)] <= 0.0f &&
                    fogAlpha[size_t(b)] <= 0.0f)
                    continue;
                const MapVertex& va = map.vertexGrid[size_t(a)];
                const MapVertex& vb = map.vertexGrid[size_t(b)];
                staging[size_t(n++)] = vertex(cx, cy, centreAlpha);
                staging[size_t(n++)] = vertex(va.x, va.y, fogAlpha[size_t(a)]);
                staging[size_t(n++)] = vertex(vb.x, vb.y, fogAlpha[size_t(b)]);
            }
        }
    Upload(kFogChunk, staging, n, 0);
}

void CMapMesh::Render(CRenderMap& map, bool terrain) {
    // New chunks are empty, so they need a full build whatever the flags say.
    if (EnsureChunks()) MapMeshDirty = true;
    // Runs in the terrain step and again in the fog step, so with both in a frame the timer loses
    // two frame times and 0.2 lasts about a tenth of a second.
    MapFogTimer -= GetFrameSeconds();
    if (MapFogTimer < 0.0f) {
        MapFogDirty = true;
        MapFogTimer = 0.2f;
    }
    // Switching the shaders changes whether the lighting is baked into the ground.
    if (g_baked != (MapEffect() == nullptr)) MapMeshDirty = true;
    if (MapMeshDirty) {
        // This order matters: the rim reads the heights BuildBlend has just written, and the fog
        // reads the vertex grid it may have rebuilt.
        BuildTerrain(map);
        BuildRim(map);
        BuildFog(map);
        MapMeshDirty = MapFogDirty = false;
    } else if (MapFogDirty) {
        BuildFog(map);
        MapMeshDirty = MapFogDirty = false;
    }
    if (terrain) {
        DrawChunks(true);
        DrawChunks(false);
    } else {
        DrawFog();
    }
}

void CMapMesh::DrawChunks(bool rim) {
    Device* d = ImmediateDraw::GetDevice();
    // The ground is not drawn into the shadow pass.
    if (!d || ShadowPassActive) return;
    ImmediateDraw::CullFace(IM_CULL_CW);
    ImmediateDraw::Enable(IM_CULL_FACE);
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
    ImmediateDraw::UploadTransforms();
    ImmediateDraw::Disable(IM_LIGHTING);
    Effect* fx = MapEffect();
    const CRenderer* renderer = GetRenderer();
    VertexDeclaration* decl = renderer ? renderer->CtnDeclaration() : nullptr;
    if (fx) {
        fx->SetTechnique(rim ? "BRim" : "BMap");
        fx->SetTexture("g_txSceneNM", TextureFile("Tex/Rumple2_H.BMP"));
        fx->SetTexture("g_txShadow", nullptr);
        fx->SetMatrix("g_mViewProj", *ImmediateDraw::ViewProjection());
        fx->Begin();
        fx->BeginPass(0);
    } else {
        d->SetFixedFunction();
        d->SetFVF(kMapFvf);
        SetTextureTimesVertexColour(*d);
    }
    d->SetSamplerState(0, SamplerState::AddressU, uint32_t(TexAddress::Wrap));
    d->SetSamplerState(0, SamplerState::AddressV, uint32_t(TexAddress::Wrap));

    const CLandGrid* grid = GetLandGrid();
    std::vector<TerrainChunk*>& chunks = Chunks();
    bool first = true;
    // Either the rim alone or the ground layers 0 to 2 in ascending order, which the alphas from
    // BlendTriangle::Build rely on.
    for (int i = rim ? kRimChunk : 0; i < (rim ? kFogChunk : kRimChunk); ++i) {
        if (i >= int(chunks.size()) || !chunks[size_t(i)]) continue;
        TerrainChunk& chunk = *chunks[size_t(i)];
        if (chunk.layer < 0 || chunk.vertexCount <= 0 || !chunk.buffer.vertexBuffer) continue;
        if (first) {
            ImmediateDraw::Enable(IM_BLEND);
            ImmediateDraw::BlendFunc(IM_SRC_ALPHA, IM_INV_SRC_ALPHA);
            // The layers lie at exactly the same depth, so equal depth has to pass or the first
            // layer would hide the others.
            ImmediateDraw::DepthFunc(IM_DEPTH_LEQUAL);
            first = false;
        }
        Texture* layerTexture = TextureOf(grid->layerTextures[size_t(chunk.layer)]);
        if (fx) {
            fx->SetTexture("g_txScene", layerTexture);
            fx->SetTexture("g_txSceneNM", TextureFile(kChunkNormalMap[i]));
            // Textures set between BeginPass and EndPass reach the device only after this call.
            fx->CommitChanges();
        } else {
            d->SetTexture(0, layerTexture);
        }
        chunk.Draw(*d, fx ? decl : nullptr, kMapFvf);
    }
    if (fx) {
        fx->EndPass();
        fx->End();
    }
    d->SetTexture(0, nullptr);
    d->SetStreamSource(0, nullptr, 0, 0);
    ImmediateDraw::Disable(IM_BLEND);
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
    ImmediateDraw::Disable(IM_CULL_FACE);
}

// With the effect the sheet is drawn twice, first dark and half transparent, then light grey above
// it. Without the effect only the upper one is drawn, in the white of its vertices.
void CMapMesh::DrawFog() {
    Device* d = ImmediateDraw::GetDevice();
    std::vector<TerrainChunk*>& chunks = Chunks();
    if (!d || chunks.size() <= size_t(kFogChunk) || !chunks[kFogChunk]) return;
    TerrainChunk& fog = *chunks[kFogChunk];
    Effect* fx = MapEffect();
    const CRenderer* renderer = GetRenderer();
    VertexDeclaration* decl = renderer ? renderer->CtnDeclaration() : nullptr;
    Texture* fogTexture = TextureFile(kFogTexture);

    // The fog drifts: two slow circles give the four offsets the effect reads.
    const float T = float(GetAnimTime()) * 0.125f;
    // B runs slower than A and starts a quarter turn ahead, so the motion does not visibly repeat.
    // At T = 0 the offsets are about 0.083, 0.083, -0.083 and -0.083; the terms in T then grow
    // without limit, which wrapped texture addressing allows.
    const float A = T / 2.5f, B = T / 3.0f + kPi / 2.0f;
    const float sA = std::sin(A), cA = std::cos(A), sB = std::sin(B), cB = std::cos(B);
    const Vec4 spin((A + (sA + sB) / 4.0f) / 3.0f, (-T / 3.0f + (cA + cB) / 4.0f) / 3.0f,
                    (T / 3.0f - (sA + sB) / 4.0f) / 3.0f, (A - (cA + cB) / 4.0f) / 3.0f);

    for (int i = fx ? 0 : 1; i < 2; ++i) {
        ImmediateDraw::MatrixMode(IM_WORLD);
        ImmediateDraw::PushMatrix();
        ImmediateDraw::Translate(0.1f * float(i), 0.1f * float(i), 0.6f * float(i));
        ImmediateDraw::Scale(1.0f, 1.0f, 1.0f - 0.8f * float(i));
        // The upper sheet is drawn without a depth test, so no relief cuts through it.
        if (i == 1) ImmediateDraw::Disable(IM_DEPTH_TEST);
        ImmediateDraw::UploadTransforms();
        ImmediateDraw::Disable(IM_LIGHTING);
        if (fx) {
            fx->SetTechnique("MapFog");
            fx->SetTexture("g_txScene", fogTexture);
            fx->SetMatrix("g_mViewProj", *ImmediateDraw::ViewProjection());
            fx->SetVector("gFogSpin", spin);
            fx->Begin();
            fx->BeginPass(0);
        } else {
            d->SetFixedFunction();
            d->SetFVF(kMapFvf);
            SetTextureTimesVertexColour(*d);
            d->SetTexture(0, fogTexture);
        }
        d->SetSamplerState(0, SamplerState::AddressU, uint32_t(TexAddress::Wrap));
        d->SetSamplerState(0, SamplerState::AddressV, uint32_t(TexAddress::Wrap));
        ImmediateDraw::Enable(IM_BLEND);
        ImmediateDraw::BlendFunc(IM_SRC_ALPHA, IM_INV_SRC_ALPHA);
        if (fx) {
            fx->SetVector("gMapFogCol",
                          i == 0 ? Vec4(0.0f, 0.0f, 0.0f, 0.5f) : Vec4(0.7f, 0.7f, 0.7f, 1.0f));
            fx->CommitChanges();
        }
        if (fog.vertexCount > 0 && fog.buffer.vertexBuffer)
            fog.Draw(*d, fx ? decl : nullptr, kMapFvf);
        ImmediateDraw::MatrixMode(IM_WORLD);
        ImmediateDraw::PopMatrix();
        if (fx) {
            fx->EndPass();
            fx->End();
        }
        d->SetTexture(0, nullptr);
        d->SetStreamSource(0, nullptr, 0, 0);
        if (fx) fx->SetMatrix("g_mViewProj", *ImmediateDraw::ViewProjection());
    }
    // The world matrix was restored by PopMatrix; this sends it on, so that later drawing does not
    // inherit the fog's offset.
    ImmediateDraw::UploadTransforms();
}

// --- fog levels

float CRenderMap::CellVisibility(int index) {
    MapCell& cell = Cell(index);
    if (cell.terrain == TERRAIN_OFF_MAP) return 1.0f;
    float target = (cell.flags & CELL_SURVEYED)   ? 1.0f
                   : (cell.flags & CELL_EXPLORED) ? 0.75f
                                                  : 0.0f;
    const float h = TerrainHeight(cell.terrain);
    // High ground shows early: a height of 1 gives even an unexplored cell 0.25, and an explored
    // one the full 1.
    if (h > 0.0f) target = std::min(1.0f, target + 0.25f * h);
    // The level is a float kept bit for bit in an integer field of the cell. The negated test
    // below also catches NaN, which any direct comparison would let through.
    float level = std::bit_cast<float>(cell.reserved);
    if (!(level >= 0.0f)) level = 0.0f; // a word that never held a level reads as hidden
    // A level never drops, even when its target does.
    if (level >= target) return level;
    if (FogSnap)
        level = target;
    else
        level = std::min(target, level + float(cell.shade) * 0.4f / 255.0f);
    cell.reserved = std::bit_cast<int32_t>(level);
    return level;
}

void CRenderMap::UpdateFogAlpha() {
    std::vector<float>& alpha = Mesh.fogAlpha;
    const int W = Width(), H = Height();
    const int R = 2 * W + 2;
    alpha.assign(size_t(H + 1) * size_t(R), 1.0f);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float c = CellVisibility(CellIndex(x, y));
            if (c <= 0.0f) continue;
            // A corner takes the clearest of the cells around it: beside a cell at 0.75 its alpha
            // is at most 0.25, so fog recedes from the edges of cells not yet explored.
            for (int v : CellCorners(*this, x, y))
                alpha[size_t(v)] = std::min(alpha[size_t(v)], 1.0f - c);
        }
    // Cleared only after the whole grid has been visited, so every cell jumps to its target in the
    // same update.
    FogSnap = false;
    // The fog thins out to nothing at the edge of the grid.
    for (int line = 0; line <= H; ++line)
        for (int k = 0; k < R; ++k)
            if (line == 0 || line == H || k < 2 || k >= R - 2) alpha[size_t(line * R + k)] = 0.0f;
}
