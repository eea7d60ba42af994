// The town view's passes and pieces through the recording device, over the shipped tables and
// models: the shadow pass into its target before the scene pass, the bloom's quarter targets and
// its order, the sun, road strips between neighbours, scaffolds by construction progress, outline
// colours, the site squares of a preview and the model-table bound.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/data_table.h"
#include "core/pak_file.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/town.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/recording_device.h"
#include "render/bloom.h"
#include "render/building_models.h"
#include "render/immediate_draw.h"
#include "render/land_grid.h"
#include "render/location_scene.h"
#include "render/picking.h"
#include "render/render_flags.h"
#include "render/renderer.h"
#include "render/roads.h"
#include "render/view_frustum.h"
#include "render/shadow_map.h"
#include "render/textures.h"
#include "render/water.h"
#include "ui/pointer_state.h"
#include "world/game.h"
#include "world/player.h"
#include "world/world_map.h"

namespace ID = ImmediateDraw;

namespace {

class TownView : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PakUseFile(KELV_PACK_FILE));
        ID::ResetForTests();
        ID::SetDevice(&device);
        ID::Init();
        ID::DrawingEnabled = true;
        Texturehandler::SetInstance(new Texturehandler(&device)); // the context deletes it
        renderer = std::make_unique<CRenderer>();
        lib = std::make_unique<CSLibrary>();
        game = std::make_unique<Game>();
        game->CreatePlayers();
        GetLandGrid()->SelectCell(TERRAIN_OASIS, 77);
        town = new Town;
        town->Owner = 0;
        town->cell = 77;
        town->RaiseLevel(TownLevelTown);
        game->towns.push_back(std::unique_ptr<Town>(town));
        game->currentTown = 0;
        game->selectedCell = 77;
        game->viewMode = VIEW_LOCATION;
        game->buildCursor = -1;
        ResetPicking();
        ResetLocationScene();
        ShadersEnabled = true;
    }
    void TearDown() override {
        CBloomTargets::Get().Release();
        GetShadowMap()->ReleaseTargets();
        game.reset();
        lib.reset();
        GetLandGrid()->ReleaseChunks();
        TerrainRebuildRequested = true;
        ShadersEnabled = true;
        ShadowPassActive = false;
        CullingEnabled = true;
        ResetPicking();
        ResetLocationScene();
        renderer.reset();
        Texturehandler::SetInstance(nullptr);
        ID::ResetForTests();
    }

    Building* Put(int type, int x, int y) {
        EXPECT_TRUE(town->PlaceBuilding(type, x, y, true)) << type << " at " << x << "," << y;
        return town->Buildings.back();
    }

    // The index of the first call of a kind (with an object when given) from a position on.
    size_t Find(CallKind kind, const void* object, size_t from = 0) const {
        const auto& calls = device.Calls();
        for (size_t i = from; i < calls.size(); ++i)
            if (calls[i].kind == kind && (!object || calls[i].object == object)) return i;
        return calls.size();
    }

    RecordingDevice device{1024, 768};
    std::unique_ptr<CRenderer> renderer;
    std::unique_ptr<CSLibrary> lib;
    std::unique_ptr<Game> game;
    Town* town = nullptr;
};

