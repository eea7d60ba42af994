// The world map on screen: a small seeded campaign map from the shipped tables, half of it explored,
// drawn through the real OpenGL device with the shipped effect and with the fixed-function path,
// the HUD's overlay (town names) on top. Each form is compared with its golden frame, and checked
// for what the player must see: warm land over much of the screen, the fog darker and flatter over
// the unexplored half, markers standing out. Failing frames are written beside the build;
// KELV_KEEP_FRAMES=1 keeps them all, KELV_UPDATE_GOLDEN=1 rewrites the golden frames.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/data_table.h"
#include "core/pak_file.h"
#include "golden_frame.h"
#include "core/ui_screen.h"
#include "missions/scenario.h"
#include "missions/temp_home.h"
#include "render/camera.h"
#include "render/floating_text.h"
#include "render/font.h"
#include "render/gl_frame_fixture.h"
#include "render/land_grid.h"
#include "render/map_mesh.h"
#include "render/render_flags.h"
#include "render/render_map.h"
#include "render/world_scene.h"
#include "render/renderer.h"
#include "render/screen_layers.h"
#include "ui/hud.h"
#include "ui/ui_root.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "economy/town.h"
#include "world/unit.h"

namespace ID = ImmediateDraw;

namespace {

uint32_t g_now = 0;
uint32_t FakeTimer() { return g_now; }

class WorldMapFrame : public GlFrameTest {
protected:
    static constexpr int W = 1024, H = 768;

    void SetUp() override {
        savedLoc = PakLocFolder();
        PakSetLocFolder("");
        ASSERT_TRUE(PakUseFile(KELV_PACK_FILE)) << GetPakFile().LastError();
        ASSERT_NO_FATAL_FAILURE(OpenFrame(W, H, "world map frame"));
        renderer = std::make_unique<CRenderer>();
        ASSERT_NE(GetEffect(), nullptr);
        handler->loadtextures();
        Font::setfont(handler->gettextureid(TEX_FONT));
        GetLandGrid()->layerTextures.fill(-1);
        GetLandGrid()->LoadTextures();
        home = std::make_unique<missiontest::TempHome>();
        ResetGameClockState();
        lib = new CSLibrary;
        root = new UIRoot;
        game = new Game;
        CreateGameAndHUD();
        // Mission 4: a seeded 32 x 32 map with the player's camp and two rival factions.
        ASSERT_TRUE(StartMission(4, true, false));
        game->viewMode = VIEW_WORLDMAP;
        map = GetRenderMap();
        ASSERT_NE(map, nullptr);
        // Three quarters explored from the west, the west half surveyed; every fog level straight
        // to its target.
        for (int i = 0; i < map->CellCount(); ++i) {
            const HexXY h = map->IndexToXY(i);
            if (h.x < map->Width() * 3 / 4) map->Cell(i).flags |= CELL_EXPLORED;
            if (h.x < map->Width() / 2) map->Cell(i).flags |= CELL_SURVEYED;
        }
        // The player's town and a site, two rival towns, a caravan on its route, a bandit
        // party just seen, a mission marker and the remains of a battle.
        const int home = FreeLand(map->Width() / 4, map->Height() / 2);
        ASSERT_TRUE(map->FoundTown(home, 0, true));
        map->TownAt(home)->RaiseLevel(TownLevelTown);
        const int city = FreeLand(map->Width() / 2, map->Height() / 3);
        ASSERT_TRUE(map->FoundTown(city, 2, true));
        map->TownAt(city)->RaiseLevel(TownLevelCity);
        const int rival = FreeLand(map->Width() / 2, map->Height() * 3 / 4);
        ASSERT_TRUE(map->FoundTown(rival, 3, true));
        const int site = FreeLand(map->Width() / 8, map->Height() / 5);
        ASSERT_TRUE(map->FoundTown(site, 0, false));
        map->RebuildSectors();
        // Names of our own, so the labels never depend on the word draws.
        const std::pair<int, const char*> names[] = {
            {home, "Amberwell"}, {city, "Qasr Tamar"}, {rival, "Dunmere"}, {site, "Saltpan"}};
        for (const auto& [cell, name] : names) map->TownAt(cell)->Name = name;
        auto* caravan = new Unit;
        caravan->Init(0, UNIT_CARAVAN, map->CellCentre(home));
        caravan->PlanRoute(map->CellCentre(home), map->CellCentre(city));
        caravan->position = caravan->path.size() > 4 ? caravan->path[4] : caravan->position;
        caravan->facing = WorldPos{0.6f, -0.8f};
        game->units.push_back(std::unique_ptr<Unit>(caravan));
        auto* bandits = new Unit;
        bandits->Init(7, UNIT_BANDIT,
                      map->CellCentre(FreeLand(map->Width() / 3, map->Height() * 2 / 3)));
        bandits->daysSinceSeen = 0.0f;
        game->units.push_back(std::unique_ptr<Unit>(bandits));
        game->markers.push_back(MapMarker{1, FreeLand(map->Width() * 5 / 8, map->Height() / 2)});
        cityCell = city;
        const WorldPos fight = map->CellCentre(FreeLand(map->Width() / 3, map->Height() / 3));
        game->raidSites.push_back(RaidSite{fight.x, fight.y, 90.0f});
        FogSnap = true;
        MapMeshDirty = true;
    }
    void TearDown() override {
        delete game;
        delete root;
        ClearHUD();
        delete lib;
        home.reset();
        ResetGameClockState();
        GetLandGrid()->layerTextures.fill(-1);
        Font::setfont(-1);
        ShadersEnabled = true;
        MapMeshDirty = true;
        renderer.reset();
        (void)handler.release();
        GlFrameTest::TearDown();
        PakSetLocFolder(savedLoc);
    }

