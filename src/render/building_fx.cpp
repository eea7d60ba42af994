/*
 * Draws what surrounds a building beyond its model: smoke, flames, sickness beams, dust, and the
 * progress bars and warning icons above it. The two per-building effect functions place things
 * through the current world matrix, so the building's transform must be loaded when they are
 * called. Beams are queued in the renderer on each call, while particles are spawned only when the
 * animation phase has changed. DrawBuildingOverlays instead walks the viewed town and sets up a
 * matrix for each building itself.
 */
#include "render/building_fx.h"

#include <algorithm>
#include <cmath>

#include "core/colour.h"
#include "core/noise.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/town.h"
#include "render/building_models.h"
#include "render/camera.h"
#include "render/icon_atlas.h"
#include "render/immediate_draw.h"
#include "render/particles.h"
#include "render/render_queue.h"
#include "render/renderer.h"
#include "render/textures.h"
#include "world/game.h"
#include "world/game_clock.h"

namespace ID = ImmediateDraw;

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
// Bit 3: the texture scrolls at a fifth of the clock; bit 4: at half of it.
constexpr uint32_t kBeamSlowScroll = 8, kBeamFastScroll = 16;

// Clears the alpha byte and keeps the colour: 0xFF804000 becomes 0x00804000.
uint32_t Transparent(uint32_t argb) { return argb & 0x00FFFFFFu; }

// The chimney of the Workshop model, and the seven points of the trunk's crown.
const Vec3 kChimney(0.0f, -1.05f, 2.2f);
// One tip at height 2, a triangle of points at 1.5 and another, turned the opposite way, at 1.
const Vec3 kCrown[7] = {{0, 0, 2},        {-0.261f, 0.15f, 1.5f},   {0.261f, 0.15f, 1.5f},
                        {0, -0.3f, 1.5f}, {-0.19575f, -0.1125f, 1}, {0.19575f, -0.1125f, 1},
                        {0, 0.3f, 1}};

// A point of the building's footprint at half its model box, in the world.
Vec3 FootprintPoint(const float* box) {
    // The box holds the minimum x, y, z and then the maximum, so -1 to 1 on an axis yields points
    // from -0.5 to 0.5.
    const float x = CosmeticRandRange(box[0], box[3]);
    const float y = CosmeticRandRange(box[1], box[4]);
    return ID::TransformPoint(Vec3(x / 2.0f, y / 2.0f, 0.0f));
}

// Only queues the beam for the renderer; without a renderer it is dropped silently.
void AddBeam(const Vec3& from, const Vec3& to, uint32_t colour1, uint32_t colour2, float width,
             uint32_t flags, float phase) {
    CRenderer* r = GetRenderer();
    if (!r) return;
    BeamEntry beam;
    beam.start = from;
    beam.end = to;
    beam.colour1 = colour1;
    beam.colour2 = colour2;
    beam.width = width;
    beam.flags = flags;
    beam.phase = phase;
    r->AddBeam(beam);
}

// Two flames from the footprint toward the camera up to above the roof: a wide yellow outer one
// and a narrow red inner one, their textures scrolling from the building's own phase.
void Flames(const Building& b, const Vec3& origin, const float* box, float height, float root) {
    // This random point only sets the direction to the camera. The flames themselves start at the
    // origin, slightly jittered and moved one unit along that direction.
    const Vec3 q = FootprintPoint(box);
    const Vec3 toCamera = Vec3Normalize(CameraPosition() - q);
    const Vec3 start = origin + 0.05f * RandomVec() + toCamera;
    const Vec3 up = CameraUp();
    const Vec3 lean = origin + Vec3(1.0f + 2.0f * up.x, 2.0f * up.y, 0.0f);
    const float outerHeight = 1.5f + CosmeticUnit() / 2.0f + height;
    // root is the square root of the building size, so a size of 4 doubles the width a size of 1
    // would get.
    const float outerWidth = (4.0f + CosmeticUnit()) * root;
    AddBeam(start, lean + Vec3(0, 0, outerHeight), Transparent(PackColourRGB(0.5f, 0.5f, 0.0f)),
            PackColourRGB(0.25f, 0.125f, 0.0f), outerWidth, kBeamFastScroll, b.Phase);
    const float innerHeight = 1.0f + CosmeticUnit() / 2.0f + height;
    const float innerWidth = (2.0f + CosmeticUnit()) * root;
    // The half-step phase offset keeps the inner texture from scrolling in line with the outer
    // one.
    AddBeam(start, lean + Vec3(0, 0, innerHeight), Transparent(PackColourRGB(0.5f, 0.0f, 0.0f)),
            PackColourRGB(0.25f, 0.0f, 0.0f), innerWidth, kBeamFastScroll, b.Phase + 0.5f);
}