// Each main pass stores the pointer's ray (the eye and 512 along the ray's direction) as it
// begins, and every building of the pass is tested against that stored segment: the pointer
// moving while the pass draws changes nothing before the next pass. The hit is published when the
// next pass begins, one frame late.
TEST_F(TownView, PickingTestsTheSegmentStoredWhenThePassBegan) {
    Building* b = Put(BT_Tent, 40, 40);
    ASSERT_NE(BuildingModel(b->Type), nullptr);
    const Vec3 at(b->Position[0], b->Position[1], b->Position[2]);
    auto aim = [](Vec3 eye, Vec3 direction) {
        for (int i = 0; i < 3; ++i) {
            PickRay.eye[i] = eye[i];
            PickRay.direction[i] = direction[i];
        }
    };
    auto pickInPlace = [&](int index) {
        ID::PushMatrix();
        ID::Translate(at.x, at.y, at.z);
        ID::Rotate(b->Facing, 0, 0, 1);
        PickBuilding(*b, index);
        ID::PopMatrix();
    };
    const Vec3 down(0.0f, 0.0f, -1.0f);
    const Vec3 above = at + Vec3(0.0f, 0.0f, 50.0f);

    BeginBuildingPick();
    aim(above, down); // straight down onto the tent
    StoreViewPosition();
    aim(at + Vec3(120.0f, 0.0f, 50.0f), down); // the pointer moves on while the pass draws
    pickInPlace(4);
    EXPECT_EQ(PickBestIndex(), 4) << "tested against the stored segment";
    EXPECT_GT(PickBestDistance(), 40.0f);
    EXPECT_LT(PickBestDistance(), 50.0f);
    EXPECT_EQ(HoveredBuilding, -1) << "published only when the next pass begins";

    BeginBuildingPick();
    EXPECT_EQ(HoveredBuilding, 4);
    StoreViewPosition(); // now the moved ray: nothing under it
    aim(above, down);
    pickInPlace(4);
    EXPECT_EQ(PickBestIndex(), -1);
    BeginBuildingPick();
    EXPECT_EQ(HoveredBuilding, -1);
}

TEST_F(TownView, SunAndCloudsFollowTheDayClock) {
    struct Case {
        double day;
        Vec3 sun;
        float bloomK;
    };
    const Case cases[] = {
        {0, {126, 226, 250}, 0.5f}, {180, {126, 26, 120}, 0.76f}, {90, {226, 126, 185}, 0.63f}};
    for (const Case& c : cases) {
        const SunState sun = SunAt(c.day, false);
        EXPECT_NEAR(sun.position.x, c.sun.x, 1e-3) << c.day;
        EXPECT_NEAR(sun.position.y, c.sun.y, 1e-3) << c.day;
        EXPECT_NEAR(sun.position.z, c.sun.z, 1e-3) << c.day;
        const Vec3 toward = Vec3Normalize(c.sun - Vec3(126, 126, 32));
        EXPECT_NEAR(Vec3Dot(sun.direction, toward), 1.0f, 1e-5) << c.day;
        EXPECT_NEAR(BloomWeights(sun, false).y, c.bloomK * 0.59f, 1e-4) << c.day;
    }
    EXPECT_NEAR(BloomWeights(SunAt(0, true), true).y, 0.295f, 1e-6);
    const Vec4 clouds = CloudOffset(60.0);
    EXPECT_NEAR(clouds.x, 0.5f, 1e-5);
    EXPECT_NEAR(clouds.z, 0.25f * std::sin(6.2831853f * 60 / 190) + 0.25f, 1e-5);
}

