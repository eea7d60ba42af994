// The cost of the town simulation: game days per second for twelve towns of mixed levels (four
// camps, four towns, four cities; human and computer owned) through the game's whole daily pass,
// with a month's pass every thirty days. At the top game speed of 75 days a real second the
// simulation must leave the frame its time: aim for 2000 days a second or more.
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

namespace {

class BenchScenario : public Scenario {
public:
    bool ConsequencesActive() const override { return true; }
    void OnEvent(int, int) override {}
};

void Place(Town* t, int key, int count, int workers) {
    for (int i = 0; i < count; ++i)
        if (t->PlaceBuilding(key, UnplacedCell, UnplacedCell, true)) t->Buildings.back()->Workers = workers;
}

void Found(Game& game, int owner, int level, int index) {
    auto* t = new Town;
    t->Name = "Bench " + std::to_string(index);
    t->Owner = owner;
    t->cell = 5000 + index;
    t->RaiseLevel(TownLevelCamp);
    t->ResourceSites[0] = 4;
    t->ResourceSites[1] = 2;
    game.towns.push_back(t);
    Place(t, 0, 4, 0);       // tents
    Place(t, 1000, 2, 8);    // farms
    Place(t, 34, 1, 2);      // well
    Place(t, 11, 1, 5);      // trade post
    Place(t, 21, 1, 4);      // chapel
    float slaves = 0, citizens = 40, nobles = 0;
    if (level >= TownLevelTown) {
        Place(t, 31, 1, 6);
        Place(t, 1, 10, 0);
        Place(t, 1000, 2, 8);
        Place(t, 1001, 1, 10);
        Place(t, 15, 1, 12);
        Place(t, 18, 2, 4);
        Place(t, 17, 1, 8);
        Place(t, 12, 1, 8);
        Place(t, 34, 2, 2);
        Place(t, 6, 1, 6);
        Place(t, 32, 1, 6);
        Place(t, 26, 1, 10);
        Place(t, 14, 1, 0);
        Place(t, 5, 1, 8);
        slaves = 25, citizens = 150, nobles = 5;
    }
    if (level >= TownLevelCity) {
        Place(t, 4, 1, 20);
        Place(t, 2, 6, 0);
        Place(t, 3, 4, 0);
        Place(t, 33, 1, 25);
        Place(t, 22, 1, 8);
        Place(t, 10, 1, 20);
        Place(t, 30, 1, 50);
        Place(t, 29, 1, 6);
        Place(t, 18, 3, 4);
        slaves = 40, citizens = 380, nobles = 20;
    }
    t->GetPopulation(PopSlaves)->count = slaves;
    t->GetPopulation(PopCitizens)->count = citizens;
    t->GetPopulation(PopNobles)->count = nobles;
    t->PeakResidents = static_cast<int>(slaves + citizens + nobles);
    t->BuilderFactor = 1.0f;
    MarketTown& m = *t->Market;
    m.UpdateStorageCapacity();
    m.UpdateReserves();
    for (int g = 0; g < GoodCount; ++g) m.SetStock(g, 0.8f * m.goods[static_cast<size_t>(g)].Reserve);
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
    for (int p : {3, 4}) game->players[static_cast<size_t>(p)]->defeated = false;
    static_cast<PlayerHuman*>(game->players[0])->cash = 200000.0;
    BenchScenario scenario;
    Scenario* old = CurrentScenario;
    CurrentScenario = &scenario;
    GameSrand(75);
    const int owners[3] = {0, 3, 4};
    for (int i = 0; i < 12; ++i) Found(*game, owners[i % 3], TownLevelCamp + i % 3, i);

    int day = 0;
    for (auto _ : state) {
        game->lastDay = ++day;
        game->UpdateDaily();
        if (day % 30 == 0) {
            game->lastMonth = day / 30;
            game->UpdateMonthly();
            stream.Clear();
        }
        if (day % 360 == 0) {
            game->lastYear = day / 360;
            game->UpdateYearly();
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["game_days_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["towns"] = static_cast<double>(game->towns.size());
    game.reset();
    CurrentScenario = old;
}
BENCHMARK(BM_TownDays12)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
