/*
 * Draws one pass of the town view, either the shadow pass or the picture pass, as ShadowPassActive
 * tells. Building models are queued while the town's buildings are walked and reach the device
 * when the renderer's queue is flushed, whereas outlines, effects and site squares go out at once
 * through the immediate layer. Points among the effects are caught by an end hook, stored as stars
 * in world space and drawn near the end of the picture pass. The roads are kept between frames
 * under a memo that a global flag can overrule. The construction pose is worked out afresh from a
 * building's progress wherever it is needed, so outlines and models agree on what stands.
 */
#include "render/location_scene.h"

#include <algorithm>
#include <cmath>

#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/town.h"
#include "platform/gfx/effect.h"
#include "render/building_fx.h"
#include "render/building_models.h"
#include "render/camera.h"
#include "render/floating_text.h"
#include "render/font.h"
#include "render/immediate_draw.h"
#include "render/land_grid.h"
#include "render/particles.h"
#include "render/peep_crowd.h"
#include "render/picking.h"
#include "render/render_flags.h"
#include "render/render_queue.h"
#include "render/renderer.h"
#include "render/roads.h"
#include "render/textures.h"
#include "render/view_frustum.h"
#include "render/water.h"
#include "ui/pointer_state.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "world/player.h"

// Stays set until a picture pass with a viewed town and a road system rebuilds the roads, so a
// request made during a shadow pass is not lost.
unsigned char RenderLocationSceneRebuild = 0;

namespace ID = ImmediateDraw;