// The shadow pass draws the buildings into its own target, cleared to white, then the scene pass
// draws terrain, buildings and water into the frame with the shadow map bound.
TEST_F(TownView, ShadowPassThenScenePassWithTheirTargets) {
    Put(BT_House, 40, 40);
    Put(BT_Market, 41, 40);
    ASSERT_TRUE(GetShadowMap()->CreateTargets());
    Texture* target = GetShadowMap()->Target();
    ASSERT_EQ(target->Width(), kShadowMapSize);
    Effect* fx = GetEffect();
    ASSERT_NE(fx, nullptr);

    device.ClearLog();
    GetShadowMap()->RenderShadowPass();
    GetShadowMap()->RenderScenePass();
    const auto& calls = device.Calls();
    const size_t toShadow = Find(CallKind::SetRenderTarget, target);
    ASSERT_LT(toShadow, calls.size());
    const size_t clear = Find(CallKind::Clear, nullptr, toShadow);
    ASSERT_LT(clear, calls.size());
    EXPECT_EQ(calls[clear].b, 0xFFFFFFFFu);
    const size_t back =
        toShadow + 1 +
        (std::find_if(calls.begin() + long(toShadow) + 1, calls.end(),
                      [](const RecordedCall& c) { return c.kind == CallKind::SetRenderTarget; }) -
         (calls.begin() + long(toShadow) + 1));
    ASSERT_LT(back, calls.size());
    EXPECT_EQ(calls[back].object, nullptr);
    // Depth draws in the target: the two buildings, nothing else (no ground, no water).
    int depthDraws = 0, sceneDraws = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        const bool draw = calls[i].kind == CallKind::DrawIndexedPrimitive ||
                          calls[i].kind == CallKind::DrawPrimitive ||
                          calls[i].kind == CallKind::DrawPrimitiveUP;
        if (!draw) continue;
        if (i > toShadow && i < back) {
            ++depthDraws;
            EXPECT_EQ(device.Draws()[calls[i].c].state.renderTarget, target);
        } else if (i > back) {
            ++sceneDraws;
            EXPECT_EQ(device.Draws()[calls[i].c].state.renderTarget, nullptr);
        }
    }
    EXPECT_EQ(depthDraws, 2);
    EXPECT_GT(sceneDraws, 3); // terrain layers, two buildings, water
    EXPECT_FALSE(ShadowPassActive);
    // The sun's parameters were written by the shadow pass; the shadow map is unbound afterwards.
    Vec4 dir;
    ASSERT_TRUE(fx->GetVector(fx->GetParameterByName("g_vLightDir"), dir));
    EXPECT_NEAR(dir.z, SunAt(game->dayClock, false).direction.z, 1e-5);
    EXPECT_EQ(fx->GetTexture(fx->GetParameterByName("g_txShadow")), nullptr);

    // With shaders off, or without its target, the shadow pass draws nothing.
    for (bool shaders : {false, true}) {
        ShadersEnabled = shaders;
        if (shaders) GetShadowMap()->ReleaseTargets();
        device.ClearLog();
        GetShadowMap()->RenderShadowPass();
        EXPECT_EQ(device.DrawCount(), 0u);
        EXPECT_EQ(device.CountCalls(CallKind::SetRenderTarget), 0u);
    }
}

TEST_F(TownView, BloomQuarterTargetsAndOrder) {
    struct Case {
        int w, h, qw, qh;
    };
    for (const Case& c : {Case{1024, 768, 256, 192}, Case{1366, 768, 341, 192}}) {
        device.ResizeBackBuffer(c.w, c.h);
        CBloomTargets& bloom = CBloomTargets::Get();
        bloom.Release();
        ASSERT_TRUE(bloom.Create());
        EXPECT_EQ(bloom.Target(0)->Width(), c.qw);
        EXPECT_EQ(bloom.Target(1)->Height(), c.qh);
        EXPECT_EQ(bloom.Target(2)->Width(), c.w);
    }
    CBloomTargets& bloom = CBloomTargets::Get();
    device.ClearLog();
    bloom.Render();
    const auto& draws = device.Draws();
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(device.CountCalls(CallKind::CopyBackBuffer), 1u);
    EXPECT_EQ(Find(CallKind::CopyBackBuffer, bloom.Target(2)), 0u);
    const Texture* into[4] = {bloom.Target(0), bloom.Target(1), bloom.Target(0), nullptr};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(draws[size_t(i)].state.renderTarget, into[i]) << i;
        EXPECT_EQ(draws[size_t(i)].type, PrimitiveType::TriangleStrip);
    }
    // Only the combine blends, one / one.
    EXPECT_EQ(draws[0].state.renderStates[size_t(RenderState::AlphaBlendEnable)], 0u);
    EXPECT_EQ(draws[3].state.renderStates[size_t(RenderState::AlphaBlendEnable)], 1u);
    EXPECT_EQ(draws[3].state.renderStates[size_t(RenderState::DestBlend)], uint32_t(Blend::One));
    EXPECT_EQ(device.GetRenderState(RenderState::AlphaBlendEnable), 0u);

    // A lost target (a failed creation) leaves the frame alone.
    bloom.Release();
    device.ClearLog();
    bloom.Render();
    EXPECT_EQ(device.DrawCount(), 0u);
    device.ResizeBackBuffer(1024, 768);
}

