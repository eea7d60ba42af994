// The cost of the town simulation: game days per second for twelve towns of mixed levels (four
// camps, four towns, four cities; human and computer owned) on a map with supply points and
// bandit camps, through the game's whole day: the units' movement, the daily pass (towns, the
// units' decisions, players) and a month's pass every thirty days. The towns fit out their
// caravans, scouts and patrols, and the camps send out bandits and raiders. At the top game speed
// of 75 days a real second the simulation must leave the frame its time: aim for 2000 days a
// second or more.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/data_table.h"
#include "core/pak_file.h"
#include "core/random.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/market_town.h"
#include "economy/population.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "missions/scenario.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/player.h"

// The town layouts and the map are the soak tests', so the benchmark times the scene those tests
// prove whole.
#include "../tests/world/unit_scene.h"

namespace {

class BenchScenario : public Scenario {
public:
    bool ConsequencesActive() const override { return true; }
    void OnEvent(int, int) override {}
};

void Place(Town* t, int key, int count, int workers) {
    for (int i = 0; i < count; ++i)
        if (t->PlaceBuilding(key, UnplacedCell, UnplacedCell, true))
            t->Buildings.back()->Workers = workers;
}

} // namespace

static void BM_TownDays12(benchmark::State& state) {
    PakSetLocFolder("");
    if (!PakUseFile(KELV_PACK_FILE)) {
        state.SkipWithError("main.pak is missing: build the pack target first");
        return;
    }
    CSLibrary lib;
    if (!LoadGoods() || !LoadBuildingTypes()) {
        state.SkipWithError("the goods or building tables are missing from the pack");
        return;
    }
    for (GoodType& g : GoodTypes()) g.Availability = 3;
    CMessageStream stream;
    auto game = std::make_unique<Game>();
    game->CreatePlayers();
    static_cast<PlayerHuman*>(game->players[0])->cash = 200000.0;
    BenchScenario scenario;
    game->scenario = &scenario;
    GameSrand(75);
    CWorldMap& map = *GetWorldMap();
    unitscene::PaintMap(map);
    unitscene::Populate(*game, map, Place);
    // A year first, so caravans are on their routes and bandits out of their camps.
    for (int i = 0; i < 360; ++i) unitscene::RunDay(*game);

    for (auto _ : state) {
        unitscene::RunDay(*game);
        if (game->lastDay % 30 == 0) stream.Clear();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["game_days_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["towns"] = static_cast<double>(game->towns.size());
    state.counters["units"] = static_cast<double>(game->units.size());
    game.reset();
}
BENCHMARK(BM_TownDays12)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
