/*
 * Turns the edges shared by neighbouring building footprints into track strips and draws them.
 * Build walks the footprints through AddEdge, which remembers edges in a set and hands an edge
 * seen again to AddSegment. Once the strip list is complete, a further pass counts the strips
 * meeting at the end corners and sets the opacities. Render only reads that list, so the strips
 * stay as they are until the next Build.
 */
#include "render/roads.h"

#include <map>
#include <set>
#include <tuple>

#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/site_ground.h"
#include "economy/town.h"
#include "platform/gfx/effect.h"
#include "render/immediate_draw.h"
#include "render/land_grid.h"
#include "render/render_flags.h"
#include "render/renderer.h"
#include "render/shadow_map.h"
#include "render/terrain_chunk.h"
#include "render/textures.h"

namespace ID = ImmediateDraw;

namespace {

Roads* g_roads = nullptr;

constexpr int kLastRoadType = 37; // scenery and scaffolds lay no track
constexpr float kLift = 0.1f;
// Fraction of the edge length added at each end: a 3-unit edge gains 0.6 at both ends.
constexpr float kOverhang = 0.2f;

bool CornerLess(const RoadCorner& l, const RoadCorner& r) {
    return std::tie(l.x, l.y) < std::tie(r.x, r.y);
}

struct EdgeLess {
    bool operator()(const RoadEdge& l, const RoadEdge& r) const { return RoadEdge::Less(l, r); }
};

} // namespace

// Swaps the corners only when q sorts before p, so both directions of an edge give the same set
// key.
RoadEdge RoadEdge::Make(RoadCorner p, RoadCorner q) {
    return CornerLess(q, p) ? RoadEdge{q, p} : RoadEdge{p, q};
}

bool RoadEdge::Less(const RoadEdge& l, const RoadEdge& r) {
    if (CornerLess(l.b, r.b)) return true;
    if (CornerLess(r.b, l.b)) return false;
    return CornerLess(l.a, r.a);
}

// Steps back half a cell from the cell's centre to reach its low corner. The land grid must exist,
// because the height is read from it unconditionally.
Vec3 RoadCornerPoint(RoadCorner c) {
    const float x = SiteGridCentre(c.x) - SiteCellSize * 0.5f;
    const float y = SiteGridCentre(c.y) - SiteCellSize * 0.5f;
    return Vec3(x, y, GetLandGrid()->HeightAt(Vec3(x, y, 0)));
}

Roads::Roads() { g_roads = this; }

// Clears the global only if it still points here, so destroying an older instance leaves a newer
// one registered.
Roads::~Roads() {
    if (g_roads == this) g_roads = nullptr;
}

Roads* GetRoads() { return g_roads; }

// Two size 1 buildings at cells (0,0) and (1,0) both offer the edge (1,0)-(1,1): the first insert
// succeeds and returns, the second fails and lays the strip. An edge on the outside of the town is
// offered once and stays bare.
template <class EdgeSet>
void Roads::AddEdge(RoadCorner p, RoadCorner q, EdgeSet& edges) {
    // The first footprint to reach an edge records it; the second lays the strip.
    if (edges.insert(RoadEdge::Make(p, q)).second) return;
    AddSegment(p, q);
}

void Roads::AddSegment(RoadCorner p, RoadCorner q) {
    // The hash uses the corners alone, so an edge keeps its orientation across rebuilds. Edge
    // (1,0)-(2,0) gives 137 + 674 = 811, 811 >> 3 = 101 and v = 1: the ends swap and the side
    // stays the default. The sum is unsigned so that it wraps; read as negative it makes v
    // negative, where odd values still swap.
    const int32_t h = int32_t(uint32_t(p.x) * 137u + uint32_t(p.y) * 749u + uint32_t(q.x) * 337u +
                              uint32_t(q.y) * 247u);
    const int32_t v = (h >> 3) % 4;
    if (v % 2 != 0) std::swap(p, q);
    Vec3 a = RoadCornerPoint(p) + Vec3(0, 0, kLift);
    Vec3 b = RoadCornerPoint(q) + Vec3(0, 0, kLift);
    // Taken before the ends are extended, so the side vector keeps the plain edge length and the
    // overhang does not widen the strip.
    const float dx = b.x - a.x, dy = b.y - a.y;
    a.x -= kOverhang * dx;
    a.y -= kOverhang * dy;
    b.x += kOverhang * dx;
    b.y += kOverhang * dy;
    Vec3 side(-dy, dx, 0);
    if (v >= 2) side = Vec3(dy, -dx, 0);
    m_segments.push_back({p, q, a, b, side, 0u, 0u});
}