// Two size-1 buildings side by side share one edge: one strip, oriented by the edge's hash.
TEST_F(TownView, RoadStripBetweenTwoNeighbours) {
    Put(BT_House, 10, 10);
    Roads& roads = *GetRoads(); // the game's
    roads.Build(*town);
    EXPECT_TRUE(roads.Segments().empty()) << "an isolated building lays no track";
    Put(BT_House, 11, 10);
    roads.Build(*town);
    ASSERT_EQ(roads.Segments().size(), 1u);
    const RoadSegment& s = roads.Segments()[0];
    EXPECT_EQ(s.a, (RoadCorner{11, 11}));
    EXPECT_EQ(s.b, (RoadCorner{11, 10}));
    EXPECT_FLOAT_EQ(s.pointA.x, 33.0f);
    EXPECT_FLOAT_EQ(s.pointA.y, 33.6f);
    EXPECT_FLOAT_EQ(s.pointB.y, 29.4f);
    EXPECT_FLOAT_EQ(s.side.x, -3.0f);
    EXPECT_FLOAT_EQ(s.side.y, 0.0f);
    EXPECT_NEAR(s.pointA.z, GetLandGrid()->HeightAt(Vec3(33, 33, 0)) + 0.1f, 1e-4);
    EXPECT_EQ(s.colourA, 0x3FFFFFFFu);
    EXPECT_EQ(s.colourB, 0x3FFFFFFFu);
    const std::vector<RoadSegment> first = roads.Segments();
    roads.Build(*town);
    ASSERT_EQ(roads.Segments().size(), first.size());
    EXPECT_EQ(roads.Segments()[0].pointA.x, first[0].pointA.x);

    // A third building closing an L: the corner (11, 11) now meets two strips.
    Put(BT_House, 11, 11);
    roads.Build(*town);
    EXPECT_EQ(roads.Segments().size(), 2u);
    int doubled = 0;
    for (const RoadSegment& r : roads.Segments())
        doubled += (r.a == RoadCorner{11, 11} && r.colourA == 0x7EFFFFFFu) ||
                   (r.b == RoadCorner{11, 11} && r.colourB == 0x7EFFFFFFu);
    EXPECT_EQ(doubled, 2);

    // Drawn with shaders in one triangle-list draw of six vertices a strip.
    device.ClearLog();
    roads.Render();
    ASSERT_EQ(device.DrawCount(), 1u);
    EXPECT_EQ(device.Draws()[0].VertexCount(), 12u);
}

TEST_F(TownView, ScaffoldByConstructionProgress) {
    struct Case {
        int progress;
        bool underConstruction, stands;
        float lift;
    };
    const Case cases[] = {{25, true, false, -0.4f},
                          {75, true, true, -0.5f},
                          {100, false, true, 0.0f},
                          {0, true, false, -0.8f}};
    Building b;
    b.BuildTime = 100;
    for (const Case& c : cases) {
        b.Progress = c.progress;
        const ConstructionPose pose = ConstructionPoseOf(b);
        EXPECT_EQ(pose.underConstruction, c.underConstruction) << c.progress;
        EXPECT_EQ(pose.buildingStands, c.stands) << c.progress;
        EXPECT_NEAR(pose.scaffoldLift, c.lift, 1e-5) << c.progress;
    }
    // Drawn: a quarter-built house queues only its scaffold, three quarters both. Selected (the
    // pointer over it), it is outlined only once it stands: the outline is the house enlarged,
    // and with nothing yet to cover it, it would show as a solid silhouette.
    Building* house = Put(BT_House, 40, 40);
    town->SelectedBuilding = house;
    // The recorded frame has no camera: nothing is left out as out of view.
    CullingEnabled = false;
    for (const Case& c : {cases[0], cases[1]}) {
        house->Progress = house->BuildTime * c.progress / 100;
        device.ClearLog();
        RenderLocationScene();
        int models = 0, outlines = 0;
        for (const RecordedDraw& d : device.Draws()) {
            if (d.kind != CallKind::DrawIndexedPrimitive) continue;
            const bool outline = !d.state.declaration && d.state.fvf == (Fvf::XYZ | Fvf::Tex1);
            outlines += outline;
            models += !outline && d.stride == sizeof(D3D_SIMP_VERT);
        }
        EXPECT_EQ(models, c.stands ? 2 : 1) << c.progress;
        EXPECT_EQ(outlines, c.stands ? 2 : 0) << c.progress << ": both faces of the rim";
    }
    CullingEnabled = true;
}

