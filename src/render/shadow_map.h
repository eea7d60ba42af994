#pragma once
// The sun and the two scene passes of every frame. The shadow pass draws the current view's scene
// in depth mode, as the sun sees it, into a 1024 x 1024 single-channel float target; the scene
// pass then draws the picture with that target bound, so the effect darkens what the sun does not
// reach and lays drifting cloud shadows over the land.
//
// The sun of the location view circles the land-grid centre once every 360 game days, low in the
// south-west of its circle half the year and high the other half; the world map has a fixed light.
// Both passes hand the drawing to RenderWorldScene (render/world_scene.h) with a pass flag, and
// both follow the game's day clock, so sun and clouds stand still while the game is paused.
//
// The target is size-independent but lives on the device: made on every device reset, released
// on every loss (the render target carries its own depth buffer). Without a target, or with
// shaders off, the shadow pass does nothing and the scene is drawn unshadowed.
//
//   GetShadowMap()->RenderShadowPass();   // after the scene projection and view are set
//   GetShadowMap()->RenderScenePass();

#include <memory>

#include "platform/gfx/math.h"

class Texture;

inline constexpr int kShadowMapSize = 1024;
inline constexpr float kShadowFieldOfView = 0.5235987f; // pi / 6
inline constexpr float kShadowNear = 1.0f;
inline constexpr float kShadowFar = 600.0f;
inline constexpr const char* kCloudShadowTexture = "Tex/CloudShadow.BMP";
inline constexpr const char* kRumpleTexture = "Tex/Rumple.BMP";

// Where the sun stands, what it looks at and the way from that point towards it (unit length).
struct SunState {
    Vec3 position;
    Vec3 target;
    Vec3 direction;
};
// The sun at a day clock: circling (126, 126) at radius 100 in the location view, fixed in the
// world map.
SunState SunAt(double dayClock, bool worldMap);
// The sun of the last shadow pass.
const SunState& CurrentSun();
// The luminance weights of the bloom's bright pass: dimmer while the sun stands high.
Vec4 BloomWeights(const SunState& sun, bool worldMap);
// "g_vCloudOffset" at a day clock: the drift of the cloud shadows (x along, y across, z density).
Vec4 CloudOffset(double dayClock);

class CShadowMap {
public:
    CShadowMap();
    ~CShadowMap();
    CShadowMap(const CShadowMap&) = delete;
    CShadowMap& operator=(const CShadowMap&) = delete;

    // On device reset: the target, then the light projection. False (nothing made) when the device
    // refuses the target or there is no device.
    bool CreateTargets();
    // On device loss.
    void ReleaseTargets();

    void RenderShadowPass();
    void RenderScenePass();

    Texture* Target() const { return m_target.get(); }
    bool HasTargets() const { return m_target != nullptr; }
    const Matrix& LightView() const { return m_lightView; }
    const Matrix& LightProjection() const { return m_lightProjection; }
    // light view x light projection: world space to the sun's clip space.
    Matrix WorldToLight() const;

private:
    std::unique_ptr<Texture> m_target;
    Matrix m_lightProjection;
    Matrix m_lightView;
};

// The one shadow map, made on first use.
CShadowMap* GetShadowMap();
// True when the shadow map has its target.
bool ShadowMapReady();
