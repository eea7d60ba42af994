// The terrain tile pass: the land grid as GPU geometry. Each ground layer gets one chunk holding
// every triangle that uses it, with per-vertex alpha from the triangle layer records; the chunks
// are drawn in layer order, blended, which reproduces the weighted mix of layers. Built once per
// place (a different town or cell, a mission start), drawn every frame: at most twelve draws.

#include <algorithm>
#include <cmath>

#include "platform/gfx/effect.h"
#include "render/immediate_draw.h"
#include "render/land_grid.h"
#include "render/render_flags.h"
#include "render/renderer.h"
#include "render/terrain_chunk.h"
#include "render/textures.h"
#include "world/game.h"

namespace {

constexpr int kDrawnCells = CLandGrid::kSize - 1;
// The most vertices one layer can use: every triangle of every drawn cell.
constexpr int kLayerCapacity = kDrawnCells * kDrawnCells * 4 * 3;
// Texture coordinates per cell: each ground texture repeats every 13.3 units.
constexpr float kTileScale = 0.3f;
constexpr uint32_t kTileFvf = Fvf::XYZ | Fvf::Normal | Fvf::Diffuse | Fvf::Tex1;

// Corners (column, row offsets) of the triangles T0..T3 after the centre.
constexpr int kCorners[4][2][2] = {
    {{0, 0}, {0, 1}}, {{0, 1}, {1, 1}}, {{1, 1}, {1, 0}}, {{1, 0}, {0, 0}}};

uint8_t AlphaByte(float a) { return uint8_t(std::clamp(std::lround(a * 255.0f), 0L, 255L)); }

D3D_CTN_VERT TileVertex(const Vec3& p, const Vec3& n, uint8_t alpha, float u, float v) {
    return {p.x, p.y, p.z, n.x, n.y, n.z, PackARGB(alpha, 255, 255, 255), u, v};
}

// The lighting the fixed-function path bakes into a vertex: light from +x and above.
void BakeLight(D3D_CTN_VERT& v) {
    const int g = std::clamp(int(std::trunc((v.nx + v.nz + 0.2f) * 256.0f)), 0, 255);
    v.colour = (v.colour & 0xFF000000u) | PackARGB(0, uint32_t(g), uint32_t(g), uint32_t(g));
}

Effect* TileEffect() { return ShadersEnabled ? GetEffect() : nullptr; }

// Whether the last build baked the fixed-function lighting.
bool g_chunksBaked = false;

} // namespace

void CLandGrid::DrawTerrain() {
    const Game* game = GetGame();
    const Town* town = game ? game->GetCurrentTown() : nullptr;
    const int cell = game ? game->selectedCell : -1;
    if (town != m_chunkTown || cell != m_chunkCell || Chunks().empty()) {
        m_chunkTown = town;
        m_chunkCell = cell;
        TerrainRebuildRequested = true;
    }
    // Switching the shaders changes whether the lighting is baked into the vertices.
    if (g_chunksBaked != (TileEffect() == nullptr)) TerrainRebuildRequested = true;
    if (TerrainRebuildRequested) {
        BuildTerrainChunks();
        TerrainRebuildRequested = false;
    }
    DrawTerrainChunks();
}