namespace {

// The haze of the picture pass: from 110 units out, full at 420, at most 55 %.
constexpr float kHazeStart = 110.0f, kHazeEnd = 420.0f, kHazeStrength = 0.55f;

// The key under which the roads were last built. A change of town or of day rebuilds them; built
// tells a real key from the empty one, whose null town and day 0 are mere defaults.
struct RoadMemo {
    const Town* town = nullptr;
    int day = 0;
    bool built = false;
} g_roadMemo;

void SetCull(Cull cull) {
    if (Device* d = ID::GetDevice()) d->SetRenderState(RenderState::CullMode, uint32_t(cull));
}

// Without a human player the cash is 0, so anything that costs money counts as too dear.
float HumanCash(const Game& game) {
    const PlayerHuman* human = game.GetHuman();
    return human ? human->GetCash() : 0.0f;
}

// Changes the top matrix in place, so callers push first. The move comes before the turn: the
// model then turns about its own origin and not about the world's.
void PlaceAt(const Building& b) {
    ID::Translate(b.Position[0], b.Position[1], b.Position[2]);
    ID::Rotate(b.Facing, 0, 0, 1);
    ID::Normal3(1, 0, 0);
}

// Belongs after PlaceAt, and outside the scaffold's matrix, so that the building alone goes down.
// Squaring makes the start slow: at height 8 a Sink of 0.5 lowers it by 2, a Sink of 1 by the full
// 8.
void SinkBy(const Building& b) {
    if (b.Sink > 0.0f) ID::Translate(0, 0, -b.Sink * b.Sink * b.ModelHeight());
}

// Runs before the queue is flushed, so the buildings are drawn over their enlarged outlines.
// Lighting is off meanwhile and comes back on for the models.
void DrawOutlines(const Game& game, const Town& town) {
    Texturehandler* handler = Texturehandler::Get();
    const float cash = HumanCash(game);
    const bool demolish = game.buildCursor == BUILD_CURSOR_DEMOLISH;
    ID::Disable(IM_LIGHTING);
    for (const Building* b : town.Buildings) {
        const bool selected = town.SelectedBuilding == b;
        // The outline is the building's own model enlarged, which the building then covers; while
        // only the scaffold stands there is nothing to cover it and it would show as a solid
        // silhouette (the pointer passing over a fresh site selects it).
        if (!ConstructionPoseOf(*b).buildingStands) continue;
        const char* texture = OutlineTextureOf(*b, selected, demolish, cash);
        CRenderItem* item = texture ? BuildingModel(b->Type) : nullptr;
        if (!item) continue;
        ID::PushMatrix();
        PlaceAt(*b);
        SinkBy(*b);
        if (handler) handler->Bind(handler->LoadFile(texture), 0);
        item->DrawOutline(selected ? 1 : 0);
        ID::PopMatrix();
    }
    ID::Enable(IM_LIGHTING);
}

// Whether the building placed on the world top reaches into the view. The sphere is its model's,
// widened for the scaffold (5 % wider than the model) and for the sinking or lifting by up to the
// model's height, so a building is only left out when no part of it can show.
bool ReachesIntoView(const ViewFrustum* view, const Building& b) {
    // A null view also leaves item null, so both "no culling wanted" and "no model to measure" end
    // as visible.
    const CRenderItem* item = view ? BuildingModel(b.Type) : nullptr;
    if (!item) return true;
    float sphere[4];
    item->BoundingSphere(sphere);
    // Reads the top matrix, so the call belongs after PlaceAt and before the scaffold's lift and
    // scale. The radius is used unscaled, which holds because PlaceAt only moves and turns.
    const Vec3 centre = Vec3TransformCoord(Vec3(sphere[0], sphere[1], sphere[2]), *ID::WorldTop());
    // With a model radius of 10 and a height of 8 the tested radius is 1.1 x 10 + 8 = 19.
    return view->SphereVisible(centre, 1.1f * sphere[3] + b.ModelHeight());
}

// Queues the building's model and scaffold (only when they can show in `view`; null: always, as
// the shadow pass wants) and draws its effects, which may drift into the view wherever it stands.
void QueueBuilding(Building& b, int index, bool main, int phase, const ViewFrustum* view) {
    ID::PushMatrix();
    PlaceAt(b);
    if (main) PickBuilding(b, index);
    const ConstructionPose pose = ConstructionPoseOf(b);
    // Tested once, in the building's own frame, and used for both scaffold and building; the
    // margin in the test covers the lift and the sinking applied further down.
    const bool seen = ReachesIntoView(view, b);
    if (pose.underConstruction) {
        ID::PushMatrix();
        ID::Translate(0, 0, b.ModelHeight() * pose.scaffoldLift);
        const CRenderItem* item = BuildingModel(b.Type);
        const CRenderItem* scaffold = BuildingModel(kScaffoldType);
        if (item && scaffold) {
            float k[3];
            for (int i = 0; i < 3; ++i) {
                // Stretches the scaffold on each axis to 1.05 times the building's extent: 6 for
                // the building against 4 for the scaffold gives 1.05 x 6 / 4 = 1.575. An axis
                // where the scaffold has no extent keeps scale 1, which avoids dividing by zero.
                const float s = scaffold->Bounds()[3 + i];
                k[i] = s != 0.0f ? 1.05f * item->Bounds()[3 + i] / s : 1.0f;
            }
            // The scale follows the lift, so the lift stays in multiples of the building's real
            // height and is not stretched too.
            ID::Scale(k[0], k[1], k[2]);
        }
        if (seen) QueueBuildingModel(kScaffoldType);
        DrawBuildingEffects(kScaffoldType, phase, true);
        ID::PopMatrix();
    }
    // In the second half of construction both blocks run, the scaffold around the standing
    // building. The pop above has removed lift and scale, so the building starts from its plain
    // placement.
    if (pose.buildingStands) {
        SinkBy(b);
        if (seen) QueueBuildingModel(b.Type);
        if (main) {
            DrawBuildingEffects(b.Type, phase, true);
            DrawBuildingHazardEffects(b);
        }
    }
    ID::PopMatrix();
}

void QueuePreview(const Game& game) {
    const int type = BuildKeyType(game.buildCursor);
    const BuildingType* row = GetBuildingType(type);
    const float n = row ? float(std::max(1, row->BuildingSize)) : 1.0f;
    // The hovered cell is the footprint's low corner, and o moves from that cell's middle to the
    // middle of the footprint. For size 2 and hoverSiteX 3 it is 0.5, giving 4 cells, the line
    // between cells 3 and 4; for size 1 it is 0, giving 3.5.
    const float o = n / 2.0f - 0.5f;
    Vec3 centre((float(game.hoverSiteX) + 0.5f + o) * SiteCellSize,
                (float(game.hoverSiteY) + 0.5f + o) * SiteCellSize, 0.0f);
    // Needs x and y already at the footprint's middle, since the land height is looked up there.
    centre.z = GetLandGrid()->HeightAt(centre);
    ID::PushMatrix();
    ID::TranslateV(centre);
    ID::Rotate(BuildingFacing(centre.x, centre.y) + 90.0f * float(game.cursorRotation), 0, 0, 1);
    QueueBuildingModel(type);
    DrawBuildingEffects(type, 0, false);
    ID::PopMatrix();
}

// Emits four vertices, so it belongs between Begin(IM_QUADS) and End, with the colour set
// beforehand. The square is flat at the land height of its middle plus 0.2; on a slope its corners
// do not follow the ground.
void SquareQuad(int i, int j) {
    const Vec3 c(SiteGridCentre(i), SiteGridCentre(j), 0.0f);
    const float h = GetLandGrid()->HeightAt(c) + 0.2f;
    ID::Vertex3(c.x - 1.5f, c.y - 1.5f, h);
    ID::Vertex3(c.x - 1.5f, c.y + 1.5f, h);
    ID::Vertex3(c.x + 1.5f, c.y + 1.5f, h);
    ID::Vertex3(c.x + 1.5f, c.y - 1.5f, h);
}

void DrawSiteSquares(const Game& game, const Town* town) {
    ID::Disable(IM_LIGHTING);
    ID::Enable(IM_BLEND);
    ID::BlendFunc(IM_SRC_ALPHA, IM_INV_SRC_ALPHA);
    // Without the depth test neither slopes nor buildings hide the squares, and without depth
    // writes the squares hide nothing drawn later.
    ID::Disable(IM_DEPTH_TEST);
    ID::DepthMask(false);
    if (Device* d = ID::GetDevice()) {
        // Colour and alpha from the vertices (the stage's own default would take the missing
        // texture's opaque white alpha).
        d->SetTexture(0, nullptr);
        d->SetTextureStageState(0, TextureStageState::ColorOp, uint32_t(TextureOp::SelectArg1));
        d->SetTextureStageState(0, TextureStageState::ColorArg1, uint32_t(TextureArg::Diffuse));
        d->SetTextureStageState(0, TextureStageState::AlphaOp, uint32_t(TextureOp::SelectArg1));
        d->SetTextureStageState(0, TextureStageState::AlphaArg1, uint32_t(TextureArg::Diffuse));
    }
    if (town && !PointerOverUI && game.buildCursor == BUILD_CURSOR_DEMOLISH) {
        const int i = SiteUnderCursor();
        // The range check covers both a pointer over no building and an index beyond the list.
        if (i >= 0 && i < int(town->Buildings.size())) {
            const Building& b = *town->Buildings[size_t(i)];
            const int n = std::max(1, b.TypeRow().BuildingSize);
            // The alpha swings between 0.1 and 0.3, so the red footprint pulses without vanishing.
            ID::Colour4(1, 0, 0, 0.1f * float(std::sin(8.0 * GetAnimTime())) + 0.2f);
            ID::Begin(IM_QUADS);
            for (int x = 0; x < n; ++x)
                for (int y = 0; y < n; ++y) SquareQuad(b.CellX + x, b.CellY + y);
            ID::End();
        }
    }
    if (game.IsPlacingBuilding() && town) {
        const int type = BuildKeyType(game.buildCursor);
        const BuildingType* row = GetBuildingType(type);
        const int n = row ? std::max(1, row->BuildingSize) : 1;
        // A missing type row, too little cash or a missing resource site turns the whole footprint
        // to the taken colour. Otherwise the cells are asked one by one, so a single blocked cell
        // stands out among free ones.
        const bool affordable = row && row->Cost <= HumanCash(game) &&
                                town->HasResourceSite(BuildKeyResourceGood(game.buildCursor));
        ID::Begin(IM_QUADS);
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y) {
                const int i = game.hoverSiteX + x, j = game.hoverSiteY + y;
                ID::ColourARGB(affordable && town->CanPlaceAt(1, i, j) ? kSiteFreeColour
                                                                       : kSiteTakenColour);
                SquareQuad(i, j);
            }
        ID::End();
    }
    // Puts texture times vertex colour back; left as set above, later textured drawing would show
    // plain vertex colours.
    if (Device* d = ID::GetDevice()) {
        d->SetTextureStageState(0, TextureStageState::ColorOp, uint32_t(TextureOp::Modulate));
        d->SetTextureStageState(0, TextureStageState::ColorArg1, uint32_t(TextureArg::Texture));
        d->SetTextureStageState(0, TextureStageState::AlphaOp, uint32_t(TextureOp::Modulate));
        d->SetTextureStageState(0, TextureStageState::AlphaArg1, uint32_t(TextureArg::Texture));
    }
    ID::Enable(IM_DEPTH_TEST);
    ID::DepthMask(true);
    ID::ColourARGB(0xFFFFFFFFu);
}