void Roads::Build(const Town& town) {
    m_segments.clear();
    std::set<RoadEdge, EdgeLess> edges;
    for (const Building* building : town.Buildings) {
        if (!building || building->Type > kLastRoadType) continue;
        const int n = std::max(1, building->TypeRow().BuildingSize);
        const int x = building->CellX, y = building->CellY;
        for (int i = 0; i < n; ++i) {
            AddEdge({x + i, y}, {x + i + 1, y}, edges);
            AddEdge({x, y + i}, {x, y + i + 1}, edges);
            AddEdge({x + i, y + n}, {x + i + 1, y + n}, edges);
            AddEdge({x + n, y + i}, {x + n, y + i + 1}, edges);
        }
    }
    // Counting must finish before any colour is set, since a later strip may still meet an earlier
    // one. A lone end gets alpha 63, a joint of two 126, a crossing of four 252; the cap guards
    // higher counts.
    std::map<std::pair<int32_t, int32_t>, uint32_t> meeting;
    for (const RoadSegment& s : m_segments) {
        ++meeting[{s.a.x, s.a.y}];
        ++meeting[{s.b.x, s.b.y}];
    }
    for (RoadSegment& s : m_segments) {
        s.colourA = PackARGB(std::min(63u * meeting[{s.a.x, s.a.y}], 255u), 255, 255, 255);
        s.colourB = PackARGB(std::min(63u * meeting[{s.b.x, s.b.y}], 255u), 255, 255, 255);
    }
}

void Roads::Render() {
    Device* d = ID::GetDevice();
    Texturehandler* handler = Texturehandler::Get();
    if (!d) return;
    const int track = handler ? handler->gettextureid(TEX_TRACK) : -1;
    Effect* fx = ShadersEnabled ? GetEffect() : nullptr;
    auto corner = [](const Vec3& p, const Vec3& h, float sign) {
        return Vec3(p.x + sign * h.x, p.y + sign * h.y, p.z + sign * h.z);
    };
    if (!fx) {
        if (handler) handler->Bind(track, 0);
        ID::BlendFunc(IM_SRC_ALPHA, IM_INV_SRC_ALPHA);
        ID::Enable(IM_BLEND);
        // Half of the orientations mirror the side vector and so reverse the winding; culling
        // would drop those strips.
        ID::Disable(IM_CULL_FACE);
        ID::Enable(IM_ALPHA_TEST);
        // Strips overlap at the corners and should blend there, not hide one another through the
        // depth buffer.
        ID::DepthMask(false);
        ID::ColourARGB(0xFFFFFFFFu);
        ID::Begin(IM_QUADS);
        for (const RoadSegment& s : m_segments) {
            const Vec3 h = s.side * 0.5f;
            ID::TexCoord2(0, 0);
            ID::Vertex3v(corner(s.pointB, h, -1));
            ID::TexCoord2(0, 1);
            ID::Vertex3v(corner(s.pointA, h, -1));
            ID::TexCoord2(1, 1);
            ID::Vertex3v(corner(s.pointA, h, 1));
            ID::TexCoord2(1, 0);
            ID::Vertex3v(corner(s.pointB, h, 1));
        }
        ID::End();
        ID::DepthMask(true);
        return;
    }
    ID::CullFace(IM_CULL_CW);
    ID::Disable(IM_CULL_FACE);
    ID::Enable(IM_ALPHA_TEST);
    ID::DepthMask(false);
    ID::ColourARGB(0xFFFFFFFFu);
    ID::Disable(IM_LIGHTING);
    fx->SetTechnique("Roads");
    fx->SetTexture("g_txShadow", ShadowMapReady() ? GetShadowMap()->Target() : nullptr);
    if (handler) handler->BindEffect(track);
    fx->SetMatrix("g_mViewProj", *ID::ViewProjection());
    if (const CRenderer* r = GetRenderer()) d->SetVertexDeclaration(r->CtnDeclaration());
    fx->Begin();
    fx->BeginPass(0);
    ID::Enable(IM_BLEND);
    ID::DepthFunc(IM_DEPTH_LEQUAL);
    ID::BlendFunc(IM_SRC_ALPHA, IM_INV_SRC_ALPHA);
    std::vector<D3D_CTN_VERT>& staging = MeshStaging();
    const size_t count = m_segments.size() * 6;
    // The staging buffer is shared and only grows here, so it may be longer than this draw; n, not
    // its size, gives the triangle count.
    if (staging.size() < count) staging.resize(count);
    size_t n = 0;
    auto put = [&](const Vec3& p, float u, float v, uint32_t colour) {
        staging[n++] = {p.x, p.y, p.z, 0.0f, 0.0f, 1.0f, colour, u, v};
    };
    for (const RoadSegment& s : m_segments) {
        const Vec3 h = s.side * 0.5f;
        put(corner(s.pointB, h, -1), 0, 0, s.colourB);
        put(corner(s.pointA, h, -1), 0, 1, s.colourA);
        put(corner(s.pointA, h, 1), 1, 1, s.colourA);
        put(corner(s.pointB, h, -1), 0, 0, s.colourB);
        put(corner(s.pointA, h, 1), 1, 1, s.colourA);
        put(corner(s.pointB, h, 1), 1, 0, s.colourB);
    }
    if (n > 0) {
        fx->CommitChanges();
        ID::DrawPrimitiveUP(PrimitiveType::TriangleList, unsigned(n / 3), staging.data(),
                            sizeof(D3D_CTN_VERT));
    }
    fx->EndPass();
    fx->End();
    d->SetTexture(0, nullptr);
    ID::Disable(IM_BLEND);
    ID::ColourARGB(0xFFFFFFFFu);
    ID::DepthMask(true);
    ID::Enable(IM_CULL_FACE);
}
