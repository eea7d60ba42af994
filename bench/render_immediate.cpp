// Costs of the immediate layer's vertex path and of texture preparation (BMP composition and the
// CPU mip chain), the two places where 2D drawing and loading spend their time.

#include <benchmark/benchmark.h>

#include <map>

#include "render/immediate_draw.h"
#include "render/textures.h"

namespace {

void BM_ImmediateQuads(benchmark::State& state) {
    ImmediateDraw::ResetForTests(); // no device: measures the layer itself
    ImmediateDraw::DrawingEnabled = true;
    const int quads = int(state.range(0));
    for (auto _ : state) {
        ImmediateDraw::Begin(IM_QUADS);
        for (int i = 0; i < quads; ++i) {
            // Quads fill rows of 100 touching cells, each 0.01 wide: quad 250 lands in column 50
            // of row 2, at x 0.5 and y 0.02.
            const float x = float(i % 100) * 0.01f, y = float(i / 100) * 0.01f;
            ImmediateDraw::TexCoord2(0, 0);
            ImmediateDraw::Vertex2(x, y);
            ImmediateDraw::TexCoord2(1, 0);
            ImmediateDraw::Vertex2(x + 0.01f, y);
            ImmediateDraw::TexCoord2(1, 1);
            ImmediateDraw::Vertex2(x + 0.01f, y + 0.01f);
            ImmediateDraw::TexCoord2(0, 1);
            ImmediateDraw::Vertex2(x, y + 0.01f);
        }
        ImmediateDraw::End();
        benchmark::DoNotOptimize(ImmediateDraw::Count());
    }
    state.SetItemsProcessed(state.iterations() * quads);
    ImmediateDraw::ResetForTests();
}
BENCHMARK(BM_ImmediateQuads)->Arg(1000)->Arg(50000);

void BM_ComposeBmpWithMips(benchmark::State& state) {
    const int side = int(state.range(0));
    std::vector<uint8_t> surface(size_t(side) * size_t(side) * 4);
    // The cast keeps the low byte, so i = 37 gives 259 and stores 3. The pattern repeats every 256
    // bytes, or 64 pixels.
    for (size_t i = 0; i < surface.size(); ++i) surface[i] = uint8_t(i * 7);
    const std::vector<uint8_t> file = EncodeBmp(surface.data(), side * 4, side, side);
    // Serves the encoded picture from memory whatever the path, which keeps disk time out. The
    // lambda holds a reference to the local file, so it must not outlive this function.
    SetImageFileSource([&file](const std::string&, std::vector<uint8_t>& out) {
        out = file;
        return true;
    });
    for (auto _ : state) {
        TexelBuffer t = ComposeBmpTexels("Bench/Picture.BMP");
        // The shrink works on the buffer and sizes in place, hence a new composition each pass. A
        // side of 256 takes 8 halvings to reach 1, and 1024 takes 10.
        int w = t.width, h = t.height;
        while (w > 1 || h > 1) ShrinkToNextMip(t.texels, w, h);
        benchmark::DoNotOptimize(t.texels.data());
    }
    // Throughput counts the bytes of the BMP file, not those of the mip levels.
    state.SetBytesProcessed(state.iterations() * int64_t(file.size()));
    // Removes the source before the file it refers to is destroyed.
    SetImageFileSource({});
}
BENCHMARK(BM_ComposeBmpWithMips)->Arg(256)->Arg(1024);

} // namespace