// The effect keeps its values between passes, so the shadow pass has to write strength 0 itself
// instead of skipping the call. The eye is the translation row of the inverted view matrix, which
// is the camera's place in the world.
void SetHaze(Effect* fx, bool on) {
    if (!fx) return;
    fx->SetVector("gFog", Vec4(kHazeStart, kHazeEnd, on ? kHazeStrength : 0.0f, 0.0f));
    Matrix frame;
    MatrixInverse(*ID::ViewTop(), frame);
    const Vec3 eye = frame.TranslationRow();
    fx->SetVector("g_vEye", Vec4(eye.x, eye.y, eye.z, 1.0f));
}

} // namespace

ConstructionPose ConstructionPoseOf(const Building& b) {
    ConstructionPose pose;
    // Finished buildings and those without a build time keep the default pose, standing without a
    // scaffold; this also keeps the division below from meeting zero.
    if (b.Progress >= b.BuildTime || b.BuildTime <= 0) return pose;
    const float f = float(b.Progress) / float(b.BuildTime);
    // Both branches give 1 at f = 0.5, so the scaffold does not jump when the building appears. At
    // f = 0 the lift is -0.8, at 0.25 it is -0.4, at 0.75 it is -0.5.
    const float k = f < 0.5f ? 1.6f * f + 0.2f : 2.0f - 2.0f * f;
    pose.underConstruction = true;
    pose.scaffoldLift = std::min(k - 1.0f, 0.0f);
    pose.buildingStands = f >= 0.5f;
    return pose;
}

