// A town-view frame of a city against the reference scene (bench/reference_scene.h), in the same
// run at 1024 x 768 through the GL device headless: 60 buildings placed by the town's own site
// search on an oasis cell, their roads and the water, drawn from the location camera's home pose
// as the running game draws the scene: shadow pass, scene pass and bloom (shaders on), or the
// scene pass alone (fixed function). Reports the frame time and its ratio to the reference scene
// (target with shadows and bloom: at most 1.5). The fixed-function form runs first and again last:
// the first benchmark of a process measures a slow reference on the software renderer, so read the
// ratios of the second and third runs.
// BM_TownViewBusy draws the same city alive: a full crowd of 1,024 walkers, smoking workshops,
// burning, sick and collapsed buildings with their beams, particles (held at a steady state by
// spawning every frame) and warning icons, buildings under construction with their bars, and
// rising texts; same target.
// Run: make bench, then SDL_VIDEODRIVER=offscreen build/bench/bench/bench_render_town
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/data_table.h"
#include "core/pak_file.h"
#include "view_bench.h"
#include "core/random.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/population.h"
#include "economy/town.h"
#include "render/bloom.h"
#include "render/camera.h"
#include "render/floating_text.h"
#include "render/particles.h"
#include "render/peep_crowd.h"
#include "render/immediate_draw.h"
#include "render/land_grid.h"
#include "render/location_scene.h"
#include "render/render_flags.h"
#include "render/renderer.h"
#include "render/scene_frame.h"
#include "render/roads.h"
#include "render/screen_layers.h"
#include "render/shadow_map.h"
#include "render/textures.h"
#include "world/game.h"
#include "world/game_clock.h"
#include "world/world_map.h"

