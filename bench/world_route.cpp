// Route search over a full-size desert map with hills and mountain ridges: the cost of one unit's
// planning step. The open list is kept sorted by linear insertion, so this is the number to watch.

#include <benchmark/benchmark.h>

#include "core/random.h"
#include "render/render_map.h"

namespace {

void FillMap(CRenderMap& map, int size) {
    map.SetSize(size, size);
    GameSrand(7);
    for (int i = 0; i < map.CellCount(); ++i) {
        const int r = GameRand() % 10;
        map.Cell(i).terrain =
            uint8_t(r < 6 ? TERRAIN_DESERT : (r < 9 ? TERRAIN_FOOTHILLS : TERRAIN_MOUNTAIN));
        map.Cell(i).flags = CELL_EXPLORED;
    }
}

void BM_RouteAcrossMap(benchmark::State& state) {
    CRenderMap map;
    const int size = int(state.range(0));
    FillMap(map, size);
    const int start = map.CellIndex(1, 1), goal = map.CellIndex(size - 2, size - 2);
    for (auto _ : state) {
        map.RouteSearch(start, goal, true);
        benchmark::DoNotOptimize(map.RouteCount());
    }
}
BENCHMARK(BM_RouteAcrossMap)->Arg(32)->Arg(64)->Arg(100);

void BM_RouteToUnreachableGoal(benchmark::State& state) {
    // The worst case: 12000 expansions before giving up.
    CRenderMap map;
    FillMap(map, 150);
    const int goal = map.CellIndex(148, 148);
    for (int d = 0; d < 6; ++d) map.Cell(map.Neighbour(148, 148, d)).terrain = TERRAIN_OFF_MAP;
    for (auto _ : state) {
        map.RouteSearch(map.CellIndex(1, 1), goal, false);
        benchmark::DoNotOptimize(map.RouteCount());
    }
}
BENCHMARK(BM_RouteToUnreachableGoal);

} // namespace
