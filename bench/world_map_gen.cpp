// Map generation: the sandbox's largest map (90 x 90) with the generator's default lists (coast
// supply points, scattered resources, bandit camps), the work of starting a mission. Each
// iteration generates a fresh map from its own seed, as a sandbox start does.

#include <benchmark/benchmark.h>

#include <memory>

#include "core/data_table.h"
#include "core/pak_file.h"
#include "economy/goods.h"
#include "missions/scenario.h"
#include "world/game.h"
#include "world/map_gen.h"

namespace {

void BM_GenerateSandboxMap(benchmark::State& state) {
    PakSetLocFolder("");
    if (!PakUseFile(KELV_PACK_FILE)) {
        state.SkipWithError("main.pak is missing: build the pack target first");
        return;
    }
    CSLibrary lib;
    auto game = std::make_unique<Game>();
    MissionParams params;
    params.Name = "Sandbox";
    params.DimX = params.DimY = 90;
    params.Supply = params.Resources = params.Bandits = "";
    params.BanditCount = int(state.range(0));
    int seed = 1;
    for (auto _ : state) {
        game->Reset();
        params.Seed = seed++;
        MapGenAuto generator;
        benchmark::DoNotOptimize(generator.Generate(params));
    }
}
// -1: the generator draws 0 to 8 camps; 25: the most the sandbox's "Plenty" asks for.
BENCHMARK(BM_GenerateSandboxMap)->Arg(-1)->Arg(25)->Unit(benchmark::kMillisecond);

} // namespace
