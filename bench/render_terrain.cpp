// The land of one town view against the reference scene (bench/reference_scene.h), in the same
// run at 1024 x 768 through the GL device headless: an oasis cell's terrain tiles drawn from the
// location camera's home pose, with the shipped effect and with the fixed-function path. Each
// reports its frame time and its ratio to the reference scene (target: at most 0.5).
// Run: make bench, then SDL_VIDEODRIVER=offscreen build/bench/bench/bench_render_terrain
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "core/pak_file.h"
#include "reference_scene.h"
#include "render/camera.h"
#include "render/immediate_draw.h"
#include "render/land_grid.h"
#include "render/render_flags.h"
#include "render/renderer.h"
#include "render/screen_layers.h"
#include "render/textures.h"
#include "shell/ui_scale.h"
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
    if (!PakUseFile(KELV_PACK_FILE) || !OpenBenchDevice(W, H)) {
        state.SkipWithError("no pack or no OpenGL device");
        return;
    }
    Device& d = *FrameworkGetDevice();
    ReferenceScene reference;
    if (!reference.Create(d)) {
        state.SkipWithError("reference scene");
        FrameworkShutdown();
        return;
    }
    const double referenceMs = reference.MeanFrameMs(d, 20);

    ID::ResetForTests();
    ID::SetDevice(&d);
    ID::Init();
    UpdateUIScale(W, H);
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

        double terrainMs = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            TerrainFrame(d, cam);
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            terrainMs += took.count();
        }
        terrainMs /= double(state.iterations());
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
