/*
 * Writes one flat quad into the shared sprite scratch vertices and draws it as a strip of two
 * triangles, through the effect or, when there is none, through the fixed-function path. Without a
 * device nothing is drawn. The effect path opens its pass before the draw call and must close it
 * afterwards.
 */
#include "render/water.h"

#include "platform/gfx/effect.h"
#include "render/bloom.h"
#include "render/immediate_draw.h"
#include "render/land_grid.h"
#include "render/render_flags.h"
#include "render/renderer.h"
#include "render/textures.h"
#include "world/game_clock.h"

namespace ID = ImmediateDraw;

Water& GetWater() {
    static Water water;
    return water;
}

void Water::Draw() {
    Device* d = ID::GetDevice();
    if (!d) return;
    constexpr float s = float(CLandGrid::kSize - 1) * CLandGrid::kCellSize;
    Effect* fx = ShadersEnabled ? GetEffect() : nullptr;
    const float t = float(GetAnimTime());
    // Strip order: the first three corners make one triangle and the last three the other.
    // Swapping the last two would fold the quad over itself.
    const float corners[4][2] = {{0, 0}, {s, 0}, {0, s}, {s, s}};
    for (int i = 0; i < 4; ++i) {
        D3D_CTN_VERT& v = SpriteScratch[i];
        v.x = corners[i][0];
        v.y = corners[i][1];
        v.z = level;
        v.nx = 0.0f;
        v.ny = 0.0f;
        v.nz = 1.0f;
        v.colour = fx ? 0xFFFFFFFFu : kPlainWaterColour;
        // All four corners share one coordinate that depends only on time, so it is a scroll
        // offset and not a position: at t = 100 it is (0.5, -0.5).
        v.u = t * 0.005f;
        v.v = t * -0.005f;
    }
    if (fx) {
        Texturehandler* handler = Texturehandler::Get();
        fx->SetTechnique("RenderWater");
        fx->SetMatrix("g_mViewProj", *ID::ViewProjection());
        fx->SetTexture("g_txScene", CBloomTargets::Get().Target(2));
        fx->SetTexture("g_txSceneNM",
                       handler ? handler->Texture(handler->LoadFile(kRippleTexture)) : nullptr);
        if (const CRenderer* r = GetRenderer()) d->SetVertexDeclaration(r->CtnDeclaration());
        fx->Begin();
        fx->BeginPass(0);
    } else {
        CRenderer::PrepareFixedFunction(0);
        d->SetFVF(Fvf::XYZ | Fvf::Normal | Fvf::Diffuse | Fvf::Tex1);
        d->SetTexture(0, nullptr);
    }
    ID::DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, SpriteScratch, sizeof(D3D_CTN_VERT));
    if (fx) {
        fx->EndPass();
        fx->End();
        ID::DepthMask(true); // the pass drew without depth writes
    }
}
