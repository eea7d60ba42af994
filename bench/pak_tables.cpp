// Start-up cost of the file layer: reading the built pack's index and loading the four tables.
#include <benchmark/benchmark.h>

#include "core/data_table.h"
#include "core/pak_file.h"

static void BM_ReadPackIndex(benchmark::State& state) {
    for (auto _ : state) {
        bool ok = PakUseFile(KELV_PACK_FILE);
        if (!ok) state.SkipWithError("main.pak is missing: build the pack target first");
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_ReadPackIndex);

static void BM_LoadTables(benchmark::State& state) {
    PakSetLocFolder("");
    // The pack is opened before the loop, so reading its index stays out of the table timing.
    if (!PakUseFile(KELV_PACK_FILE))
        state.SkipWithError("main.pak is missing: build the pack target first");
    for (auto _ : state) {
        // The library lives for one pass, so its destruction is timed too. The row counts are read
        // while it is still alive, and their sum keeps the work observable.
        CSLibrary lib;
        benchmark::DoNotOptimize(BuildingsRowCount() + GoodsRowCount() + MissionTechRowCount() +
                                 TechTreeRowCount());
    }
}
BENCHMARK(BM_LoadTables);
