// Speed of the core services called in tight loops: pooled allocation (texts and per-frame lists),
// UTF-8 walking (every drawn character) and noise lookups (every terrain vertex).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "core/noise.h"
#include "core/pool.h"
#include "core/utf8.h"

namespace {

// Each pass frees the block it has just taken, so the figure is the cost of one matched pair.
// PoolFree is given the size as well as the pointer, and both calls must get the same value.
void BM_PoolAllocFree(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    for (auto _ : state) {
        void* p = PoolAlloc(size);
        benchmark::DoNotOptimize(p);
        PoolFree(p, size);
    }
}
BENCHMARK(BM_PoolAllocFree)->Arg(16)->Arg(200)->Arg(2048);

// The baseline for the pool: the same loop and the same three sizes on malloc and free.
void BM_HeapAllocFree(benchmark::State& state) {
    const size_t size = size_t(state.range(0));
    for (auto _ : state) {
        void* p = std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_HeapAllocFree)->Arg(16)->Arg(200)->Arg(2048);

void BM_PoolStringBuild(benchmark::State& state) {
    for (auto _ : state) {
        PoolString s = "Thieves steal $";
        // The append takes the text from 15 to 52 characters, so growth is timed along with
        // construction.
        s += "1,234,567 from the market of the town";
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_PoolStringBuild);

void BM_Utf8Walk(benchmark::State& state) {
    std::string text;
    // Each repeat is 16 characters in 20 bytes, mixing sequences of one, two and three bytes.
    for (int i = 0; i < 100; ++i) text += "Kelvarine \xC3\xA9t\xC3\xA9 \xE2\x82\xAC ";
    for (auto _ : state) {
        const char* p = text.c_str();
        uint32_t sum = 0;
        while (uint32_t c = Utf8NextChar(p)) sum += c;
        benchmark::DoNotOptimize(sum);
    }
    // Items are bytes, not characters: 2,000 a pass for 1,600 decoded characters.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Utf8Walk);

void BM_FractalNoise(benchmark::State& state) {
    InitNoise();
    float x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FractalNoise(x, x * 0.5f));
        x += 0.37f;
    }
}
BENCHMARK(BM_FractalNoise);

} // namespace
