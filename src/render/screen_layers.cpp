/*
 * Sets the device states and matrices for the flat layers of the screen and for the 3D scene, and
 * draws the full-screen pictures, the loading picture and the fade veil as textured or plain
 * quads. Flat drawing writes its placement straight into the top world matrix, while the scene
 * set-up pushes projection, world and view and relies on EndSceneTransforms to pop them. MouseRay
 * reads the tops of those same stacks, so its answer depends on which transforms are in force when
 * it is called.
 */
#include "render/screen_layers.h"

#include "core/colour.h"
#include "core/ui_screen.h"
#include "render/camera.h"
#include "render/immediate_draw.h"
#include "render/renderer.h"
#include "render/textures.h"

namespace {

// Set once the image cache has been primed, so only the first full-screen picture pays for it. It
// stays false while there is no texture handler.
bool g_picturesPrimed = false;

float Aspect() { return float(UIAspect); }

void SamplerLinear(Device* d) {
    d->SetSamplerState(0, SamplerState::MinFilter, uint32_t(TexFilter::Linear));
    d->SetSamplerState(0, SamplerState::MagFilter, uint32_t(TexFilter::Linear));
}

void BindPicture(const char* file) {
    Texturehandler* t = Texturehandler::Get();
    ImmediateDraw::BindTexture(IM_TEXTURE, t ? t->LoadCached(file) : -1);
}

} // namespace

// Emits four corners in order round the quad, with the texture coordinate set before the vertex it
// belongs to. It must run between Begin(IM_QUADS) and End, which lets a caller put several quads
// in one batch; DrawQuad wraps a single one.
void Quad2D(float x0, float y0, float x1, float y1, float tu0, float tv0, float tu1, float tv1) {
    ImmediateDraw::TexCoord2(tu0, tv0);
    ImmediateDraw::Vertex2(x0, y0);
    ImmediateDraw::TexCoord2(tu1, tv0);
    ImmediateDraw::Vertex2(x1, y0);
    ImmediateDraw::TexCoord2(tu1, tv1);
    ImmediateDraw::Vertex2(x1, y1);
    ImmediateDraw::TexCoord2(tu0, tv1);
    ImmediateDraw::Vertex2(x0, y1);
}

void DrawQuad(float x0, float y0, float x1, float y1, float tu0, float tv0, float tu1, float tv1) {
    ImmediateDraw::Begin(IM_QUADS);
    Quad2D(x0, y0, x1, y1, tu0, tv0, tu1, tv1);
    ImmediateDraw::End();
}

// Loads the base projection in place, without a push, so it lies beneath the one
// SetSceneProjection adds later. It leaves the matrix mode on world.
void InitDeviceRenderStates() {
    const double a = UIAspect;
    ImmediateDraw::Viewport(0, 0, UIVirtualSize.x, UIVirtualSize.y);
    ImmediateDraw::MatrixMode(IM_PROJECTION);
    ImmediateDraw::LoadIdentity();
    ImmediateDraw::Frustum(-a, a, -1.0, 1.0, 0.5, 1050.0);
    ImmediateDraw::MatrixMode(IM_WORLD);
    ImmediateDraw::ClearColour(0, 0, 0, 0);
    ImmediateDraw::DepthFunc(IM_DEPTH_LESS);
    ImmediateDraw::Enable(IM_DEPTH_TEST);
    ImmediateDraw::BlendFunc(IM_SRC_ALPHA, IM_INV_SRC_ALPHA);
    ImmediateDraw::Enable(IM_BLEND);
    ImmediateDraw::Enable(IM_CULL_FACE);
    ImmediateDraw::CullFace(IM_CULL_CW);
}

