#pragma once
// A small seeded town on a lake shore, built from the shipped pack: the render context with the
// shipped effect and models, a game with its players, one town of the human player in the location
// view, and its buildings placed by the town's own site search from a fixed seed. Frames are drawn
// the way the running game draws them: scene projection and the location camera's view, the shadow
// pass, the scene pass and, with shaders, the bloom.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/data_table.h"
#include "core/pak_file.h"
#include "core/random.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/town.h"
#include "render/bloom.h"
#include "render/camera.h"
#include "render/gl_frame_fixture.h"
#include "render/land_grid.h"
#include "render/location_scene.h"
#include "render/picking.h"
#include "render/render_flags.h"
#include "render/renderer.h"
#include "render/scene_frame.h"
#include "render/screen_layers.h"
#include "render/shadow_map.h"
#include "world/game.h"
#include "world/player.h"
#include "world/world_map.h"

// Puts the location camera at a height above the ground, settled (no fly-in, no smoothing left).
inline void CameraAtHeight(float height) {
    CLocCam& cam = GetLocCam();
    cam.Reset(false);
    for (int i = 0; i < 400; ++i) {
        const float h = cam.HeightAboveGround(nullptr);
        if (std::abs(h - height) < 0.6f) break;
        cam.Zoom(h > height ? 0.05f : -0.05f);
    }
    for (int i = 0; i < 40; ++i) cam.Step(0.1f);
}

class TownFrame : public GlFrameTest {
protected:
    static constexpr int kCell = 77;

    void OpenTown(int w, int h) {
        ASSERT_TRUE(PakUseFile(KELV_PACK_FILE)) << GetPakFile().LastError();
        ASSERT_NO_FATAL_FAILURE(OpenFrame(w, h, "town frame"));
        (void)handler.release(); // the context deletes the texture handler with itself
        renderer = std::make_unique<CRenderer>();
        ASSERT_NE(GetEffect(), nullptr) << "the shipped effect compiles";
        // The fixed texture table as the loading step fills it (the track texture of the roads).
        Texturehandler::Get()->loadtextures();
        lib = std::make_unique<CSLibrary>();
        game = std::make_unique<Game>();
        game->CreatePlayers();
        static_cast<PlayerHuman*>(game->players[0])->cash = 50000;
        grid = GetLandGrid();
        grid->layerTextures.fill(-1);
        grid->SelectCell(TERRAIN_LAKE, kCell);
        grid->LoadTextures();
        town = new Town;
        town->Name = "Qasr";
        town->Owner = 0;
        town->cell = kCell;
        town->RaiseLevel(TownLevelTown);
        game->towns.push_back(std::unique_ptr<Town>(town));
        game->currentTown = 0;
        game->selectedCell = kCell;
        game->viewMode = VIEW_LOCATION;
        game->buildCursor = -1;
        GameSrand(2024);
        ResetPicking();
        ResetLocationScene();
        GetShadowMap()->CreateTargets();
        CBloomTargets::Get().Create();
        GetLocCam().Reset(false);
    }

    // Places a complete building of the type where the town's own search puts it.
    Building* Put(int type) {
        int x = 0, y = 0;
        if (!town->FindFreeSite(type, &x, &y)) return nullptr;
        if (!town->PlaceBuilding(type, x, y, true)) return nullptr;
        return town->Buildings.back();
    }

    // The seeded town: a town hall with houses, trade and faith around it, scenery, and one
    // building still under construction.
    void BuildTown() {
        for (int type :
             std::vector<int>{BT_TownHall, BT_Market, BT_House, BT_House, 2, 21, BT_TradePost, 5,
                              34, BT_House, BT_Tent, BT_Tent, 28, 3, 8, BT_Warehouse, 42, 43, 41})
            Put(type);
        if (Building* b = Put(BT_House)) b->Progress = b->BuildTime * 3 / 4;
        if (Building* b = Put(BT_Tent)) b->Progress = b->BuildTime / 4;
    }

    void TearDown() override {
        CBloomTargets::Get().Release();
        GetShadowMap()->ReleaseTargets();
        game.reset();
        lib.reset();
        grid->ReleaseChunks();
        grid->layerTextures.fill(-1);
        TerrainRebuildRequested = true;
        ShadersEnabled = true;
        ResetPicking();
        ResetLocationScene();
        renderer.reset();
        GlFrameTest::TearDown();
    }

    // One frame of the running game's scene over a sky-blue clear; with shaders the bloom follows.
    Image Frame(bool shaders) {
        ShadersEnabled = shaders;
        Image img;
        EXPECT_TRUE(RenderSceneAlone(*device, game.get(), img));
        return img;
    }

    // Where a world point shows on the interface's virtual screen.
    static bool ScreenPoint(const Vec3& p, int& x, int& y) {
        SetSceneProjection();
        SetViewTransform(0);
        const Vec4 clip = Vec4Transform(Vec4(p.x, p.y, p.z, 1), *ImmediateDraw::ViewProjection());
        EndSceneTransforms();
        if (clip.w <= 0) return false;
        x = int((clip.x / clip.w * 0.5f + 0.5f) * float(UIVirtualSize.x));
        y = int((0.5f - clip.y / clip.w * 0.5f) * float(UIVirtualSize.y));
        return true;
    }

    void Keep(const Image& img, const std::string& name) {
        const char* keep = std::getenv("KELV_KEEP_FRAMES");
        if (::testing::Test::HasFailure() || (keep && *keep == '1'))
            WritePng(std::string(KELV_BINARY_DIR) + "/" + name, img);
    }

    std::unique_ptr<CRenderer> renderer;
    std::unique_ptr<CSLibrary> lib;
    std::unique_ptr<Game> game;
    CLandGrid* grid = nullptr;
    Town* town = nullptr;
};
