// A frame of the interface is hundreds of small draws. This measures, in one process and on the
// same device, 1000 small quads drawn one by one through the immediate layer (each its own
// Begin/End, as widgets draw) against the same vertices in one draw, and reports the ratio.
// Run headless: SDL_VIDEODRIVER=offscreen bench_ui_small_draws
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_device.h"
#include "render/immediate_draw.h"

namespace {

void Quad(int i) {
    const float x = float(i % 40) / 20.0f - 1.0f, y = float(i / 40 % 25) / 12.5f - 1.0f;
    ImmediateDraw::TexCoord2(0, 0);
    ImmediateDraw::Vertex2(x, y);
    ImmediateDraw::TexCoord2(1, 0);
    ImmediateDraw::Vertex2(x + 0.04f, y);
    ImmediateDraw::TexCoord2(1, 1);
    ImmediateDraw::Vertex2(x + 0.04f, y + 0.06f);
    ImmediateDraw::TexCoord2(0, 1);
    ImmediateDraw::Vertex2(x, y + 0.06f);
}

// One frame: clear, the quads, wait for the picture (so the GPU work is counted).
double FrameMs(Device& d, int quads, bool oneByOne) {
    const auto t0 = std::chrono::steady_clock::now();
    d.BeginScene();
    ImmediateDraw::DrawingEnabled = true;
    d.Clear(ClearFlag::Target, 0xFF000000, 1.0f, 0);
    ImmediateDraw::ColourARGB(0x80FFE0A0u);
    if (oneByOne) {
        for (int i = 0; i < quads; ++i) {
            ImmediateDraw::Begin(IM_QUADS);
            Quad(i);
            ImmediateDraw::End();
        }
    } else {
        ImmediateDraw::Begin(IM_QUADS);
        for (int i = 0; i < quads; ++i) Quad(i);
        ImmediateDraw::End();
    }
    ImmediateDraw::DrawingEnabled = false;
    d.EndScene();
    Image img;
    d.ReadBackBuffer(img);
    benchmark::DoNotOptimize(img.bgra.data());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_SmallDrawsAgainstOneDraw(benchmark::State& state) {
    Device* device = OpenBenchDevice(640, 480);
    if (!device) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    Device& d = *device;
    ImmediateDraw::ResetForTests();
    ImmediateDraw::SetDevice(&d);
    ImmediateDraw::Init();
    ImmediateDraw::Enable(IM_BLEND);
    ImmediateDraw::BlendFunc(IM_SRC_ALPHA, IM_INV_SRC_ALPHA);
    const int quads = int(state.range(0));
    FrameMs(d, quads, true); // warm up both paths
    FrameMs(d, quads, false);
    double separate = 0, batched = 0;
    for (auto _ : state) {
        separate += FrameMs(d, quads, true);
        batched += FrameMs(d, quads, false);
    }
    const double n = double(state.iterations());
    state.counters["one_by_one_ms"] = separate / n;
    state.counters["one_draw_ms"] = batched / n;
    state.counters["ratio"] = batched > 0 ? separate / batched : 0;
    ImmediateDraw::ResetForTests();
    FrameworkShutdown();
}
BENCHMARK(BM_SmallDrawsAgainstOneDraw)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
