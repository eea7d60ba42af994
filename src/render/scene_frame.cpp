/*
 * Runs the 3D part of a frame in a fixed order: clear, projection and view, optional sky, shadow
 * and scene passes, then bloom. The steps share the immediate layer's matrix stacks: the
 * projection and view set-up push, and EndSceneTransforms pops before bloom runs. The sky is
 * picked from the terrain next to the selected cell.
 */
#include "render/scene_frame.h"

#include <cmath>
#include <cstdint>

#include "platform/gfx/device.h"
#include "render/bloom.h"
#include "render/immediate_draw.h"
#include "render/render_flags.h"
#include "render/render_map.h"
#include "render/renderer.h"
#include "render/screen_layers.h"
#include "render/shadow_map.h"
#include "render/textures.h"
#include "world/game.h"
#include "world/world_map.h"

namespace {

// Keeps the result in 0 to divisor - 1 for negative values too: -1 with divisor 3 gives 2, a valid
// array index.
int PositiveMod(int value, int divisor) { return ((value % divisor) + divisor) % divisor; }

void DrawLocationSky(const Game& game) {
    const CRenderMap* map = GetRenderMap();
    if (!map || map->Width() <= 0) return;
    const int cell = game.selectedCell;
    // Cells are numbered row by row: with width 10, cell 23 is column 3, row 2. No selection gives
    // -1 for both, which looks up neighbours outside the map.
    const int x = cell >= 0 ? cell % map->Width() : -1;
    const int y = cell >= 0 ? cell / map->Width() : -1;
    const SkyChoice sky = ChooseSky(TerrainOrOffMap(x, y - 1), TerrainOrOffMap(x, y + 1), cell);
    Texturehandler* handler = Texturehandler::Get();
    if (!handler) return;
    const int first = handler->LoadCached(sky.first);
    const int second = handler->LoadCached(sky.second);
    DrawSkyLayers(second, first);
}

// Normalises the direction, so it must not be zero; (1, 1, 1) becomes about 0.577 per axis.
void SetEffectLight(const char* name, float x, float y, float z) {
    MarkFrameStep(name);
    const float length = std::sqrt(x * x + y * y + z * z);
    SetEffectVector(name, x / length, y / length, z / length, 1.0f);
}

} // namespace

void MarkFrameStep(const char* step) {
    if (Device* device = ImmediateDraw::GetDevice()) device->Marker(step);
}

int TerrainOrOffMap(int x, int y) {
    const CRenderMap* map = GetRenderMap();
    if (!map || !map->InBounds(x, y)) return TERRAIN_OFF_MAP;
    return map->Cell(map->CellIndex(x, y)).terrain;
}

SkyChoice ChooseSky(int terrainAbove, int terrainBelow, int selectedCell) {
    static const char* const kLowSkies[3] = {"Clouds/ds.BMP", "Clouds/s.BMP", "Clouds/ms.BMP"};
    SkyChoice sky{};
    switch (terrainAbove) {
        case TERRAIN_MOUNTAIN:
        case TERRAIN_MINING_SITE:
        case TERRAIN_RIVER:
        case TERRAIN_LAKE: sky.first = "Clouds/ml.png"; break;
        default: sky.first = "Clouds/dl.png"; break;
    }
    // Open terrain draws on three pictures, the rest on the first two. Cell 8 takes index 2 in the
    // first case and index 0 in the second.
    switch (terrainBelow) {
        case TERRAIN_FOOTHILLS:
        case TERRAIN_FERTILE_LAND:
        case TERRAIN_MOUNTAIN:
        case TERRAIN_MINING_SITE:
        case TERRAIN_SWAMP:
        case TERRAIN_RIVER:
        case TERRAIN_LAKE:
        case TERRAIN_POOL: sky.second = kLowSkies[PositiveMod(selectedCell, 3)]; break;
        default: sky.second = kLowSkies[PositiveMod(selectedCell, 2)]; break;
    }
    return sky;
}

void RenderSceneFrame(const Game* game) {
    const bool shaders = ShadersEnabled;
    ImmediateDraw::Clear(IM_CLEAR_COLOUR | IM_CLEAR_DEPTH);
    if (Device* device = ImmediateDraw::GetDevice()) {
        // The 2D states leave this sampler clamped, so wrapping is restored for the scene.
        device->SetSamplerState(0, SamplerState::AddressU, uint32_t(TexAddress::Wrap));
        device->SetSamplerState(0, SamplerState::AddressV, uint32_t(TexAddress::Wrap));
    }
    ImmediateDraw::ResetBoundsCapture();
    SetSceneProjection();
    if (ShadersEnabled) SetEffectLight("lhtDir", 1.0f, 1.0f, 1.0f);
    SetViewTransform(0);
    if (game && game->viewMode == VIEW_LOCATION) {
        MarkFrameStep("sky");
        DrawLocationSky(*game);
    }
    // Drops whatever depth the sky wrote, so the backdrop cannot hide the scene.
    ImmediateDraw::Clear(IM_CLEAR_DEPTH);
    ImmediateDraw::Enable(IM_DEPTH_TEST);
    ImmediateDraw::DepthMask(true);
    // The immediate layer's depth switch only changes the compare function, so the device's enable
    // is set directly.
    if (Device* device = ImmediateDraw::GetDevice())
        device->SetRenderState(RenderState::ZEnable, 1);
    ImmediateDraw::Disable(IM_BLEND);
    if (ShadersEnabled) SetEffectLight("gLgtWS", 0.3f, 0.46f, -0.83f);
    if (CShadowMap* shadow = GetShadowMap()) {
        MarkFrameStep("shadow pass");
        shadow->RenderShadowPass();
        MarkFrameStep("scene pass");
        shadow->RenderScenePass();
    }
    EndSceneTransforms();
    if (shaders) {
        MarkFrameStep("bloom");
        CBloomTargets::Get().Render();
    }
}

bool RenderSceneAlone(Device& device, const Game* game, Image& out) {
    InitDeviceRenderStates();
    if (!device.BeginScene()) return false;
    ImmediateDraw::DrawingEnabled = true;
    // Must follow InitDeviceRenderStates, which sets the clear colour to black.
    ImmediateDraw::ClearColour(0.62f, 0.72f, 0.84f, 1.0f);
    RenderSceneFrame(game);
    ImmediateDraw::DrawingEnabled = false;
    device.EndScene();
    return device.ReadBackBuffer(out);
}
