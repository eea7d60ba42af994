// Terrain synthesis: the contributors that shape the land of each terrain type, and their chains.
//
// Every contributor reads three noise octaves at the sample point (shifted by an offset that follows
// from the world-map cell index, so cells of one type differ): nc coarse, nm medium, nf fine, each
// 0..1. Heights are in world units; the water plane lies at 4.5, so 4.75 is dry ground just above
// it. Layer weights name the ground layers: 0 rock, 1 grass, 2 path, 3 path-grass, 4 rock-grass,
// 10 sand, 11 gravel.

#include <algorithm>
#include <cmath>

#include "core/noise.h"
#include "render/land_grid.h"
#include "world/world_map.h"

namespace {

constexpr float kDry = 4.75f; // ground level just above the water
constexpr double kCoarse = 0.0077579523, kMedium = 0.015455951, kFine = 0.061349696;

// Steep ground (normal z below 0.6) is rock whatever the contributor asks for.
void AddLayerWeight(const SampleContext& ctx, float* w, int layer) {
    if (ctx.normal.z < 0.6f)
        w[0] += 2.0f;
    else
        w[layer] += 1.0f;
}

void Set(float* h, float value) {
    if (h) *h = value;
}

void TerrainDunes(const SampleContext& c, float* h, float* w) {
    Set(h, 10.0f * c.nm + 10.0f * c.nf + kDry);
    if (w) AddLayerWeight(c, w, c.nf > 0.75f ? 4 : 11);
}

void TerrainGrassland(const SampleContext& c, float* h, float* w) {
    Set(h, 20.0f * c.nm * c.nf + kDry);
    if (w) w[c.nf > 0.5f ? 3 : 1] += 1.0f;
}

void TerrainMountain(const SampleContext& c, float* h, float* w) {
    Set(h, 20.0f * c.nm * c.nm * c.nf + 20.0f * c.nc + 9.75f);
    if (w) AddLayerWeight(c, w, c.nf > 0.75f ? 4 : 0);
}

void TerrainRidges(const SampleContext& c, float* h, float*) {
    if (h) *h += 60.0f * c.nc * (c.nm > 0.5f ? 1.0f - c.nm : c.nm);
}

void TerrainDesertFlats(const SampleContext& c, float* h, float* w) {
    Set(h, 20.0f * (std::fmod(c.nf, 0.5f) * c.nc * 0.1f + c.nm * c.nm) + kDry);
    if (!w) return;
    AddLayerWeight(c, w, c.nf > 0.75f ? 0 : 11);
    const float b = std::clamp(5.0f * c.nf - 2.0f, 0.0f, 1.0f);
    const float s = std::clamp(5.0f * c.nm - 2.0f, 0.0f, 1.0f);
    w[0] = (1.0f - s) * (w[0] + b);
    w[11] = (1.0f - s) * (w[11] + 1.0f - b);
    w[10] += s;
}

void TerrainDesertRidge(const SampleContext& c, float* h, float* w) {
    const float ridge = DetailNoise(float((c.X + 8.0) * kMedium), float(c.Y * kMedium));
    Set(h, 40.0f * (c.nm - 0.5f * ridge) + kDry);
    if (w) w[c.nm * c.nf > 0.5f ? 11 : 10] += 1.0f;
}

void TerrainPond(const SampleContext& c, float* h, float* w) {
    Set(h, 2.25f * c.nf);
    if (w) w[1] += 1.0f;
}

void TerrainRiverbed(const SampleContext& c, float* h, float* w) {
    Set(h, 2.25f * c.nf);
    if (w) w[2] += 1.0f;
}

// A then B by t: each runs on its own copy of the incoming values, which become the mix.
void TerrainBlend(TerrainContributor a, TerrainContributor b, float t, const SampleContext& c,
                  float* h, float* w) {
    if (t <= 0.0f) return a(c, h, w);
    if (t >= 1.0f) return b(c, h, w);
    float ha = h ? *h : 0.0f, hb = ha;
    float wa[kLandLayers] = {}, wb[kLandLayers] = {};
    if (w) {
        std::copy(w, w + kLandLayers, wa);
        std::copy(w, w + kLandLayers, wb);
    }
    a(c, h ? &ha : nullptr, w ? wa : nullptr);
    b(c, h ? &hb : nullptr, w ? wb : nullptr);
    if (h) *h = (1.0f - t) * ha + t * hb;
    if (w)
        for (int i = 0; i < kLandLayers; ++i) w[i] = (1.0f - t) * wa[i] + t * wb[i];
}

// Grass and path-grass, turning into dunes over the eastern quarter.
void TerrainFarmland(const SampleContext& c, float* h, float* w) {
    TerrainBlend(TerrainGrassland, TerrainDunes, (c.dx - 64.0f) / 64.0f, c, h, w);
}

// Dunes only along the western edge, desert flats elsewhere.
void TerrainDesertEdge(const SampleContext& c, float* h, float* w) {
    TerrainBlend(TerrainDunes, TerrainDesertFlats, (c.dx + 128.0f) / 64.0f, c, h, w);
}

// A pond of the given radius around (192, 192) inside other land.
float PondBlend(const SampleContext& c, float radius, float edge) {
    const float dx = c.point.x - 192.0f, dy = c.point.y - 192.0f;
    return std::clamp((std::sqrt(dx * dx + dy * dy) - radius + 16.0f * c.nm) / edge, 0.0f, 1.0f);
}

void TerrainOasis(const SampleContext& c, float* h, float* w) {
    TerrainBlend(TerrainPond, TerrainDesertEdge, PondBlend(c, 32.0f, 64.0f), c, h, w);
}

// Swamp: farmland around a reedy pond.
void TerrainMarsh(const SampleContext& c, float* h, float* w) {
    TerrainBlend(TerrainPond, TerrainFarmland, PondBlend(c, 40.0f, 48.0f), c, h, w);
}

// Lake: a wide pond reaching into the desert edge.
void TerrainLakeShore(const SampleContext& c, float* h, float* w) {
    TerrainBlend(TerrainPond, TerrainDesertEdge, PondBlend(c, 52.0f, 64.0f), c, h, w);
}

// A riverbed along an arc about the world origin, 64 units beyond the centre's distance from it.
void TerrainRiver(const SampleContext& c, float* h, float* w) {
    const float d = std::sqrt(c.point.x * c.point.x + c.point.y * c.point.y);
    const float dc = std::sqrt(c.centre.x * c.centre.x + c.centre.y * c.centre.y);
    const float t = std::min(std::fabs(d + 16.0f * c.nm - (dc + 64.0f)) / 16.0f, 1.0f);
    TerrainBlend(TerrainRiverbed, TerrainFarmland, t, c, h, w);
}

// The middle of the area (inner 36, width 32) becomes a plateau of unit steps at the centre
// height; g fades it out toward the rim with a smoothstep. Heights only, while terracing is on.
void TerrainTerrace(const SampleContext& c, float* h, float*) {
    if (!h || !c.terracing) return;
    const float f = c.r - 32.0f * (c.nm + c.nf - 1.0f);
    if (f >= 68.0f) return;
    const float g = std::clamp((68.0f - f) / 32.0f, 0.0f, 1.0f);
    const float s = (3.0f - 2.0f * g) * g * g;
    const float l = s * ((c.nm - 0.5f) * 5.0f + c.centre.z) + (1.0f - s) * *h;
    *h = s * std::trunc(l) + (1.0f - s) * l;
}

TerrainSynth MakeSynth(std::initializer_list<TerrainContributor> chain) {
    TerrainSynth s;
    s.contributors.assign(chain.begin(), chain.end());
    return s;
}

} // namespace