void Set2DRenderStates() {
    Device* d = ImmediateDraw::GetDevice();
    if (d) {
        d->SetSamplerState(0, SamplerState::MipFilter, uint32_t(TexFilter::Linear));
        SamplerLinear(d);
        d->SetSamplerState(0, SamplerState::AddressU, uint32_t(TexAddress::Clamp));
        d->SetSamplerState(0, SamplerState::AddressV, uint32_t(TexAddress::Clamp));
        // Alpha is texture times vertex colour, so a quad can be faded through its colour alone.
        d->SetTextureStageState(0, TextureStageState::AlphaOp, uint32_t(TextureOp::Modulate));
        d->SetTextureStageState(0, TextureStageState::AlphaArg1, uint32_t(TextureArg::Texture));
        d->SetTextureStageState(0, TextureStageState::AlphaArg2, uint32_t(TextureArg::Diffuse));
        // "Depth test off" is the always-pass function with writes off; the enable itself stays on,
        // because the immediate layer's depth-test switch only changes the function.
        d->SetRenderState(RenderState::ZWriteEnable, 0);
        d->SetRenderState(RenderState::ZFunc, uint32_t(Cmp::Always));
        d->SetRenderState(RenderState::AlphaBlendEnable, 1);
        d->SetRenderState(RenderState::SrcBlend, uint32_t(Blend::SrcAlpha));
        d->SetRenderState(RenderState::DestBlend, uint32_t(Blend::InvSrcAlpha));
        d->SetRenderState(RenderState::AlphaTestEnable, 0);
        d->SetRenderState(RenderState::AlphaRef, 1);
        d->SetRenderState(RenderState::Lighting, 0);
        d->SetRenderState(RenderState::CullMode, uint32_t(Cull::None));
        // Unbinds what the scene left on the first four stages, so a flat quad does not pick up a
        // scene texture.
        for (int stage = 0; stage < 4; ++stage) d->SetTexture(stage, nullptr);
    }
    ImmediateDraw::InvalidateTransforms();
}

// Draws a 0.4 by 0.4 square whose outer edge sits at x = aspect. Unlike the full-screen picture
// and the veil, it leaves the world matrix alone, so the caller's transform still applies.
void DrawLoadingScreen() {
    if (Device* d = ImmediateDraw::GetDevice()) {
        SamplerLinear(d);
        d->SetRenderState(RenderState::SrcBlend, uint32_t(Blend::SrcAlpha));
        d->SetRenderState(RenderState::DestBlend, uint32_t(Blend::InvSrcAlpha));
        d->SetRenderState(RenderState::AlphaBlendEnable, 1);
    }
    BindPicture("GUI/Loading.BMP");
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
    const float a = Aspect();
    DrawQuad(a - 0.4f, -1.0f, a, -0.6f, 0, 0, 1, 1);
}

// Replaces the top world matrix without saving it. Layouts 1 to 4 and the default draw a square of
// side 2 whatever the picture's proportions; only 6 and 7 use its real size.
void DrawFullScreenPicture(const char* file, int layout) {
    Texturehandler* t = Texturehandler::Get();
    if (!g_picturesPrimed && t) {
        t->PrimeImageCache();
        g_picturesPrimed = true;
    }
    *ImmediateDraw::WorldTop() = MatrixTranslation(0.0f, 0.0f, 1.0f);
    if (Device* d = ImmediateDraw::GetDevice()) SamplerLinear(d);
    const int slot = t ? t->LoadCached(file) : -1;
    ImmediateDraw::BindTexture(IM_TEXTURE, slot);
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
    const float a = Aspect();
    int w = 0, h = 0;
    if (t) t->Size(slot, w, h);
    // An unreadable picture has no size; treat it as square so the proportions stay finite.
    const float r = (w > 0 && h > 0) ? float(h) / float(w) : 1.0f;

    // The default square, centred; the layouts below override only what they change. With aspect
    // 1.6, layout 1 spans -1.7 to 0.3, layout 2 spans -1.6 to 0.4 and layout 4 spans -0.4 to 1.6.
    float x0 = -1, x1 = 1, y0 = -1, y1 = 1, u0 = 0, u1 = 1;
    switch (layout) {
        case 1:
            x0 = -0.5f * a - 0.9f;
            x1 = 1.1f - 0.5f * a;
            break;
        case 2:
            x0 = -a;
            x1 = 2.0f - a;
            break;
        case 3:
            // Alpha comes first; 102 of 255 dims the picture to 40 percent while keeping it
            // opaque.
            ImmediateDraw::ColourARGB(PackARGB(255, 102, 102, 102));
            x0 = -0.5f * a - 0.9f;
            x1 = 1.1f - 0.5f * a;
            break;
        case 4:
            ImmediateDraw::ColourARGB(PackARGB(255, 102, 102, 102));
            x0 = a - 2.0f;
            x1 = a;
            // Swapped texture coordinates mirror the picture left to right.
            u0 = 1;
            u1 = 0;
            break;
        // Fits the full width and lets the height follow: aspect 1.6 with a picture half as high
        // as wide gives y from -0.8 to 0.8.
        case 6: {
            const float g = a * r;
            x0 = -a;
            x1 = a;
            y0 = -g;
            y1 = g;
            break;
        }
        case 7: {
            // Covers the whole area from -a to a and -1 to 1 without distortion, letting the
            // excess run over. With a = 1.6 and r = 0.5, a * r is 0.8, so g = 2 and the quad is 2
            // by 1 in half extents. With r = 0.75 the product is 1.2, so g = 1.6 and the half
            // height is 1.2.
            const float g = (a * r < 1.0f) ? 1.0f / r : a;
            x0 = -g;
            x1 = g;
            y0 = -r * g;
            y1 = r * g;
            break;
        }
        default: break;
    }
    DrawQuad(x0, y0, x1, y1, u0, 0, u1, 1);
}