void ProgressBar(const Building& b) {
    ID::Disable(IM_BLEND);
    // f sets the right edge of the light bar: 0.25 puts it at -0.5, a quarter of the way from -1
    // to 1. The clamp keeps it inside the dark backing, which is 0.05 larger on each side.
    const float f = std::clamp(float(b.Progress) / float(b.BuildTime), 0.0f, 1.0f);
    ID::ColourARGB(0xFF222222u);
    ID::Begin(IM_QUADS);
    ID::Vertex2(-1.05f, -1.15f);
    ID::Vertex2(1.05f, -1.15f);
    ID::Vertex2(1.05f, -0.85f);
    ID::Vertex2(-1.05f, -0.85f);
    ID::End();
    ID::ColourARGB(0xFFAAAAAAu);
    ID::Begin(IM_QUADS);
    ID::Vertex2(-1.0f, -1.1f);
    ID::Vertex2(-1.0f + 2.0f * f, -1.1f);
    ID::Vertex2(-1.0f + 2.0f * f, -0.9f);
    ID::Vertex2(-1.0f, -0.9f);
    ID::End();
}

void WarningIcon(int icon, uint32_t colour) {
    ID::Enable(IM_BLEND);
    Texturehandler* handler = Texturehandler::Get();
    ID::BindTexture(IM_TEXTURE, handler ? handler->gettextureid(TEX_ICONS) : -1);
    const IconRect& r = Icon(icon);
    // The icon's centre swings between 0.75 and 1.25 above the building's position.
    const float bob = 0.25f * float(std::sin(4.0 * GetAnimTime())) + 1.0f;
    ID::ColourARGB(colour);
    ID::Begin(IM_QUADS);
    ID::TexCoord2(r.ua, r.vb);
    ID::Vertex2(-0.5f, bob - 0.5f);
    ID::TexCoord2(r.ub, r.vb);
    ID::Vertex2(0.5f, bob - 0.5f);
    ID::TexCoord2(r.ub, r.va);
    ID::Vertex2(0.5f, bob + 0.5f);
    ID::TexCoord2(r.ua, r.va);
    ID::Vertex2(-0.5f, bob + 0.5f);
    ID::End();
    // Unbinds the icon sheet so that the next building's untextured bar is not drawn with it.
    ID::BindTexture(IM_TEXTURE, -1);
}

} // namespace

unsigned SicknessBeamColour(int illness) {
    return Transparent(illness == 1 ? PackColourRGB(0.0f, 0.4f, 0.1f)
                                    : PackColourRGB(0.4f, 0.0f, 0.1f));
}

void DrawBuildingEffects(int type, int phase, bool active) {
    if (type == BT_Workshop) {
        if (!active || !IsAnimPhaseChanged()) return;
        // Smoke comes in two bursts, phases below 100 and 150 to 199, with a pause between them
        // and none from 200 on.
        if (phase < 100 || (phase >= 150 && phase < 200))
            CParticleSystem::Spawn(CSmokeSpawnInd::Get(), ID::TransformPoint(kChimney),
                                   Vec3(0, 0, 1));
    } else if (type == BT_Trunk) {
        const Vec3 at = ID::WorldTop()->TranslationRow();
        // The noise depends only on position, so a trunk that stays put keeps its tint from frame
        // to frame.
        const float vn = ValueNoise(at.x * 536.1236f, at.y * 373.317f, false);
        ID::ColourARGB(PackColour(0.25f * vn + 0.75f, 0.3f * vn + 0.7f, 0.3f * vn + 0.7f, 0.3f));
        ID::Begin(IM_POINTS);
        for (const Vec3& p : kCrown) ID::Vertex3v(p);
        ID::End();
    }
}