void TerrainSynth::SetCell(int index, const Vec3& centrePoint) {
    cellIndex = index;
    centre = centrePoint;
    offsetX = double(index % 33) * 179.124;
    offsetY = double(index / 33) * 313.726;
}

SampleContext TerrainSynth::Context(const Vec3& p, const Vec3& normal) const {
    SampleContext c;
    c.X = double(p.x) + offsetX;
    c.Y = double(p.y) + offsetY;
    c.nc = SmoothNoise(float(c.X * kCoarse), float(c.Y * kCoarse));
    c.nm = DetailNoise(float(c.X * kMedium), float(c.Y * kMedium));
    c.nf = DetailNoise(float(c.X * kFine), float(c.Y * kFine));
    c.dx = p.x - centre.x;
    c.dy = p.y - centre.y;
    c.dz = p.z - centre.z;
    c.r = std::sqrt(c.dx * c.dx + c.dy * c.dy) + 5.0f * c.nf;
    c.point = p;
    c.normal = normal;
    c.centre = centre;
    c.terracing = terracing;
    return c;
}

float TerrainSynth::HeightOf(const Vec3& p) const {
    const SampleContext c = Context(p, Vec3(0, 0, 1));
    float h = 0.0f;
    for (TerrainContributor step : contributors) step(c, &h, nullptr);
    return h;
}

void TerrainSynth::LayersOf(float weights[kLandLayers], const Vec3& p, const Vec3& normal) const {
    const SampleContext c = Context(p, normal);
    for (TerrainContributor step : contributors) step(c, nullptr, weights);
}

TerrainSynth* GetTerrainSynth(int terrainType, int cellIndex) {
    // One synth per chain, built on first use and kept for the run.
    static TerrainSynth desertEdge = MakeSynth({TerrainDesertEdge, TerrainTerrace});
    static TerrainSynth desertRidge = MakeSynth({TerrainDesertRidge, TerrainTerrace});
    static TerrainSynth farmland = MakeSynth({TerrainFarmland, TerrainTerrace});
    static TerrainSynth mountain = MakeSynth({TerrainMountain, TerrainRidges, TerrainTerrace});
    static TerrainSynth oasis = MakeSynth({TerrainOasis, TerrainTerrace});
    static TerrainSynth river = MakeSynth({TerrainRiver, TerrainTerrace});
    static TerrainSynth marsh = MakeSynth({TerrainMarsh, TerrainTerrace});
    static TerrainSynth lake = MakeSynth({TerrainLakeShore, TerrainTerrace});
    switch (terrainType) {
        case TERRAIN_OFF_MAP:
        case TERRAIN_OFF_MAP_2:
        case TERRAIN_DESERT: return cellIndex % 2 == 0 ? &desertEdge : &desertRidge;
        case TERRAIN_FOOTHILLS:
        case TERRAIN_FERTILE_LAND: return &farmland;
        case TERRAIN_MOUNTAIN:
        case TERRAIN_MINING_SITE: return &mountain;
        case TERRAIN_OASIS:
        case TERRAIN_POOL: return &oasis;
        case TERRAIN_RIVER: return &river;
        case TERRAIN_SWAMP: return &marsh;
        case TERRAIN_LAKE: return &lake;
        default: return nullptr;
    }
}