void DrawFadeOverlay(float t) {
    // t is the visible share of the frame: 1 needs no veil, 0.25 gives black at alpha 0.75, and 0
    // is solid black.
    if (t >= 1.0f) return;
    // The veil comes last in the frame, and with the interface hidden nothing has set the 2D
    // states after the scene: whatever culling, depth, alpha test, fog or stage operation the
    // scene left would hide the veil or tint it. It sets what it needs itself, the same values
    // the 2D states use, so the frame after it starts as it would after the interface.
    *ImmediateDraw::WorldTop() = MatrixTranslation(0.0f, 0.0f, 1.0f);
    if (Device* d = ImmediateDraw::GetDevice()) {
        d->SetRenderState(RenderState::AlphaBlendEnable, 1);
        d->SetRenderState(RenderState::SrcBlend, uint32_t(Blend::SrcAlpha));
        d->SetRenderState(RenderState::DestBlend, uint32_t(Blend::InvSrcAlpha));
        d->SetRenderState(RenderState::BlendOp, uint32_t(BlendOp::Add));
        d->SetRenderState(RenderState::ZWriteEnable, 0);
        d->SetRenderState(RenderState::ZFunc, uint32_t(Cmp::Always));
        d->SetRenderState(RenderState::AlphaTestEnable, 0);
        d->SetRenderState(RenderState::Lighting, 0);
        d->SetRenderState(RenderState::FogEnable, 0);
        d->SetRenderState(RenderState::CullMode, uint32_t(Cull::None));
        d->SetRenderState(RenderState::StencilEnable, 0);
        d->SetRenderState(RenderState::ScissorTestEnable, 0);
        d->SetRenderState(RenderState::ColorWriteEnable, ColorWrite::All);
        d->SetRenderState(RenderState::FillMode, uint32_t(Fill::Solid));
        // Untextured, the stage's texture reads white: colour and alpha are the diffuse colour's.
        d->SetTextureStageState(0, TextureStageState::ColorOp, uint32_t(TextureOp::Modulate));
        d->SetTextureStageState(0, TextureStageState::ColorArg1, uint32_t(TextureArg::Texture));
        d->SetTextureStageState(0, TextureStageState::ColorArg2, uint32_t(TextureArg::Diffuse));
        d->SetTextureStageState(0, TextureStageState::AlphaOp, uint32_t(TextureOp::Modulate));
        d->SetTextureStageState(0, TextureStageState::AlphaArg1, uint32_t(TextureArg::Texture));
        d->SetTextureStageState(0, TextureStageState::AlphaArg2, uint32_t(TextureArg::Diffuse));
    }
    ImmediateDraw::Disable(IM_TEXTURE);
    ImmediateDraw::ColourARGB(PackColour(0, 0, 0, 1.0f - t));
    const float a = Aspect();
    // Reaches one unit past the aspect and the unit height on both sides, so no border is left at
    // the edges.
    DrawQuad(-a - 1.0f, -2.0f, a + 1.0f, 2.0f, 0, 0, 1, 1);
}