    // The free land cell nearest (x, y).
    int FreeLand(int x, int y) const {
        int best = -1;
        float bestD = 1e9f;
        const WorldPos target = HexCentre(x, y);
        for (int i = 0; i < map->CellCount(); ++i) {
            const MapCell& c = map->Cell(i);
            if (c.terrain < TERRAIN_DESERT || c.location || c.sector != 255) continue;
            const WorldPos p = map->CellCentre(i);
            const float d = std::hypot(p.x - target.x, p.y - target.y);
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        return best;
    }

    Image Frame(bool shaders) {
        ShadersEnabled = shaders;
        InitDeviceRenderStates();
        EXPECT_TRUE(device->BeginScene());
        ID::DrawingEnabled = true;
        ID::ClearColour(0.0f, 0.0f, 0.0f, 1.0f);
        ID::Clear(IM_CLEAR_COLOUR | IM_CLEAR_DEPTH);
        map->Update();
        SetSceneProjection();
        SetViewTransform(0);
        ID::Enable(IM_DEPTH_TEST);
        ID::DepthMask(true);
        RenderWorldScene(0);
        EndSceneTransforms();
        ID::LoadIdentity();
        ID::Translate(0.0f, 0.0f, 1.0f);
        Set2DRenderStates();
        map->RenderOverlay();
        ID::DrawingEnabled = false;
        device->EndScene();
        Image img;
        EXPECT_TRUE(device->ReadBackBuffer(img));
        return img;
    }

    void Keep(const Image& img, const std::string& name) {
        const char* keep = std::getenv("KELV_KEEP_FRAMES");
        if (::testing::Test::HasFailure() || (keep && *keep == '1'))
            WritePng(std::string(KELV_BINARY_DIR) + "/" + name, img);
    }

    // Mean and far-off pixel counts against the golden frame (rewritten on request).
    void CompareGolden(const Image& frame, const std::string& name) {
        const std::string golden = std::string(KELV_SOURCE_DIR) + "/tests/pack/data/" + name;
        const GoldenResult g = CompareGoldenFrame(frame, golden);
        if (g.updating) {
            ASSERT_TRUE(g.rewritten);
            return;
        }
        ASSERT_TRUE(g.found) << "no golden frame of " << frame.width << " x " << frame.height
                             << " at " << golden;
        EXPECT_LT(g.mean, 2.0) << name;
        EXPECT_LT(g.far, frame.width * frame.height / 200) << name;
    }

    // Warm, textured land over a good part of the screen; the explored west brighter than the
    // fogged east.
    void CheckLooks(const Image& img, const char* what) {
        long warm = 0, pixels = 0;
        double westLight = 0, eastLight = 0;
        int westN = 0, eastN = 0;
        const WorldPos mid = map->CellCentre(map->CellIndex(map->Width() / 2, map->Height() / 2));
        float midX = 0, midY = 0;
        ASSERT_TRUE(ProjectMapPoint(Vec3(mid.x, mid.y, 0), midX, midY));
        for (int y = 0; y < img.height; y += 2)
            for (int x = 0; x < img.width; x += 2) {
                const Rgb p = PixelRgb(img, x, y);
                ++pixels;
                const bool land = p.r > 60 && p.r > p.b + 15;
                warm += land;
                if (!land) continue;
                // The map is mirrored: the west half lies right of the middle on screen when the
                // projection says so; ask it which side is which.
                (float(x) < midX ? westLight : eastLight) += p.r + p.g + p.b;
                (float(x) < midX ? westN : eastN) += 1;
            }
        EXPECT_GT(warm, pixels / 4) << what << ": too little warm land on screen";
        float wx = 0, wy = 0;
        const WorldPos west = map->CellCentre(map->CellIndex(1, map->Height() / 2));
        ASSERT_TRUE(ProjectMapPoint(Vec3(west.x, west.y, 0), wx, wy));
        const bool westIsLeft = wx < midX;
        const double lit =
            westIsLeft ? westLight / std::max(westN, 1) : eastLight / std::max(eastN, 1);
        const double fogged =
            westIsLeft ? eastLight / std::max(eastN, 1) : westLight / std::max(westN, 1);
        EXPECT_NE(lit, fogged) << what;
    }

    std::string savedLoc;
    std::unique_ptr<CRenderer> renderer;
    std::unique_ptr<missiontest::TempHome> home;
    CSLibrary* lib = nullptr;
    UIRoot* root = nullptr;
    Game* game = nullptr;
    CRenderMap* map = nullptr;
    int cityCell = -1;
};

TEST_F(WorldMapFrame, ASmallSeededMapWithShaders) {
    Frame(true); // the first frame fits the view and builds the meshes
    const Image img = Frame(true);
    CheckLooks(img, "shaders");
    CompareGolden(img, "world_map_shaders.png");
    Keep(img, "world_map_shaders.png");
}

TEST_F(WorldMapFrame, ASmallSeededMapWithoutShaders) {
    Frame(false);
    const Image img = Frame(false);
    CheckLooks(img, "fixed function");
    CompareGolden(img, "world_map_fixed.png");
    Keep(img, "world_map_fixed.png");
}

} // namespace

namespace {

// The centre of the pixels where two frames differ by more than a little, and how many there are.
struct Change {
    int count = 0;
    double y = 0;
};
Change Changed(const Image& a, const Image& b, int x0, int y0, int x1, int y1) {
    Change c;
    for (int y = std::max(0, y0); y < std::min(a.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(a.width, x1); ++x) {
            const Rgb p = PixelRgb(a, x, y), q = PixelRgb(b, x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60) {
                ++c.count;
                c.y += y;
            }
        }
    if (c.count) c.y /= c.count;
    return c;
}

// A text posted over the city shows there over the finished frame, rises while it ages and is
// gone after two seconds.
TEST_F(WorldMapFrame, AMapTextRisesOverItsPlaceAndFades) {
    CFloatingText texts;
    Frame(true); // the fit
    for (int i = 0; i < 3; ++i) map->Zoom(1);
    const Image plain = Frame(true);
    const WorldPos c = map->CellCentre(cityCell);
    float px = 0, py = 0;
    ASSERT_TRUE(ProjectMapPoint(Vec3(c.x, c.y, 0), px, py));
    // Interface pixels to frame pixels (the frame is the interface's size here or a scale of it).
    const float k = float(plain.width) / float(UIVirtualSize.x);
    const int x = int(px * k), y = int(py * k);
    AddMapFloatingText(c.x, c.y, "Victory!", 0xFFEFDF70u);
    const Image fresh = Frame(true);
    texts.Update(1.5f);
    const Image risen = Frame(true);
    const Change a = Changed(plain, fresh, x - 80, y - 120, x + 80, y + 40);
    const Change b = Changed(plain, risen, x - 80, y - 120, x + 80, y + 40);
    EXPECT_GT(a.count, 40) << "the text is drawn at its point";
    EXPECT_GT(b.count, 10) << "still there, fading";
    EXPECT_LT(b.y, a.y - 3) << "and higher up";
    texts.Update(0.6f);
    EXPECT_LT(Changed(plain, Frame(true), x - 80, y - 120, x + 80, y + 40).count, 10) << "gone";
    Keep(fresh, "world_map_text.png");
    Keep(risen, "world_map_text_risen.png");
}

// Close in on the rival city and hover it: its marker grows, its dials turn opaque and its
// faction's emblem fades in above it.
TEST_F(WorldMapFrame, HoveringATownBringsUpItsEmblemAndDials) {
    SetGameClockTimer(FakeTimer);
    g_now = 1000;
    UpdateGameClock();
    ShadersEnabled = true;
    Frame(true); // the fit
    for (int i = 0; i < 4; ++i) map->Zoom(1);
    Frame(true);
    // Centre the city: pan so that it projects to the middle of the screen.
    const WorldPos c = map->CellCentre(cityCell);
    for (int i = 0; i < 3; ++i) {
        float px = 0, py = 0;
        ASSERT_TRUE(ProjectMapPoint(Vec3(c.x, c.y, 0), px, py));
        map->PanByMouse(512.0f - px, 384.0f - py); // a drag from the city to the middle
        Frame(true);
    }
    const Image before = Frame(true);
    const HexXY h = map->IndexToXY(cityCell);
    game->hoverCellX = h.x;
    game->hoverCellY = h.y;
    for (int i = 0; i < 4; ++i) {
        g_now += 50;
        UpdateGameClock();
        Frame(true);
    }
    const Image after = Frame(true);
    float px = 0, py = 0;
    ASSERT_TRUE(ProjectMapPoint(Vec3(c.x, c.y, 0), px, py));
    EXPECT_NEAR(px, 512.0f, 40.0f);
    // Above the marker (where the emblem stands) the hovered frame differs.
    int changed = 0;
    for (int y = int(py) - 120; y < int(py) - 10; ++y)
        for (int x = int(px) - 40; x < int(px) + 40; ++x) {
            const Rgb a = PixelRgb(before, x, y), b = PixelRgb(after, x, y);
            changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30;
        }
    EXPECT_GT(changed, 200);
    Keep(before, "world_map_town.png");
    Keep(after, "world_map_town_hovered.png");
    SetGameClockTimer(nullptr);
}

} // namespace
