// The land of one town view against the reference scene (bench/reference_scene.h), in the same
// run at 1024 x 768 through the GL device headless: an oasis cell's terrain tiles drawn from the
// location camera's home pose, with the shipped effect and with the fixed-function path. Each
// reports its frame time and its ratio to the reference scene (target: at most 0.5).
// Run: make bench, then SDL_VIDEODRIVER=offscreen build/bench/bench/bench_render_terrain
#include <benchmark/benchmark.h>

#include <memory>

#include "core/pak_file.h"
#include "view_bench.h"
#include "render/camera.h"
#include "render/immediate_draw.h"
#include "render/land_grid.h"
#include "render/render_flags.h"
#include "render/renderer.h"
#include "render/screen_layers.h"
#include "render/textures.h"
#include "world/world_map.h"

namespace {

namespace ID = ImmediateDraw;
constexpr int W = 1024, H = 768;

void TerrainFrame(Device& d, CLocCam& cam) {
    InitDeviceRenderStates();
    d.BeginScene();
    ID::DrawingEnabled = true;
    ID::ClearColour(0.54f, 0.66f, 0.78f, 1.0f);
    ID::Clear(IM_CLEAR_COLOUR | IM_CLEAR_DEPTH);
    SetSceneProjection();
    SetCameraViewTransform(cam);
    GetLandGrid()->DrawTerrain();
    EndSceneTransforms();
    ID::DrawingEnabled = false;
    d.EndScene();
    Image img;
    d.ReadBackBuffer(img); // waits for the frame
}

void BM_TownTerrain(benchmark::State& state) {
    const bool shaders = state.range(0) != 0;
    ReferenceScene reference;
    if (!OpenViewBench(state, W, H, reference)) return;
    Device& d = *FrameworkGetDevice();
    const double referenceMs = reference.MeanFrameMs(d, 20);

    ReadyViewDrawing(d, W, H);
    auto handler = std::make_unique<Texturehandler>(&d);
    Texturehandler::SetInstance(handler.get());
    {
        auto renderer = std::make_unique<CRenderer>();
        ShadersEnabled = shaders;
        CLandGrid* grid = GetLandGrid();
        grid->SelectCell(TERRAIN_OASIS, 1234);
        grid->LoadTextures();
        CLocCam cam;
        cam.Reset(false);
        TerrainFrame(d, cam); // builds the chunks

        const double terrainMs = TimeFramesMs(state, [&] { TerrainFrame(d, cam); });
        CountOneFrame(state, [&] { TerrainFrame(d, cam); });
        ReportCpuRatio(state, ReferenceCpuMs(reference, d, 10));
        state.counters["reference_ms"] = referenceMs;
        state.counters["terrain_ms"] = terrainMs;
        state.counters["ratio"] = terrainMs / referenceMs;
        grid->ReleaseChunks();
        grid->layerTextures.fill(-1);
    }
    reference.Release();
    (void)handler.release(); // the render context deleted the registered handler
    Texturehandler::SetInstance(nullptr);
    ID::ResetForTests();
    FrameworkShutdown();
}
BENCHMARK(BM_TownTerrain)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
