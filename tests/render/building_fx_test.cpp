// The effects and overlays of the town view's buildings, drawn through the recording device: the
// beams of sick and burning buildings, the smoke, dust and clouds they spawn only when the
// animation phase moves on, the trunk's star points, and the bars and icons over many buildings
// with the matrix stack left as it was found.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/colour.h"
#include "core/random.h"
#include "core/ui_screen.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/economy_fixture.h"
#include "economy/hazard.h"
#include "economy/town.h"
#include "platform/gfx/recording_device.h"
#include "render/building_fx.h"
#include "render/icon_atlas.h"
#include "render/immediate_draw.h"
#include "render/location_scene.h"
#include "render/particles.h"
#include "render/renderer.h"
#include "world/game.h"
#include "world/game_clock.h"

namespace ID = ImmediateDraw;

namespace {

uint32_t g_ms = 0;

class BuildingFx : public ::testing::Test {
protected:
    void SetUp() override {
        ID::ResetForTests();
        ID::SetDevice(&device);
        ID::Init();
        UIVirtualSize = {800, 600};
        InitIconTable();
        renderer = std::make_unique<CRenderer>();
        game = std::make_unique<Game>();
        game->CreatePlayers();
        town = new Town;
        town->Owner = 0;
        town->cell = 5;
        town->RaiseLevel(TownLevelTown);
        game->towns.push_back(std::unique_ptr<Town>(town));
        game->currentTown = 0;
        game->selectedCell = 5;
        ResetGameClockState();
        SetGameClockKeyQuery([](int) { return false; });
        SetGameClockTimer([] { return g_ms; });
        SetGameSpeed(1);
        g_ms = 1000;
        UpdateGameClock();
        ClearParticles();
        CosmeticSrand(7);
        ID::DrawingEnabled = true;
    }
    void TearDown() override {
        ID::DrawingEnabled = false;
        ClearParticles();
        game.reset();
        renderer.reset();
        SetGameClockTimer(nullptr);
        SetGameClockKeyQuery(nullptr);
        ResetGameClockState();
        ID::ResetForTests();
    }

    // Frames of 30 ms until the animation phase moves on (or, paused, a few frames that leave it).
    void NextFrame() {
        for (int i = 0; i < 20; ++i) {
            g_ms += 30;
            UpdateGameClock();
            if (IsAnimPhaseChanged()) return;
        }
    }

    Building* Put(int type, bool complete = true) {
        EXPECT_TRUE(town->PlaceBuilding(type, 3 + 4 * int(town->Buildings.size() % 8),
                                        3 + 4 * int(town->Buildings.size() / 8), complete));
        Building* b = town->Buildings.back();
        b->Position[0] = 100.0f + float(town->Buildings.size());
        b->Position[1] = 120.0f;
        b->Position[2] = 2.0f;
        return b;
    }

    // Draws the building's state effects with its matrix current, as the town view does.
    void Hazards(const Building& b) {
        ID::PushMatrix();
        ID::Translate(b.Position[0], b.Position[1], b.Position[2]);
        DrawBuildingHazardEffects(b);
        ID::PopMatrix();
    }

    static int Coloured(int list, uint32_t colour) {
        int n = 0;
        for (const ParticleNode* p = GetParticleList(list).head; p; p = p->next)
            n += p->colour == colour;
        return n;
    }

    RecordingDevice device;
    econtest::Tables tables;
    std::unique_ptr<CRenderer> renderer;
    std::unique_ptr<Game> game;
    Town* town = nullptr;
};

constexpr uint32_t kSmokeGrey = 0xFF666666u, kDustGrey = 0xFF888888u;

TEST_F(BuildingFx, StateEffectsOfSickBurningAndCollapsedBuildings) {
    struct Case {
        const char* what;
        int illness, fire;
        bool outOfUse;
        int beams;
        bool smoke, dust, sickCloud, plagueCloud;
    };
    const Case cases[] = {
        {"healthy", 0, 0, false, 0, false, false, false, false},
        {"ill", 1, 0, false, 1, false, false, true, false},
        {"plague", 2, 0, false, 1, false, false, false, true},
        {"burning", 0, 3, false, 2, true, false, false, false},
        {"collapsed", 0, 0, true, 0, false, true, false, false},
        {"burning and collapsed: flames and smoke, no dust", 0, 3, true, 2, true, false, false,
         false},
    };
    Building* b = Put(BT_House);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearParticles();
        b->Illness = c.illness;
        b->FireCounter = c.fire;
        b->OutOfUse = c.outOfUse;
        for (int frame = 0; frame < 60; ++frame) {
            NextFrame();
            ASSERT_TRUE(IsAnimPhaseChanged());
            Hazards(*b);
            ASSERT_EQ(renderer->BeamCount(), c.beams);
            renderer->DrawBeams(); // empties the batch for the next frame
        }
        EXPECT_EQ(Coloured(0, kSmokeGrey) > 0, c.smoke);
        EXPECT_EQ(Coloured(0, kDustGrey) > 0, c.dust);
        EXPECT_EQ(ParticleCount(2) > 0, c.sickCloud || c.plagueCloud);
        EXPECT_EQ(Coloured(2, 0xFF00FFFFu) > 0, c.sickCloud);
        EXPECT_EQ(Coloured(2, 0xFFFF00FFu) > 0, c.plagueCloud);
    }
}

