// The money hot spots: a full caravan trade (about 200 steps, each weighing twenty goods on two
// markets, nothing cached) and a posting to a period ledger (three ledgers, up to two labelled
// accounts each).

#include <benchmark/benchmark.h>

#include <string>

#include "economy/goods.h"
#include "economy/market.h"
#include "economy/market_town.h"
#include "economy/period_ledger.h"

namespace {

void FillGoods() {
    std::vector<GoodType>& goods = GoodTypes();
    goods.resize(GoodCount);
    for (int g = 0; g < GoodCount; ++g) {
        goods[size_t(g)].Name = "Good" + std::to_string(g);
        goods[size_t(g)].BasePrice = 5.0f + 3.0f * float(g);
        goods[size_t(g)].Availability = 3;
    }
}

void BM_CaravanTradeFromSupplyPoint(benchmark::State& state) {
    FillGoods();
    const float cargo = float(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        MarketSupply source;
        MarketTown destination(nullptr);
        destination.StorageCapacity = 1e6f;
        for (TownGood& g : destination.goods) {
            g.Reserve = 500.0f;
            g.TargetReserve = 500.0f;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            destination.CaravanTrade(source, cargo, nullptr, nullptr, false, nullptr));
    }
}
BENCHMARK(BM_CaravanTradeFromSupplyPoint)->Arg(100)->Arg(400);

void BM_LedgerPosting(benchmark::State& state) {
    PeriodLedger ledger;
    const std::string labels[4] = {"Wages", "Upkeep Slaves", "Taxes", "Industry Sell Good0"};
    int i = 0;
    for (auto _ : state) {
        ledger.Post(i % 2 ? 12.5 : -7.25, static_cast<LedgerSectorId>(i % 5), labels[i % 4]);
        ++i;
    }
    benchmark::DoNotOptimize(ledger.Get(LedgerAllTime).Net(LedgerTotal));
}
BENCHMARK(BM_LedgerPosting);

} // namespace
