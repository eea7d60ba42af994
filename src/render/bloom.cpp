/*
 * Adds a glow to the finished frame by passing it through three textures: the frame is copied to
 * target 2, its bright parts go to target 0, the blur runs from 0 to 1 and back to 0, and the
 * result is added to the frame. Each step fills the shared SpriteScratch with WriteQuad and draws
 * it at once with DrawQuad, so nothing may write to that buffer in between.
 */
#include "render/bloom.h"

#include "core/ui_screen.h"
#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "render/immediate_draw.h"
#include "render/render_flags.h"
#include "render/renderer.h"

namespace ID = ImmediateDraw;

namespace {

// The full-target quad as a two-triangle strip: bottom left, bottom right, top left, top right,
// the texture's top row at the top of the target.
void WriteQuad(float dx, float dy, uint32_t colour) {
    static constexpr float kCorners[4][4] = {
        {-1, -1, 0, 1}, {1, -1, 1, 1}, {-1, 1, 0, 0}, {1, 1, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        D3D_CTN_VERT& v = SpriteScratch[i];
        v.x = kCorners[i][0] + dx;
        v.y = kCorners[i][1] + dy;
        v.z = 0.0f;
        v.u = kCorners[i][2];
        v.v = kCorners[i][3];
        v.colour = colour;
    }
}

void DrawQuad(Effect& fx, Texture* source, const char* technique) {
    Device* d = ID::GetDevice();
    fx.SetTechnique(technique);
    if (const CRenderer* r = GetRenderer(); r && d) d->SetVertexDeclaration(r->CtnDeclaration());
    fx.Begin();
    fx.BeginPass(0);
    fx.SetTexture("g_txScene", source);
    fx.CommitChanges();
    ID::DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, SpriteScratch, sizeof(D3D_CTN_VERT));
    fx.EndPass();
    fx.End();
}

} // namespace

CBloomTargets& CBloomTargets::Get() {
    static CBloomTargets bloom;
    return bloom;
}

CBloomTargets::CBloomTargets() = default;
// Defined here because destroying the unique_ptr members needs the full Texture type, which the
// header only forward-declares.
CBloomTargets::~CBloomTargets() = default;

bool CBloomTargets::Create() {
    Device* d = ID::GetDevice();
    if (!d) return false;
    const int w = d->BackBufferWidth(), h = d->BackBufferHeight();
    // Indexed by target number, not by creation order. A 1024 x 768 back buffer gives 256 x 192
    // for targets 0 and 1.
    const int sizes[3][2] = {{w >> 2, h >> 2}, {w >> 2, h >> 2}, {w, h}};
    Release();
    for (int i : {2, 0, 1}) {
        m_targets[i] = d->CreateTexture(sizes[i][0], sizes[i][1], 1, TextureUsage::RenderTarget,
                                        Format::A8R8G8B8);
        // Targets made before the failure stay allocated, but HasTargets is then false, so Render
        // does nothing.
        if (!m_targets[i]) return false;
    }
    return true;
}

void CBloomTargets::Release() {
    for (auto& target : m_targets) {
        // The effect must drop its reference while the texture still exists, so this comes before
        // the reset.
        ForgetEffectTexture(target.get());
        target.reset();
    }
}

void CBloomTargets::DrawPass(Texture* source, Texture* destination, const char* technique) {
    Device* d = ID::GetDevice();
    Effect* fx = GetEffect();
    // The destination stays bound afterwards; Render puts the frame's own target back.
    if (!d || !fx || !d->SetRenderTarget(destination)) return;
    WriteQuad(0.0f, 0.0f, 0xFFFFFFFFu);
    DrawQuad(*fx, source, technique);
}

void CBloomTargets::Combine(Texture* source, const char* technique) {
    Device* d = ID::GetDevice();
    Effect* fx = GetEffect();
    if (!d || !fx) return;
    const float wb = float(d->BackBufferWidth()), hb = float(d->BackBufferHeight());
    // The target spans 2 units in each direction, so 1 / hb moves the quad up by half a pixel.
    WriteQuad(-float(UIAspect) / wb, 1.0f / hb, 0xFFFFFFFFu);
    DrawQuad(*fx, source, technique);
}

void CBloomTargets::Render() {
    Device* d = ID::GetDevice();
    // Without a target or an effect there is no bloom: the frame stays as drawn.
    if (!d || !GetEffect() || !HasTargets()) return;
    d->CopyBackBuffer(m_targets[2].get());
    // Target and viewport are saved before the passes switch targets, and restored for Combine.
    Texture* frame = d->GetRenderTarget();
    const Viewport viewport = d->GetViewport();
    // With blending off each pass overwrites its target, which is why none of them is cleared
    // first.
    for (int code : {IM_DEPTH_TEST, IM_ALPHA_TEST, IM_CULL_FACE, IM_BLEND}) ID::Disable(code);

    DrawPass(m_targets[2].get(), m_targets[0].get(), "RenderPostExtract");
    DrawPass(m_targets[0].get(), m_targets[1].get(), "RenderPostGaussianH");
    DrawPass(m_targets[1].get(), m_targets[0].get(), "RenderPostGaussianV");

    d->SetRenderTarget(frame);
    d->SetViewport(viewport);
    ID::Enable(IM_BLEND);
    // One plus one sums source and frame: 0.5 on the frame and 0.25 of glow give 0.75, and black
    // adds nothing.
    ID::BlendFunc(IM_ONE, IM_ONE);
    Combine(m_targets[0].get(), "RenderPostCombine");
    // These are fixed values, not the states found on entry: later drawing gets blending off and
    // the three tests on.
    ID::BlendFunc(IM_SRC_ALPHA, IM_INV_SRC_ALPHA);
    ID::Disable(IM_BLEND);
    for (int code : {IM_DEPTH_TEST, IM_ALPHA_TEST, IM_CULL_FACE}) ID::Enable(code);
}