TEST_F(BuildingFx, BeamsOfIllnessAndFire) {
    Building* b = Put(BT_Palace); // four squares a side
    ASSERT_EQ(b->TypeRow().BuildingSize, 4);
    b->Illness = 1;
    Hazards(*b);
    ASSERT_EQ(renderer->BeamCount(), 1);
    const BeamEntry ill = renderer->Beam(0);
    EXPECT_EQ(ill.colour1, PackColourRGB(0.0f, 0.4f, 0.1f) & 0xFFFFFFu) << "green-blue";
    EXPECT_EQ(ill.colour2, 0xFF000000u);
    EXPECT_EQ(ill.width, 4.0f);
    EXPECT_EQ(ill.flags, 8u);
    EXPECT_NEAR(ill.end.z - ill.start.z, 5.0f, 1e-4);
    renderer->DrawBeams();

    b->Illness = 2;
    b->FireCounter = 5;
    Hazards(*b);
    ASSERT_EQ(renderer->BeamCount(), 3);
    EXPECT_EQ(renderer->Beam(0).colour1, PackColourRGB(0.4f, 0.0f, 0.1f) & 0xFFFFFFu) << "dark red";
    const BeamEntry outer = renderer->Beam(1), inner = renderer->Beam(2);
    // Width (4 + u) x sqrt(4) and (2 + u) x sqrt(4).
    EXPECT_GE(outer.width, 8.0f);
    EXPECT_LE(outer.width, 10.0f);
    EXPECT_GE(inner.width, 4.0f);
    EXPECT_LE(inner.width, 6.0f);
    EXPECT_EQ(outer.flags, 16u);
    EXPECT_EQ(inner.phase, outer.phase + 0.5f);
    EXPECT_GT(outer.end.z, b->Position[2] + b->ModelHeight() + 1.5f);
    renderer->DrawBeams();
}

TEST_F(BuildingFx, WorkshopSmokesOnlyInItsTwoBurstsAndNeverWhilePaused) {
    const struct {
        int phase;
        bool smokes;
    } cases[] = {{0, true},   {99, true},  {100, false}, {149, false},
                 {150, true}, {199, true}, {200, false}, {359, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        ClearParticles();
        for (int i = 0; i < 120; ++i) {
            NextFrame();
            DrawBuildingEffects(BT_Workshop, c.phase, true);
            DrawBuildingEffects(BT_Workshop, c.phase, false); // the placement preview never smokes
        }
        EXPECT_EQ(ParticleCount(0) > 0, c.smokes);
    }
    // Paused: the phase stands still, so no smoke is added.
    ClearParticles();
    SetGameSpeed(0);
    for (int i = 0; i < 10; ++i) UpdateGameClock();
    for (int i = 0; i < 120; ++i) {
        g_ms += 30;
        UpdateGameClock();
        ASSERT_FALSE(IsAnimPhaseChanged());
        DrawBuildingEffects(BT_Workshop, 0, true);
    }
    EXPECT_EQ(ParticleCount(0), 0);
}

TEST_F(BuildingFx, TheTrunkCrownBecomesSevenStars) {
    ID::EndHook = StarPointHook;
    ID::PushMatrix();
    ID::Translate(40, 50, 1);
    DrawBuildingEffects(BT_Trunk, 0, true);
    ID::PopMatrix();
    ID::EndHook = nullptr;
    ASSERT_EQ(renderer->StarCount(), 7);
    EXPECT_NEAR(renderer->Star(0).position.z, 3.0f, 1e-5) << "the crown's top";
    EXPECT_EQ(renderer->Star(0).colour >> 24, 76u) << "alpha 0.3";
    EXPECT_NEAR(renderer->Star(0).size, 76 * 32.0f / 255.0f, 1e-4);
    renderer->DrawStars();
}

// Every building pushes a matrix for its overlay; one without a bar or an icon must pop it too,
// or twenty such buildings run the stack over.
TEST_F(BuildingFx, OverlaysOfManyBuildingsLeaveTheStackAsFound) {
    for (int i = 0; i < 20; ++i) Put(BT_House); // housing: no warning, no icon
    Building* building = Put(BT_House, false);
    building->BuildTime = 10;
    building->Progress = 4;
    Building* collapsed = Put(BT_House);
    collapsed->OutOfUse = true;
    Building* sinking = Put(BT_House, false);
    sinking->Sink = 0.5f;
    const int depth = ID::StackDepth(0);
    const Matrix top = *ID::WorldTop();
    device.ClearLog();
    DrawBuildingOverlays();
    EXPECT_EQ(ID::StackDepth(0), depth);
    EXPECT_EQ(*ID::WorldTop(), top);
    EXPECT_EQ(device.GetRenderState(RenderState::ZFunc), uint32_t(Cmp::Always))
        << "depth testing stays off for the texts and particles";

    // One bar (two quads) for the building at 40 %, one icon for the collapsed one, nothing for
    // the one being demolished.
    ASSERT_EQ(device.DrawCount(), 3u);
    float lo = 1e9f, hi = -1e9f;
    const RecordedDraw& fill = device.Draws()[1];
    for (uint32_t i = 0; i < fill.VertexCount(); ++i) {
        lo = std::min(lo, fill.Vertex<D3D_CTN_VERT>(i).x);
        hi = std::max(hi, fill.Vertex<D3D_CTN_VERT>(i).x);
    }
    EXPECT_FLOAT_EQ(lo, -1.0f);
    EXPECT_NEAR(hi, -0.2f, 1e-5) << "the light fill ends at 40 %";
    const D3D_CTN_VERT icon = device.Draws()[2].Vertex<D3D_CTN_VERT>(0);
    EXPECT_EQ(icon.u, Icon(HazardIconId(HZ_Repairs)).ua);
}

} // namespace
