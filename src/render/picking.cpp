/*
 * Works out what the pointer touches in the location view, with a ground point that is ready at
 * once and a building hit gathered while the town is drawn. UpdateLocationPointer fills PickRay,
 * StoreViewPosition turns it into a segment, and BeginBuildingPick has to run before the buildings
 * are tested so that PickBuilding starts from an empty result. SiteUnderCursor joins the two
 * answers. The search state is file-wide, so one search can run at a time.
 */
#include "render/picking.h"

#include "core/ray.h"
#include "economy/building.h"
#include "economy/site_ground.h"
#include "economy/town.h"
#include "render/building_models.h"
#include "render/immediate_draw.h"
#include "render/land_grid.h"
#include "render/mesh_stuffer.h"
#include "render/render_queue.h"
#include "render/screen_layers.h"
#include "world/game.h"

PickRayInfo PickRay;
Vec3 CursorGroundPoint{0.0f, 0.0f, 0.0f};
int HoveredBuilding = -1;

namespace {

constexpr float kPickReach = 512.0f;
constexpr int kLastPickedType = 37;

Vec3 g_pickStart{0, 0, 0};
Vec3 g_pickSegment{0, 0, 0};
int g_bestIndex = -1;
float g_bestDistance = 1e9f;

} // namespace

int SiteUnderCursor() {
    const Game* game = GetGame();
    if (!game || game->IsPlacingBuilding()) return -1;
    const Town* town = game->GetViewedTown();
    if (!town) return -1;
    // The index comes from an earlier pass and the list may have shrunk since, so it is checked
    // against the list again; when it fails, the ground square decides.
    if (HoveredBuilding >= 0 && HoveredBuilding < int(town->Buildings.size()))
        return HoveredBuilding;
    return town->BuildingIndexAt(SiteGridSquare(CursorGroundPoint.x),
                                 SiteGridSquare(CursorGroundPoint.y));
}

void UpdateLocationPointer() {
    Vec3 origin, direction;
    MouseRay(origin, direction);
    Matrix frame;
    // The translation row of the inverted view matrix is the camera's place in the world.
    MatrixInverse(*ImmediateDraw::ViewTop(), frame);
    const Vec3 eye = frame.TranslationRow();
    for (int i = 0; i < 3; ++i) {
        PickRay.origin[i] = origin[i];
        PickRay.direction[i] = direction[i];
        PickRay.eye[i] = eye[i];
    }
    Vec3 hit;
    if (GetLandGrid()->RayHit(eye, eye + direction * kPickReach, hit, nullptr))
        CursorGroundPoint = hit;
    else if (CRay(eye, direction).HitGround(hit))
        CursorGroundPoint = hit; // beyond the land: where the ray meets sea level
    PickRay.ground[0] = CursorGroundPoint.x / SiteCellSize;
    PickRay.ground[1] = CursorGroundPoint.y / SiteCellSize;
    PickRay.ground[2] = CursorGroundPoint.z;
}

void StoreViewPosition() {
    g_pickStart = Vec3(PickRay.eye[0], PickRay.eye[1], PickRay.eye[2]);
    g_pickSegment =
        Vec3(PickRay.direction[0], PickRay.direction[1], PickRay.direction[2]) * kPickReach;
}

void BeginBuildingPick() {
    // The result is taken before the reset below; the other way round would publish -1 on every
    // pass.
    HoveredBuilding = g_bestIndex;
    g_bestDistance = 1e9f;
    g_bestIndex = -1;
}

void PickBuilding(const Building& building, int index) {
    if (building.Type > kLastPickedType) return;
    CRenderItem* item = BuildingModel(building.Type);
    if (!item) return;
    Matrix inverse;
    if (!MatrixInverse(*ImmediateDraw::WorldTop(), inverse)) return;
    // Both ends go into the model's own space, so the mesh vertices can be tested as they are
    // stored, without transforming each one.
    const Vec3 start = Vec3TransformCoord(g_pickStart, inverse);
    const Vec3 end = Vec3TransformCoord(g_pickStart + g_pickSegment, inverse);
    const CRay ray(start, Vec3Normalize(end - start));
    float sphere[4];
    item->BoundingSphere(sphere);
    if (!ray.HitSphere(Vec3(sphere[0], sphere[1], sphere[2]), sphere[3])) return;
    const CMetaDataCTN* mesh = item->MetaData();
    if (!mesh) return;
    // Three vertices make a triangle; a count of 7 tests those starting at 0 and 3 and leaves the
    // odd vertex out.
    for (int i = 0; i + 2 < mesh->count; i += 3) {
        const D3D_CTN_VERT* v = &mesh->vertices[size_t(i)];
        float u = 0, w = 0, t = 0;
        if (!ray.HitTriangle(Vec3(v[0].x, v[0].y, v[0].z), Vec3(v[1].x, v[1].y, v[1].z),
                             Vec3(v[2].x, v[2].y, v[2].z), u, w, t, 0.01f))
            continue;
        if (t < g_bestDistance || g_bestIndex == -1) {
            g_bestDistance = t;
            g_bestIndex = index;
            return;
        }
    }
}

int PickBestIndex() { return g_bestIndex; }
float PickBestDistance() { return g_bestDistance; }

void ResetPicking() {
    HoveredBuilding = -1;
    g_bestIndex = -1;
    g_bestDistance = 1e9f;
    g_pickStart = g_pickSegment = Vec3(0, 0, 0);
    CursorGroundPoint = Vec3(0, 0, 0);
    PickRay = PickRayInfo{};
}