void DrawBuildingHazardEffects(const Building& b) {
    const Vec3 origin = ID::TransformPoint(Vec3(0, 0, 0));
    const CRenderItem* model = BuildingModel(b.Type);
    // Stands in for the model's bounds when the type has no model, so the footprint points still
    // have a range.
    static const float kUnitBox[6] = {-1, -1, 0, 1, 1, 1};
    const float* box = model ? model->Bounds() : kUnitBox;
    const float height = b.ModelHeight();
    // At least 1, so that a burning or unused building gives off at least one puff. The same
    // number widens the flames.
    const int n = std::max(1, b.TypeRow().BuildingSize);
    const Vec3 look = CameraLook();

    if (b.Illness != 0)
        AddBeam(origin - look, ID::TransformPoint(Vec3(0, 0, 5)) - look,
                SicknessBeamColour(b.Illness), kOpaqueBlack, 4.0f, kBeamSlowScroll, 0.0f);
    const bool burning = b.FireCounter > 0;
    if (burning) Flames(b, origin, box, height, std::sqrt(float(n)));

    if (!IsAnimPhaseChanged()) return;
    // Fire takes precedence over disuse: a burning building gives smoke and no dust. Illness is
    // tested separately below and can add its cloud to either.
    if (burning) {
        const Vec3 q = FootprintPoint(box);
        // Drawn once per burst, so all n puffs share one start point and one velocity.
        const Vec3 j = 0.0125f * RandomVec();
        for (int i = 0; i < n; ++i)
            CParticleSystem::Spawn(CSmokeSpawn::Get(), q + Vec3(0, 0, 0.75f * height),
                                   Vec3(0.25f, 0.0f, 1.0f) + j);
    } else if (b.OutOfUse) {
        const Vec3 q = FootprintPoint(box);
        for (int i = 0; i < n; ++i) SpawnDust(q + Vec3(0, 0, 0.75f * height));
    }
    if (b.Illness != 0) {
        const Vec3 p = ID::TransformPoint(Vec3(0, 0, 0.5f));
        if (b.Illness == 1)
            CParticleSystem::Spawn(CSmokeSpawnSick::Get(), p, Vec3(0, 0, 1));
        else
            SpawnPlagueCloud(p);
    }
}

void DrawBuildingOverlays() {
    const Game* game = GetGame();
    const Town* town = game ? game->GetViewedTown() : nullptr;
    if (!town) return;
    ID::Disable(IM_TEXTURE);
    ID::Disable(IM_DEPTH_TEST); // depth function always
    const CGameCam* cam = GetGameCam();
    for (const Building* b : town->Buildings) {
        // Skipped before the push, so the matrix stack stays balanced.
        if (b->Sink > 1e-9f) continue;
        ID::PushMatrix();
        ID::Translate(b->Position[0], b->Position[1], b->Position[2]);
        // Applied after the translation, so the flat bar and icon turn about the building's own
        // position to face the camera.
        if (cam) cam->ApplyViewRotation();
        if (!b->IsComplete()) {
            ProgressBar(*b);
        } else {
            // -1 means no warning. Icon and colour are preset because WarningText reports through
            // these pointers; the text itself is not wanted here.
            int icon = -1;
            int colour = int(0xFFFF0000u);
            b->WarningText(*town, &icon, nullptr, &colour);
            if (icon != -1) WarningIcon(icon, uint32_t(colour));
        }
        // Every building pushed a matrix, with or without a bar or an icon.
        ID::PopMatrix();
    }
    // Bars and icons leave their own colour set, so white is put back for whatever is drawn next.
    ID::ColourARGB(0xFFFFFFFFu);
}