void CLandGrid::BuildTerrainChunks() {
    for (int r = 0; r < kDrawnCells; ++r)
        for (int c = 0; c < kDrawnCells; ++c) {
            LandCell& cell = Cell(c, r);
            cell.cellMask = 0;
            for (const LandTriangle& t : cell.triangles) cell.cellMask |= t.mask;
        }
    std::vector<TerrainChunk*>& chunks = Chunks();
    for (TerrainChunk* chunk : chunks) chunk->layer = -1;

    const bool bake = TileEffect() == nullptr;
    g_chunksBaked = bake;
    std::vector<D3D_CTN_VERT>& staging = MeshStaging();
    if (staging.size() < size_t(kLayerCapacity)) staging.resize(size_t(kLayerCapacity));
    size_t next = 0;
    for (int layer = 0; layer < kLandLayers; ++layer) {
        const uint32_t bit = 1u << layer;
        int n = 0;
        for (int r = 0; r < kDrawnCells; ++r)
            for (int c = 0; c < kDrawnCells; ++c) {
                const LandCell& cell = Cell(c, r);
                if (!(cell.cellMask & bit)) continue;
                for (int t = 0; t < 4; ++t) {
                    const LandTriangle& tri = cell.triangles[t];
                    if (!(tri.mask & bit)) continue;
                    staging[size_t(n++)] = TileVertex(
                        cell.centrePosition, cell.centreNormal, AlphaByte(tri.alpha[layer][0]),
                        (float(c) + 0.5f) * kTileScale, (float(r) + 0.5f) * kTileScale);
                    for (int k = 0; k < 2; ++k) {
                        const int cc = c + kCorners[t][k][0], rr = r + kCorners[t][k][1];
                        const LandCell& corner = Cell(cc, rr);
                        staging[size_t(n++)] =
                            TileVertex(corner.cornerPosition, corner.cornerNormal,
                                       AlphaByte(tri.alpha[layer][k + 1]), float(cc) * kTileScale,
                                       float(rr) * kTileScale);
                    }
                }
            }
        if (bake)
            for (int i = 0; i < n; ++i) BakeLight(staging[size_t(i)]);
        if (n == 0) continue;
        if (next == chunks.size()) chunks.push_back(new TerrainChunk(kLayerCapacity));
        TerrainChunk* chunk = chunks[next++];
        chunk->layer = layer;
        chunk->Upload(staging.data(), n);
    }
}

void CLandGrid::DrawTerrainChunks() {
    Device* d = ImmediateDraw::GetDevice();
    if (!d) return;
    ImmediateDraw::Enable(IM_CULL_FACE);
    ImmediateDraw::CullFace(IM_CULL_CW);
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
    ImmediateDraw::UploadTransforms();
    ImmediateDraw::Disable(IM_LIGHTING);

    Texturehandler* handler = Texturehandler::Get();
    auto texture = [&](int slot) { return handler ? handler->Texture(slot) : nullptr; };
    Effect* fx = TileEffect();
    const CRenderer* renderer = GetRenderer();
    VertexDeclaration* decl = renderer ? renderer->CtnDeclaration() : nullptr;
    if (fx) {
        fx->SetTechnique(ShadowPassActive ? "RenderShadow" : "BumpTile");
        if (!ShadowPassActive) {
            const int detail = handler ? handler->LoadFile(kLandDetailMap) : -1;
            fx->SetTexture("g_txSceneNM", texture(detail));
            // The shadow map and the cloud shadows come bound from the scene pass.
        }
        fx->SetMatrix("g_mViewProj", *ImmediateDraw::ViewProjection());
        fx->Begin();
        fx->BeginPass(0);
    } else {
        d->SetFixedFunction();
        d->SetFVF(kTileFvf);
        SetTextureTimesVertexColour(*d);
    }
    d->SetSamplerState(0, SamplerState::AddressU, uint32_t(TexAddress::Wrap));
    d->SetSamplerState(0, SamplerState::AddressV, uint32_t(TexAddress::Wrap));

    // The shadow pass draws no ground: the land receives shadows but casts none.
    bool first = true;
    for (TerrainChunk* chunk : Chunks()) {
        if (ShadowPassActive) break;
        if (chunk->layer < 0 || chunk->vertexCount <= 0 || !chunk->buffer.vertexBuffer) continue;
        if (first) {
            ImmediateDraw::Enable(IM_BLEND);
            ImmediateDraw::BlendFunc(IM_SRC_ALPHA, IM_INV_SRC_ALPHA);
            ImmediateDraw::DepthFunc(IM_DEPTH_LEQUAL);
            first = false;
        }
        Texture* layerTexture = texture(layerTextures[size_t(chunk->layer)]);
        if (fx) {
            fx->SetTexture("g_txScene", layerTexture);
            fx->CommitChanges();
        } else {
            d->SetTexture(0, layerTexture);
        }
        chunk->Draw(*d, fx ? decl : nullptr, kTileFvf);
    }

    if (fx) {
        fx->EndPass();
        fx->End();
    }
    d->SetTexture(0, nullptr);
    d->SetStreamSource(0, nullptr, 0, 0);
    ImmediateDraw::Disable(IM_BLEND);
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
}

void CLandGrid::ReleaseChunks() {
    for (TerrainChunk* chunk : m_ownChunks) delete chunk;
    m_ownChunks.clear();
}