const char* OutlineTextureOf(const Building& b, bool selected, bool demolishTool, float cash) {
    const bool upgradable = b.CanUpgrade();
    const bool affordable = upgradable && float(b.UpgradeCost()) <= cash;
    // The order of the tests decides. With an upgrade at 300 and cash of 250, an unselected
    // building gets nothing and a selected one black; with 300 both get TCOL, since equal cash is
    // enough. Red needs the demolish tool and the selection together and then beats the upgrade
    // colours.
    if (!selected && !affordable) return nullptr;
    if (selected && demolishTool) return "GUI/red.bmp";
    if (upgradable) return affordable ? "GUI/TCOL.bmp" : "GUI/black.bmp";
    return "GUI/black.bmp";
}

int SiteNewBuildings(Town& town) {
    int sited = 0;
    for (Building* b : town.Buildings) {
        // A building counts as unplaced only when both coordinates hold the marker, so those
        // already sited cost just this test on later calls. The list must not grow or shrink
        // inside PositionBuilding while this loop walks it.
        if (b->CellX != UnplacedCell || b->CellY != UnplacedCell) continue;
        town.PositionBuilding(b);
        ++sited;
    }
    return sited;
}

void RenderLocationScene() {
    Game* game = GetGame();
    if (!game) return;
    const bool main = !ShadowPassActive;
    Device* d = ID::GetDevice();
    Effect* fx = ShadersEnabled ? GetEffect() : nullptr;
    if (main) {
        // Starts a fresh pick before QueueBuilding offers the buildings one by one.
        BeginBuildingPick();
        StoreViewPosition();
    }
    ID::Enable(IM_DEPTH_TEST);
    ID::DepthMask(true);
    if (!fx) {
        ID::Disable(IM_FOG);
    } else if (main) {
        ID::Enable(IM_FOG);
        if (d) d->SetRenderState(RenderState::FogColor, kFogColour);
    }
    SetHaze(fx, main);
    if (game->viewMode != VIEW_WORLDMAP) GetLandGrid()->DrawTerrain();
    if (main) ID::Disable(IM_FOG);
    if (d) d->SetTexture(0, nullptr);
    ID::Enable(IM_LIGHTING);
    // From here until the hook is cleared, points ended in the immediate layer become stars, in
    // both passes.
    ID::EndHook = StarPointHook;

    // Four per animation step, wrapped at 360, so the cycle repeats after 90 steps: step 100 gives
    // 400 % 360 = 40.
    const int phase = (GetAnimPhase() * 4) % 360;
    Town* town = game->GetViewedTown();
    if (main && town) {
        if (Roads* roads = GetRoads()) {
            if (!g_roadMemo.built || g_roadMemo.town != town || g_roadMemo.day != game->lastDay ||
                RenderLocationSceneRebuild) {
                g_roadMemo = {town, game->lastDay, true};
                RenderLocationSceneRebuild = 0;
                roads->Build(*town);
            }
            roads->Render();
        }
    }
    if (town) {
        if (main) DrawOutlines(*game, *town);
        // The roads take in the buildings sited now at the next frame.
        if (SiteNewBuildings(*town) > 0) RenderLocationSceneRebuild = 1;
        const ViewFrustum view = CurrentViewFrustum();
        for (size_t i = 0; i < town->Buildings.size(); ++i)
            QueueBuilding(*town->Buildings[i], int(i), main, phase,
                          main && CullingEnabled ? &view : nullptr);
        if (main && game->IsPlacingBuilding() &&
            town->CanPlaceAt(game->buildCursor, game->hoverSiteX, game->hoverSiteY))
            QueuePreview(*game);
    }
    SetCull(Cull::CW);
    // Models queued after this point would miss this pass. Flushing here also puts the buildings
    // on screen before the water and the crowd.
    if (CRenderer* r = GetRenderer()) r->Queue().Flush();
    SetCull(Cull::CCW);
    if (main) GetWater().Draw();
    // Cleared before the shadow pass returns below, so that pass does not leave the hook behind
    // either.
    ID::EndHook = nullptr;
    SetCull(Cull::CW);
    if (!main) return;
    if (CPeepCrowd* crowd = GetPeepCrowd()) crowd->Render();
    if (!UIHidden) DrawSiteSquares(*game, town);

    ID::PushMatrix();
    // Star positions were already taken to world space by StarPointHook; a leftover world matrix
    // would move them twice.
    ID::LoadIdentity();
    if (CRenderer* r = GetRenderer()) {
        r->DrawStars();
        r->DrawBeams();
    }
    ID::PopMatrix();
    DrawBuildingOverlays();
    if (const CFloatingText* texts = GetFloatingText()) texts->DrawLocationTexts();
    DrawSceneParticles();
}

