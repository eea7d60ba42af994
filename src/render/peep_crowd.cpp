#include "render/peep_crowd.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "core/random.h"
#include "economy/town.h"
#include "render/camera.h"
#include "render/immediate_draw.h"
#include "render/land_grid.h"
#include "render/particles.h"
#include "render/shadow_map.h"
#include "render/textures.h"
#include "render/view_frustum.h"
#include "world/game.h"

namespace ID = ImmediateDraw;

namespace {

CPeepCrowd* g_crowd = nullptr;

float Ground(const Vec3& p) { return GetLandGrid()->HeightAt(p); }

} // namespace

CPeepCrowd::CPeepCrowd() { g_crowd = this; }

CPeepCrowd::~CPeepCrowd() {
    if (g_crowd == this) g_crowd = nullptr;
}

void CPeepCrowd::Clear() { m_count = 0; }

Vec3 CPeepCrowd::Centre() {
    return {CLandGrid::kCentre, CLandGrid::kCentre, CLandGrid::kHeightScale * 255.0f / 2.0f};
}

void CPeepCrowd::PickTarget(Walker& w) {
    const Vec3 centre = Centre();
    Vec3 t = w.from + 3.0f * RandomVec();
    const Vec3 d = t - centre;
    const float flat = std::hypot(d.x, d.y);
    if (flat > kRadius) t = centre + d * (kRadius / flat);
    t.z = Ground(t);
    w.target = t;
    w.progress = 0.0f;
    w.speed = 25.0f * (0.075f + 0.075f * CosmeticUnit());
}

void CPeepCrowd::Update(float days) {
    const Game* game = GetGame();
    const Town* town = game ? game->GetViewedTown() : nullptr;
    if (!town) {
        m_count = 0;
        return;
    }
    const int wanted = std::min(kCapacity, town->PopulationTotal() / 2);
    const Vec3 centre = Centre();
    for (int i = m_count; i < wanted; ++i) {
        Walker& w = m_walkers[i];
        w.follower = i >= 1 && CosmeticRand() % 3 == 0;
        Vec3 p;
        if (w.follower) {
            p = m_walkers[i - 1].from + 2.0f * RandomVec();
            const Vec3 r = RandomVec();
            w.target = Vec3(0.5f * r.x, 0.5f * r.y, 0.0f);
        } else {
            p = centre + 36.0f * RandomVec();
        }
        p.z = Ground(p);
        w.from = p;
        w.position = p;
        if (!w.follower) {
            PickTarget(w);
            w.progress = CosmeticUnit();
        }
        int k = CosmeticRand() % 7;
        if (k == 3) k = 7; // the fourth cell of the first row holds the shadow
        w.u = float(k % 4) * 0.25f;
        w.v = float(k / 4) * 0.5f;
    }
    m_count = wanted;

    for (int i = 0; i < m_count; ++i) {
        Walker& w = m_walkers[i];
        w.progress += days * w.speed;
        Vec3 goal;
        float rate = 0.1f;
        if (w.follower && i >= 1) {
            goal = m_walkers[i - 1].position + w.target;
            rate = 2.0f;
        } else {
            // The goal stays on the leg: a long step at high speed must not throw it past the end.
            const float along = std::min(w.progress, 1.0f);
            goal = w.from * (1.0f - along) + w.target * along;
        }
        // An easing toward the goal; a step of more than the whole way would overshoot and turn
        // the walker back and forth, so it is held at 1.
        const float step = std::min(rate * days, 1.0f);
        w.position = w.position * (1.0f - step) + goal * step;
        w.position.z = Ground(w.position);
        if (!w.follower && w.progress > 1.0f) {
            w.from = w.target;
            PickTarget(w);
        }
    }
}

void CPeepCrowd::Render() {
    if (m_count == 0) return;
    Texturehandler* handler = Texturehandler::Get();
    static int slot = -1;
    if (handler && (slot < 0 || handler->Find(slot) != "Tex/Peep.BMP"))
        slot = handler->LoadFile("Tex/Peep.BMP");
    ID::BindTexture(IM_TEXTURE, handler ? slot : -1);
    ID::Enable(IM_BLEND);
    ID::BlendFunc(IM_SRC_ALPHA, IM_INV_SRC_ALPHA);
    ID::Enable(IM_ALPHA_TEST);
    Device* d = ID::GetDevice();

    const Vec3 h = CameraRight() * -0.125f;
    Matrix light;
    if (!MatrixInverse(GetShadowMap()->LightView(), light)) light = MatrixIdentity();
    const Vec3 l0(light(0, 0), light(0, 1), light(0, 2));
    const Vec3 l2(light(2, 0), light(2, 1), light(2, 2));
    const Vec3 sd(1.5f * l2.x, 1.5f * l2.y, 0.0f);
    const Vec3 sw = 0.15f * l0;

    // Walkers the camera cannot see are left out: a figure and its shadow stay within 2 units of
    // its feet (the shadow reaches 1.5 away from the sun, the figure is 0.5 tall).
    const ViewFrustum view = CurrentViewFrustum();
    int seen = 0;
    for (int i = 0; i < m_count; ++i)
        if (!CullingEnabled || view.SphereVisible(m_walkers[i].position, 2.0f)) m_seen[seen++] = i;
    const std::span<const int> shown(m_seen, size_t(seen));

    // Shadows: the picture's top-right quarter cell stretched away from the sun.
    ID::DepthMask(false);
    ID::ColourARGB(0xFFFFFFFFu);
    ID::Begin(IM_QUADS);
    for (int i : shown) {
        const Vec3 b = m_walkers[i].position + Vec3(0, 0, 0.05f);
        ID::TexCoord2(0.75f, 0.0f);
        ID::Vertex3v(b + sw - sd * 0.25f);
        ID::TexCoord2(0.75f, 0.25f);
        ID::Vertex3v(b + sw + sd);
        ID::TexCoord2(1.0f, 0.25f);
        ID::Vertex3v(b - sw + sd);
        ID::TexCoord2(1.0f, 0.0f);
        ID::Vertex3v(b - sw - sd * 0.25f);
    }
    ID::End();
    ID::DepthMask(true);

    // Figures 0.25 wide and 0.5 tall, standing on the ground and turned to the camera.
    if (d) d->SetRenderState(RenderState::AlphaRef, 72);
    ID::Begin(IM_QUADS);
    const Vec3 up(0, 0, 0.5f);
    for (int i : shown) {
        const Walker& w = m_walkers[i];
        const Vec3& p = w.position;
        ID::TexCoord2(w.u, w.v);
        ID::Vertex3v(p - h);
        ID::TexCoord2(w.u, w.v + 0.5f);
        ID::Vertex3v(p - h + up);
        ID::TexCoord2(w.u + 0.25f, w.v + 0.5f);
        ID::Vertex3v(p + h + up);
        ID::TexCoord2(w.u + 0.25f, w.v);
        ID::Vertex3v(p + h);
    }
    ID::End();
    if (d) d->SetRenderState(RenderState::AlphaRef, 1);
}

CPeepCrowd* GetPeepCrowd() { return g_crowd; }