namespace {

namespace ID = ImmediateDraw;
constexpr int W = 1024, H = 768;
constexpr int kCell = 77;

void TownFrame(Device& d) {
    Image img;
    RenderSceneAlone(d, GetGame(), img);
}

// Sixty buildings of the common kinds, as the town's own site search spreads them.
int BuildCity(Town& town) {
    const int kinds[] = {BT_House, BT_House, 2, BT_Tent,      BT_Market, 5, 21, BT_TradePost,
                         34,       3,        8, BT_Warehouse, 28,        7, 15, 32};
    town.PlaceBuilding(BT_TownHall, 41, 41, true);
    for (int i = 0; town.Buildings.size() < 60 && i < 400; ++i) {
        const int type = kinds[i % int(std::size(kinds))];
        int x = 0, y = 0;
        if (town.FindFreeSite(type, &x, &y)) town.PlaceBuilding(type, x, y, true);
    }
    return int(town.Buildings.size());
}

// The town's troubles and its people: every fifth building burns, every seventh is ill, every
// eleventh has plague, two are out of use and three still under construction; workshops smoke;
// 2,400 people give the full crowd of 1,024.
void BringToLife(Town& town) {
    for (size_t i = 0; i < town.Buildings.size(); ++i) {
        Building& b = *town.Buildings[i];
        if (i % 5 == 1) b.FireCounter = 5;
        if (i % 7 == 2) b.Illness = 1;
        if (i % 11 == 3) b.Illness = 2;
        if (i == 4 || i == 9) b.OutOfUse = true;
        if (i == 6 || i == 12 || i == 18) b.Progress = b.BuildTime * (i % 4 + 1) / 5;
    }
    town.GetPopulation(PopCitizens)->count = 1800;
    town.GetPopulation(PopSlaves)->count = 600;
}

uint32_t g_ms = 0;

// One frame of the busy town as the running game steps it: clock, particles, crowd, texts.
void BusyFrame(Device& d, CPeepCrowd& crowd, CFloatingText& texts, int frame) {
    g_ms += 33;
    UpdateGameClock();
    if (CParticleSystem* particles = CParticleSystem::Get()) particles->Update(GetAnimDelta());
    crowd.Update(0.01f);
    texts.Update(GetFrameSeconds());
    if (frame % 10 == 0) AddFloatingText(126.0f, 126.0f, 3.0f, "-$600", 1);
    TownFrame(d);
}

void RunTownBench(benchmark::State& state, bool busy) {
    const bool shaders = state.range(0) != 0;
    ReferenceScene reference;
    if (!OpenViewBench(state, W, H, reference)) return;
    Device& d = *FrameworkGetDevice();
    // The software renderer's first frames of a process are slow whatever they draw: warm up first.
    reference.MeanFrameMs(d, 5);
    double referenceMs = reference.MeanFrameMs(d, 20);

    ReadyViewDrawing(d, W, H);
    Texturehandler::SetInstance(new Texturehandler(&d)); // the render context deletes it
    {
        auto renderer = std::make_unique<CRenderer>();
        ShadersEnabled = shaders;
        auto lib = std::make_unique<CSLibrary>();
        auto game = std::make_unique<Game>();
        game->CreatePlayers();
        CLandGrid* grid = GetLandGrid();
        grid->SelectCell(TERRAIN_OASIS, kCell);
        grid->LoadTextures();
        auto* town = new Town;
        town->Owner = 0;
        town->cell = kCell;
        town->RaiseLevel(TownLevelCity);
        game->towns.push_back(std::unique_ptr<Town>(town));
        game->currentTown = 0;
        game->selectedCell = kCell;
        game->viewMode = VIEW_LOCATION;
        game->buildCursor = -1;
        game->dayClock = 100.5;
        GameSrand(60);
        const int buildings = BuildCity(*town);
        GetShadowMap()->CreateTargets();
        CBloomTargets::Get().Create();
        GetLocCam().Reset(false);
        TownFrame(d); // builds the terrain chunks and the roads

        CPeepCrowd crowd;
        CFloatingText texts;
        double townMs = 0;
        if (busy) {
            BringToLife(*town);
            ResetGameClockState();
            SetGameClockKeyQuery([](int) { return false; });
            SetGameClockTimer([] { return g_ms; });
            SetGameSpeed(1);
            int frame = 0;
            // Three seconds of game: smoke and clouds reach their steady state.
            for (; frame < 90; ++frame) BusyFrame(d, crowd, texts, frame);
            townMs = TimeFramesMs(state, [&] { BusyFrame(d, crowd, texts, frame++); });
            CountOneFrame(state, [&] { BusyFrame(d, crowd, texts, frame++); });
            state.counters["walkers"] = crowd.Count();
            state.counters["particles"] = ParticleCount(0) + ParticleCount(1) + ParticleCount(2);
            SetGameClockTimer(nullptr);
            SetGameClockKeyQuery(nullptr);
            ResetGameClockState();
            ClearParticles();
        } else {
            townMs = TimeFramesMs(state, [&] { TownFrame(d); });
            CountOneFrame(state, [&] { TownFrame(d); });
        }
        // With KELV_BENCH_FRAME set, one more frame is written there as a PNG (to look at).
        if (const char* path = std::getenv("KELV_BENCH_FRAME")) {
            Image img;
            RenderSceneAlone(d, GetGame(), img);
            WritePng(std::string(path) + (busy ? "_busy" : "") +
                         (shaders ? "_shaders.png" : "_fixed.png"),
                     img);
        }
        // The reference again after the town: on a loaded machine the better of the two is the
        // fairer measure of what the renderer can do.
        const double referenceAfterMs = reference.MeanFrameMs(d, 20);
        ReportCpuRatio(state, ReferenceCpuMs(reference, d, 10));
        state.counters["reference_after_ms"] = referenceAfterMs;
        if (referenceAfterMs < referenceMs) referenceMs = referenceAfterMs;
        state.counters["buildings"] = buildings;
        state.counters["road_strips"] = double(GetRoads()->Segments().size());
        state.counters["reference_ms"] = referenceMs;
        state.counters["town_ms"] = townMs;
        state.counters["ratio"] = townMs / referenceMs;
        CBloomTargets::Get().Release();
        GetShadowMap()->ReleaseTargets();
        game.reset();
        grid->ReleaseChunks();
        grid->layerTextures.fill(-1);
    }
    reference.Release();
    Texturehandler::SetInstance(nullptr);
    ID::ResetForTests();
    FrameworkShutdown();
}

void BM_TownView(benchmark::State& state) { RunTownBench(state, false); }
void BM_TownViewBusy(benchmark::State& state) { RunTownBench(state, true); }
BENCHMARK(BM_TownView)->Arg(0)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TownViewBusy)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
