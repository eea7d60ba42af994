// Cost of a small user-memory draw through the OpenGL back end (state upload included), the
// shape of most interface drawing. Run headless: SDL_VIDEODRIVER=offscreen bench_platform_gl_device
#include <benchmark/benchmark.h>

#include "bench_device.h"

namespace {

struct Vertex {
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};

void BM_SmallQuadDraws(benchmark::State& state) {
    Device* device = OpenBenchDevice(640, 480);
    if (!device) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    Device& d = *device;
    d.SetFVF(Fvf::XYZ | Fvf::Normal | Fvf::Diffuse | Fvf::Tex1);
    d.SetRenderState(RenderState::Lighting, 0);
    d.SetRenderState(RenderState::AlphaBlendEnable, 1);
    d.SetRenderState(RenderState::SrcBlend, uint32_t(Blend::SrcAlpha));
    d.SetRenderState(RenderState::DestBlend, uint32_t(Blend::InvSrcAlpha));
    const int quads = int(state.range(0));
    for (auto _ : state) {
        d.BeginScene();
        d.Clear(ClearFlag::Target, 0xFF000000, 1.0f, 0);
        for (int i = 0; i < quads; ++i) {
            const float x = float(i % 32) / 16.0f - 1.0f, y = float(i / 32 % 32) / 16.0f - 1.0f;
            const Vertex v[4] = {{x, y, 0.5f, 0, 0, 0, 0x80FFFFFF, 0, 0},
                                 {x + 0.05f, y, 0.5f, 0, 0, 0, 0x80FFFFFF, 1, 0},
                                 {x, y + 0.05f, 0.5f, 0, 0, 0, 0x80FFFFFF, 0, 1},
                                 {x + 0.05f, y + 0.05f, 0.5f, 0, 0, 0, 0x80FFFFFF, 1, 1}};
            d.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(Vertex));
        }
        d.EndScene();
        Image img;
        d.ReadBackBuffer(img); // waits for the frame, so the GPU work is counted
        benchmark::DoNotOptimize(img.bgra.data());
    }
    state.SetItemsProcessed(state.iterations() * quads);
    FrameworkShutdown();
}
BENCHMARK(BM_SmallQuadDraws)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
