// One world-map frame of the game against the reference scene (bench/reference_scene.h), in the
// same run at 1024 x 768 through the GL device headless: a 90 x 90 sandbox map from a fixed seed,
// every cell explored
// and surveyed, with towns of every faction, caravans on their routes, bandit parties, supply
// points, resources, mission markers and battle remains, drawn by the game's own frame (scene,
// HUD, tooltip). Reports both frame times and their ratio (target: at most 1.5), with the shipped
// effect and with the fixed-function path.
// Run: make bench, then SDL_VIDEODRIVER=offscreen build/bench/bench/bench_world_map_frame
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/data_table.h"
#include "core/pak_file.h"
#include "view_bench.h"
#include "economy/town.h"
#include "core/random.h"
#include "missions/mission_table.h"
#include "missions/scenario.h"
#include "world/map_gen.h"
#include "render/font.h"
#include "render/immediate_draw.h"
#include "render/land_grid.h"
#include "render/map_mesh.h"
#include "render/render_flags.h"
#include "render/render_map.h"
#include "render/renderer.h"
#include "render/screen_layers.h"
#include "render/textures.h"
#include "shell/frame.h"
#include "ui/hud.h"
#include "ui/ui_root.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "world/unit.h"

namespace {

namespace ID = ImmediateDraw;
constexpr int W = 1024, H = 768;

// With KELV_BENCH_FRAME set, the frame is also written there as a PNG (to look at).
void GameFrame(Device& d, bool keep = false) {
    InitDeviceRenderStates();
    d.BeginScene();
    ID::DrawingEnabled = true;
    ID::BeginFrame();
    if (CRenderMap* map = GetRenderMap()) map->Update();
    RenderGameFrame();
    ID::DrawingEnabled = false;
    d.EndScene();
    Image img;
    d.ReadBackBuffer(img); // waits for the frame
    if (const char* path = std::getenv("KELV_BENCH_FRAME"); keep && path)
        WritePng(std::string(path) + (ShadersEnabled ? "_shaders.png" : "_fixed.png"), img);
}

// The free land cell nearest (x, y), -1 when none.
int FreeLand(const CRenderMap& map, int x, int y) {
    int best = -1;
    float bestD = 1e9f;
    const WorldPos target = HexCentre(x, y);
    for (int i = 0; i < map.CellCount(); ++i) {
        const MapCell& c = map.Cell(i);
        if (c.terrain < TERRAIN_DESERT || c.location || c.sector != 255) continue;
        const WorldPos p = map.CellCentre(i);
        const float d = std::hypot(p.x - target.x, p.y - target.y);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// Everything the map can show, all of it explored.
void PopulateMap(Game& game, CRenderMap& map) {
    for (int i = 0; i < map.CellCount(); ++i) map.Cell(i).flags |= CELL_EXPLORED | CELL_SURVEYED;
    const int owners[] = {0, 0, 0, 2, 2, 3, 3, 4, 5, 6};
    int n = 0;
    for (int owner : owners) {
        const int cell = FreeLand(map, 10 + (n * 37) % 70, 10 + (n * 23) % 70);
        ++n;
        if (cell < 0 || !map.FoundTown(cell, owner, true)) continue;
        map.TownAt(cell)->RaiseLevel(n % 3 == 0 ? TownLevelCity : TownLevelTown);
    }
    map.RebuildSectors();
    for (size_t i = 0; i + 1 < game.towns.size(); ++i) {
        auto* caravan = new Unit;
        const WorldPos from = map.CellCentre(game.towns[i]->cell);
        caravan->Init(0, UNIT_CARAVAN, from);
        caravan->PlanRoute(from, map.CellCentre(game.towns[i + 1]->cell));
        if (caravan->path.size() > 3) caravan->position = caravan->path[caravan->path.size() / 2];
        game.units.push_back(std::unique_ptr<Unit>(caravan));
    }
    for (int i = 0; i < 12; ++i) {
        auto* party = new Unit;
        party->Init(i % 2 ? 7 : 2 + i % 5, i % 2 ? UNIT_BANDIT : UNIT_PATROL,
                    map.CellCentre(FreeLand(map, 5 + i * 7, 80 - i * 6)));
        party->daysSinceSeen = 1.0f;
        game.units.push_back(std::unique_ptr<Unit>(party));
    }
    for (int i = 0; i < 4; ++i) game.markers.push_back(MapMarker{1, FreeLand(map, 20 * i + 8, 45)});
    for (int i = 0; i < 6; ++i) {
        const WorldPos p = map.CellCentre(FreeLand(map, 12 * i + 6, 60));
        game.raidSites.push_back(RaidSite{p.x, p.y, float(40 * i)});
    }
    FogSnap = true;
    MapMeshDirty = true;
}

void BM_WorldMapFrame(benchmark::State& state) {
    const bool shaders = state.range(0) != 0;
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "kelv_bench_home";
    std::filesystem::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1); // the campaign profile goes there, not to the user's
    ReferenceScene reference;
    if (!OpenViewBench(state, W, H, reference)) return;
    Device& d = *FrameworkGetDevice();
    // The reference before and after the map's frames; the quicker of the two counts (the
    // first frames of a fresh device run slow, and other work on the machine only adds time).
    double referenceMs = reference.MeanFrameMs(d, 20);

    ReadyViewDrawing(d, W, H);
    auto handler = std::make_unique<Texturehandler>(&d);
    Texturehandler::SetInstance(handler.get());
    {
        auto renderer = std::make_unique<CRenderer>();
        handler->loadtextures();
        Font::setfont(handler->gettextureid(TEX_FONT));
        GetLandGrid()->LoadTextures();
        ShadersEnabled = shaders;
        auto* lib = new CSLibrary;
        auto* root = new UIRoot;
        auto* game = new Game;
        CreateGameAndHUD();
        // The sandbox's huge map (90 x 90, plenty of bandits) from a fixed seed, so every run
        // draws the same land.
        MissionParams params;
        GameSrand(90);
        ApplySandboxChoices(params, 4, 3, 1, 1);
        params.Name = "Benchmark";
        GetWorldMap()->Clear();
        MapGenAuto generator;
        if (!generator.Generate(params) || GetWorldMap()->Width() != 90) {
            state.SkipWithError("the sandbox map was not made");
        } else {
            if (HUD* hud = GetHUD()) hud->OpenMenuReturnTo(-1, -1);
            game->viewMode = VIEW_WORLDMAP;
            CRenderMap* map = GetRenderMap();
            PopulateMap(*game, *map);
            GameFrame(d); // fits the view and builds the meshes
            GameFrame(d, true);

            const double mapMs = TimeFramesMs(state, [&] { GameFrame(d); });
            CountOneFrame(state, [&] { GameFrame(d); });
            ReportCpuRatio(state, ReferenceCpuMs(reference, d, 10));
            referenceMs = std::min(referenceMs, reference.MeanFrameMs(d, 20));
            state.counters["reference_ms"] = referenceMs;
            state.counters["world_map_ms"] = mapMs;
            state.counters["ratio"] = mapMs / referenceMs;
            state.counters["map_cells"] = map->CellCount();
        }
        delete game;
        delete root;
        ClearHUD();
        delete lib;
        GetLandGrid()->layerTextures.fill(-1);
        Font::setfont(-1);
        ShadersEnabled = true;
    }
    reference.Release();
    (void)handler.release(); // the render context deleted the registered handler
    Texturehandler::SetInstance(nullptr);
    ID::ResetForTests();
    FrameworkShutdown();
}
BENCHMARK(BM_WorldMapFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