void DrawWorldText(const Vec3& point, std::string_view text, bool scaled) {
    const CGameCam* cam = GetGameCam();
    // Growing with distance offsets the shrinking of perspective: scale 1 at 40 units, 2 at 80.
    // Without a camera the text keeps scale 1 and is not turned.
    const float scale = scaled && cam ? Vec3Length(cam->Position() - point) / 40.0f : 1.0f;
    ID::PushMatrix();
    ID::TranslateV(point);
    if (cam) cam->ApplyViewRotation();
    ID::Enable(IM_BLEND);
    Font::DrawCentredColour(text, 0, 0, scale, uint32_t(-1));
    ID::PopMatrix();
}

void StarPointHook() {
    if (ID::Kind() != IM_POINTS) {
        // Shapes other than points are drawn as usual by ending them again. The hook is lifted
        // first, as End would otherwise call it without end.
        ID::EndHook = nullptr;
        ID::End();
        ID::EndHook = StarPointHook;
        return;
    }
    CRenderer* r = GetRenderer();
    const Matrix& world = *ID::WorldTop();
    const D3D_CTN_VERT* v = ID::Vertices();
    for (unsigned i = 0; r && i < ID::Count(); ++i) {
        StarEntry star;
        star.position = Vec3TransformCoord(Vec3(v[i].x, v[i].y, v[i].z), world);
        star.colour = v[i].colour;
        // The colour's top byte carries the size: 255 gives 32, 51 gives 6.4. The points
        // themselves are not drawn here, and without a renderer they are dropped.
        star.size = float(v[i].colour >> 24) * 32.0f / 255.0f;
        r->AddStar(star);
    }
}

// The memo knows its town by address, so emptying it also keeps a new town at a reused address
// from passing for the old one.
void ResetLocationScene() { g_roadMemo = {}; }