// The width is fixed and the height follows from the aspect, which must not be zero: 1.6 gives a
// half height of 0.0625 at the near plane.
void SetFrustum(float aspect) {
    ImmediateDraw::Frustum(-0.1, 0.1, -0.1 / aspect, 0.1 / aspect, 0.039, 200.0);
}

// Pushes one projection that EndSceneTransforms must pop. The mode stays on projection, so a view
// set-up has to follow before anything transforms the world.
void SetSceneProjection() {
    ImmediateDraw::MatrixMode(IM_PROJECTION);
    ImmediateDraw::PushMatrix();
    ImmediateDraw::LoadIdentity();
    SetFrustum(Aspect());
}

namespace {
// Ends with the view matrix selected, so the Translate in SetViewTransform moves the view and not
// the world.
void PushIdentityWorldAndView() {
    ImmediateDraw::MatrixMode(IM_WORLD);
    ImmediateDraw::PushMatrix();
    ImmediateDraw::LoadIdentity();
    ImmediateDraw::MatrixMode(IM_VIEW);
    ImmediateDraw::PushMatrix();
    ImmediateDraw::LoadIdentity();
}
} // namespace

// Mode 0 uses the game camera, or identity when there is none; mode 4 shifts the view by 6 along
// z; other modes keep identity. Both matrices are pushed in every case, so the closing pops always
// match.
void SetViewTransform(int mode) {
    PushIdentityWorldAndView();
    if (mode == 0) {
        if (CGameCam* cam = GetGameCam()) cam->ApplyView();
    } else if (mode == 4) {
        ImmediateDraw::Translate(0, 0, 6);
    }
}

void SetCameraViewTransform(const CGameCam& camera) {
    PushIdentityWorldAndView();
    camera.ApplyView();
}

// Undoes one SetSceneProjection and one view set-up, and needs both to have run. It finishes in
// world mode, the mode InitDeviceRenderStates also leaves.
void EndSceneTransforms() {
    ImmediateDraw::Disable(IM_LIGHTING);
    ImmediateDraw::MatrixMode(IM_WORLD);
    ImmediateDraw::PopMatrix();
    ImmediateDraw::MatrixMode(IM_VIEW);
    ImmediateDraw::PopMatrix();
    ImmediateDraw::MatrixMode(IM_PROJECTION);
    ImmediateDraw::PopMatrix();
    ImmediateDraw::MatrixMode(IM_WORLD);
}

// Unprojects the mouse at depth 0 and depth 1 and joins the two points. Call it while the scene's
// projection and view are still on the stacks; the mouse position must be in the same virtual
// pixels as the viewport.
void MouseRay(Vec3& origin, Vec3& direction) {
    ViewportF vp;
    vp.x = 0;
    vp.y = 0;
    vp.width = float(UIVirtualSize.x);
    vp.height = float(UIVirtualSize.y);
    vp.minZ = 0;
    vp.maxZ = 1;
    const float mx = float(MousePosition.x), my = float(MousePosition.y);
    Vec3 nearP, farP;
    Vec3Unproject(nearP, Vec3(mx, my, 0), vp, ImmediateDraw::ProjectionTop(),
                  ImmediateDraw::ViewTop(), ImmediateDraw::WorldTop());
    Vec3Unproject(farP, Vec3(mx, my, 1), vp, ImmediateDraw::ProjectionTop(),
                  ImmediateDraw::ViewTop(), ImmediateDraw::WorldTop());
    direction = Vec3Normalize(farP - nearP);
    // The ray starts 10 units behind the near point, so distances measured from the origin include
    // those 10 units.
    origin = nearP - direction * 10.0f;
}

// Makes the next full-screen picture prime the image cache again.
void ResetScreenLayers() { g_picturesPrimed = false; }