TEST_F(TownView, OutlineTextures) {
    Building* plain = Put(BT_Tent, 40, 40);
    struct Case {
        bool selected, demolish;
        const char* texture;
    };
    // A building that cannot upgrade: a dark rim when selected, red under the demolish tool.
    plain->Level = plain->MaxLevel();
    ASSERT_FALSE(plain->CanUpgrade());
    for (const Case& c : {Case{true, false, "GUI/black.bmp"}, Case{true, true, "GUI/red.bmp"},
                          Case{false, false, nullptr}, Case{false, true, nullptr}}) {
        const char* got = OutlineTextureOf(*plain, c.selected, c.demolish, 1e9f);
        if (!c.texture)
            EXPECT_EQ(got, nullptr) << c.selected << c.demolish;
        else
            EXPECT_STREQ(got, c.texture) << c.selected << c.demolish;
    }
}

// The preview's squares: green where the square is free, red where a building stands; none with
// the interface hidden.
TEST_F(TownView, PreviewSquaresGreenOnFreeSitesRedOnTaken) {
    static_cast<PlayerHuman*>(game->players[0])->cash = 1e6;
    Put(BT_House, 41, 41);
    game->buildCursor = BT_Market; // size 2: squares (40..41, 40..41)
    game->hoverSiteX = 40;
    game->hoverSiteY = 40;
    ASSERT_TRUE(game->IsPlacingBuilding());
    device.ClearLog();
    RenderLocationScene();
    int green = 0, red = 0;
    for (const RecordedDraw& d : device.Draws()) {
        if (d.stride != sizeof(D3D_CTN_VERT) || d.type != PrimitiveType::TriangleList) continue;
        for (uint32_t i = 0; i < d.VertexCount(); i += 6) {
            const D3D_CTN_VERT v = d.Vertex<D3D_CTN_VERT>(i);
            green += v.colour == kSiteFreeColour;
            red += v.colour == kSiteTakenColour;
        }
    }
    EXPECT_EQ(green, 3);
    EXPECT_EQ(red, 1);

    UIHidden = true;
    device.ClearLog();
    RenderLocationScene();
    UIHidden = false;
    for (const RecordedDraw& d : device.Draws())
        for (uint32_t i = 0; i < d.VertexCount() && d.stride == sizeof(D3D_CTN_VERT); ++i) {
            const uint32_t c = d.Vertex<D3D_CTN_VERT>(i).colour;
            EXPECT_TRUE(c != kSiteFreeColour && c != kSiteTakenColour);
        }
}

TEST_F(TownView, ModelTableBoundsTheBuildCursorTypes) {
    ASSERT_NE(BuildingModel(BT_SlaveQuarters), nullptr);
    for (int type : {38, 39, 45, 46, -1, 1000})
        EXPECT_EQ(BuildingModel(type), BuildingModel(BT_SlaveQuarters)) << type;
    EXPECT_NE(BuildingModel(BT_House), BuildingModel(BT_SlaveQuarters));
}

TEST_F(TownView, WaterCoversTheLandInBothForms) {
    for (bool shaders : {false, true}) {
        ShadersEnabled = shaders;
        device.ClearLog();
        GetWater().Draw();
        ASSERT_EQ(device.DrawCount(), 1u);
        const RecordedDraw& d = device.Draws()[0];
        EXPECT_EQ(d.type, PrimitiveType::TriangleStrip);
        const D3D_CTN_VERT last = d.Vertex<D3D_CTN_VERT>(3);
        EXPECT_FLOAT_EQ(last.x, 252.0f);
        EXPECT_FLOAT_EQ(last.y, 252.0f);
        EXPECT_FLOAT_EQ(last.z, 4.5f);
        EXPECT_EQ(last.colour, shaders ? 0xFFFFFFFFu : kPlainWaterColour);
    }
}

} // namespace
