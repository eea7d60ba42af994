/*
 * Places the sun by the day clock and draws the scene twice, first as depth from the sun, then as
 * the picture that reads this depth. RenderShadowPass must run first in a frame: it sets the light
 * view that RenderScenePass sends to the effect through WorldToLight. Both passes swap the view
 * and projection stacks around RenderWorldScene and restore them afterwards. The sun of the last
 * shadow pass is kept for CurrentSun.
 */
#include "render/shadow_map.h"

#include <cmath>

#include "platform/gfx/device.h"
#include "platform/gfx/effect.h"
#include "render/camera.h"
#include "render/immediate_draw.h"
#include "render/render_flags.h"
#include "render/renderer.h"
#include "render/textures.h"
#include "render/world_scene.h"
#include "world/game.h"

namespace ID = ImmediateDraw;

namespace {

constexpr double kTau = 6.283185307179586;

CShadowMap* g_shadowMap = nullptr;
SunState g_sun = SunAt(0.0, false);

double DayClock() {
    const Game* game = GetGame();
    return game ? game->dayClock : 0.0;
}

bool InWorldMap() {
    const Game* game = GetGame();
    return game && game->viewMode == VIEW_WORLDMAP;
}

// Pushes the view and projection stacks with new tops; the world stack stays current.
void PushViewAndProjection(const Matrix& view, const Matrix& projection) {
    ID::MatrixMode(IM_VIEW);
    ID::PushMatrix();
    *ID::ViewTop() = view;
    ID::MatrixMode(IM_PROJECTION);
    ID::PushMatrix();
    *ID::ProjectionTop() = projection;
    ID::MatrixMode(IM_WORLD);
    // The tops were written directly through pointers, so the transforms derived from them must be
    // marked stale.
    ID::InvalidateTransforms();
}

void PopViewAndProjection() {
    ID::MatrixMode(IM_PROJECTION);
    ID::PopMatrix();
    ID::MatrixMode(IM_VIEW);
    ID::PopMatrix();
    ID::MatrixMode(IM_WORLD);
    ID::InvalidateTransforms();
}

Texture* PackTexture(const char* name) {
    Texturehandler* handler = Texturehandler::Get();
    return handler ? handler->Texture(handler->LoadFile(name)) : nullptr;
}

} // namespace

SunState SunAt(double dayClock, bool worldMap) {
    SunState sun;
    if (worldMap) {
        sun.position = Vec3(0, 0, 0);
        sun.target = Vec3(20, -10, 30);
        sun.direction = Vec3Normalize(Vec3(20, -10, 30));
        return sun;
    }
    // One turn takes 360 clock units. Clock 0 puts the sun at (126, 226, 250), its highest; clock
    // 90 at (226, 126, 185); clock 180 at (126, 26, 120), its lowest.
    const double a = dayClock * kTau / 360.0;
    const float s = float(std::sin(a)), c = float(std::cos(a));
    sun.position = Vec3(126 + 100 * s, 126 + 100 * c, 100 * (0.65f * c + 0.15f) + 170);
    sun.direction = Vec3Normalize(sun.position - Vec3(126, 126, 32));
    sun.target = Vec3(126, 126, 0);
    return sun;
}

const SunState& CurrentSun() { return g_sun; }

Vec4 BloomWeights(const SunState& sun, bool worldMap) {
    if (worldMap) return Vec4(0.15f, 0.295f, 0.055f, 0.0f);
    // At height 250 the factor is 0.5, which gives the same weights as the world map; at the
    // lowest height, 120, it is 0.76.
    const float k = 1.0f - sun.position.z * 0.5f / 250.0f;
    return Vec4(k * 0.3f, k * 0.59f, k * 0.11f, 0.0f);
}

Vec4 CloudOffset(double dayClock) {
    const float t = float(dayClock);
    // Three separate periods: x runs from 0 to 1 every 120 clock units and wraps, y swings between
    // -2 and 2 over 640, z between 0 and 0.5 over 190.
    return Vec4(std::fmod(t, 120.0f) / 120.0f,
                2.0f * float(std::sin(kTau * std::fmod(t, 640.0f) / 640.0f)),
                0.25f * float(std::sin(kTau * std::fmod(t, 190.0f) / 190.0f)) + 0.25f, 0.0f);
}

CShadowMap::CShadowMap() { g_shadowMap = this; }

CShadowMap::~CShadowMap() {
    // Clears the pointer only if a later instance has not replaced it.
    if (g_shadowMap == this) g_shadowMap = nullptr;
}

bool CShadowMap::CreateTargets() {
    Device* d = ID::GetDevice();
    if (!d) return false;
    ReleaseTargets();
    m_target = d->CreateTexture(kShadowMapSize, kShadowMapSize, 1, TextureUsage::RenderTarget,
                                Format::R32F);
    if (!m_target) return false;
    m_lightProjection = MatrixPerspectiveFovLH(kShadowFieldOfView, 1.0f, kShadowNear, kShadowFar);
    return true;
}

void CShadowMap::ReleaseTargets() {
    // Runs before the reset, while the pointer still names a live texture.
    ForgetEffectTexture(m_target.get());
    m_target.reset();
}

Matrix CShadowMap::WorldToLight() const { return MatrixMultiply(m_lightView, m_lightProjection); }

void CShadowMap::RenderShadowPass() {
    Device* d = ID::GetDevice();
    if (!ShadersEnabled || !m_target || !d) return;
    // Terrain drawing reads this flag to leave the ground out of the depth picture, so it must be
    // lowered again before the scene pass.
    ShadowPassActive = true;

    const bool worldMap = InWorldMap();
    g_sun = SunAt(DayClock(), worldMap);
    m_lightView = MatrixLookAtLH(g_sun.position, g_sun.target, Vec3(0, 0, 1));

    const CGameCam* cam = GetGameCam();
    // The light position goes to the effect in the camera's view space, while the directions below
    // stay in world space.
    const Vec4 lightPos =
        Vec4Transform(Vec4(g_sun.position.x, g_sun.position.y, g_sun.position.z, 1),
                      cam ? cam->targetView : MatrixIdentity());
    const Vec3& dir = g_sun.direction;
    const Vec4 bloom = BloomWeights(g_sun, worldMap);
    SetEffectVector("g_vLightPos", lightPos.x, lightPos.y, lightPos.z, lightPos.w);
    SetEffectVector("g_vLightDir", dir.x, dir.y, dir.z, 0.0f);
    SetEffectVector("gBloomVec", bloom.x, bloom.y, bloom.z, 0.0f);
    SetEffectVector("g_vLandLightDir", dir.x, dir.y, dir.z * 0.5f, 0.0f);

    Texture* previous = d->GetRenderTarget();
    const Viewport viewport = d->GetViewport();
    d->SetRenderTarget(m_target.get());
    PushViewAndProjection(m_lightView, m_lightProjection);
    // White fills the float target with 1.0, the farthest depth, so texels that nothing covers
    // count as lit.
    d->Clear(ClearFlag::Target | ClearFlag::ZBuffer | ClearFlag::Stencil, 0xFFFFFFFFu, 1.0f, 0);

    RenderWorldScene(1);

    PopViewAndProjection();
    d->SetRenderTarget(previous);
    // Set after the target, because in Direct3D 9 binding a render target resets the viewport to
    // its full size.
    d->SetViewport(viewport);
    ShadowPassActive = false;
}

void CShadowMap::RenderScenePass() {
    // Copied by value, since the push below changes what the stack tops hold.
    const Matrix projection = *ID::ProjectionTop();
    const Matrix view = *ID::ViewTop();
    Effect* fx = ShadersEnabled ? GetEffect() : nullptr;
    if (fx) {
        fx->SetTexture("g_txShadow", m_target.get());
        fx->SetTexture("g_txScene2", PackTexture(kCloudShadowTexture));
        fx->SetTexture("g_txScene3", PackTexture(kRumpleTexture));
        fx->SetVector("g_vCloudOffset", CloudOffset(DayClock()));
        fx->SetMatrix("g_mWorldToLightProj", WorldToLight());
    }
    PushViewAndProjection(view, projection);
    RenderWorldScene(0);
    PopViewAndProjection();
    // Unbound so that the next shadow pass does not render into a texture still set for reading.
    if (fx) fx->SetTexture("g_txShadow", nullptr);
}

CShadowMap* GetShadowMap() {
    static CShadowMap shadowMap;
    return &shadowMap;
}

bool ShadowMapReady() { return g_shadowMap && g_shadowMap->HasTargets(); }
