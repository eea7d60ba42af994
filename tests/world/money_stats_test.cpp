// Game statistics, the human player's headline figures and the score.

#include "../economy/money_fixture.h"

#include <cmath>

#include "core/sarc.h"

using namespace moneytest;

namespace {

// Checks the score formula, the saved record of game statistics and the human's headline figures,
// in that order. Score and record are tested on bare objects with tables of inputs, the records
// being built by hand so that their length can differ from the current one. The last test sets up
// towns, buildings, residents and a closed year in a running game, then has PlayerStats collect
// the figures and copy them into the game statistics.
TEST(Score, TableOfInputs) {
    const struct {
        // The score is ((population + 500) x (popularity - 50) + wealth / 1000 + income / 10) x
        // 0.0036, cut to a whole number, so 75.6 gives 75.
        int population, popularity, wealth, income, score;
    } cases[] = {
        {1000, 60, 1000000, 50000, 75},   // (1500 x 10 + 1000 + 5000) x 0.0036 = 75.6
        {1000, 40, 0, 0, -54},            // unpopular: a negative score
        {0, 0, 0, 0, -90},                // no towns: 500 x -50 x 0.0036
        {0, 0, 5000000, 100000, -36},     // (-25000 + 5000 + 10000) x 0.0036
        {200, 50, -3000000, -20000, -18}, // debts and a losing year: (-3000 - 2000) x 0.0036
        {10, 51, 999, 9, 1},              // divisions truncate: 510 x 0.0036 = 1.836
    };
    for (const auto& c : cases) {
        // The fields are filled by position, and their order differs from the table's: income
        // comes second and popularity last.
        PlayerStats s{c.population, c.income, c.wealth, c.popularity};
        EXPECT_EQ(s.GetScore(), c.score)
            << c.population << " " << c.popularity << " " << c.wealth << " " << c.income;
    }
}

// Builds a record as a count followed by that many floats. Each value equals its index, so a
// misplaced read shows; the first is given by the caller, since 0 would look like a cleared slot.
// A negative count writes no values.
std::vector<uint8_t> StatsRecord(int32_t count, float first, float trailer) {
    auto ar = SArc::ForMemorySave();
    ar->Serialize4(&count);
    for (int32_t i = 0; i < count; ++i) {
        float v = i == 0 ? first : float(i);
        ar->Serialize4(&v);
    }
    ar->Serialize4(&trailer); // whatever the saved game holds next
    return std::vector<uint8_t>(ar->Bytes().begin(), ar->Bytes().end());
}

TEST(GameStatsRecord, CountsShorterAndLongerThanOurs) {
    const struct {
        int32_t count;
        // The last value of a 100-long record, the first slot beyond it, and the last of our 123
        // slots.
        float at99, at100, at122;
    } cases[] = {
        {100, 99, 0, 0},                          // 100 read, the rest zeroed
        {123, 99, 100, 122}, {200, 99, 100, 122}, // 123 read, 77 skipped
        {0, 0, 0, 0},        {-5, 0, 0, 0},
    };
    for (const auto& c : cases) {
        GameStats stats;
        // Filled with -1 so that a slot the load fails to clear differs from one set to 0.
        for (int i = 0; i < GameStats::kCount; ++i) stats.Set(i, -1);
        auto in = SArc::ForMemoryLoad(StatsRecord(c.count, 7, 4242));
        stats.Serialize(*in);
        ASSERT_FALSE(in->Failed()) << c.count;
        EXPECT_FLOAT_EQ(stats.Get(99), c.at99) << c.count;
        EXPECT_FLOAT_EQ(stats.Get(100), c.at100) << c.count;
        EXPECT_FLOAT_EQ(stats.Get(122), c.at122) << c.count;
        EXPECT_FLOAT_EQ(stats.Get(0), c.count > 0 ? 7 : 0);
        float trailer = 0;
        if (c.count >= 0) {
            in->Serialize4(&trailer);
            EXPECT_FLOAT_EQ(trailer, 4242)
                << "the next item is read from the right place, count " << c.count;
        }
    }
    // A count no game could hold is an error, not a long skip.
    GameStats stats;
    std::vector<uint8_t> huge = StatsRecord(0, 0, 0);
    // The count is stored low byte first, so this turns 0 into 0x40000000, over a billion entries.
    huge[3] = 0x40;
    auto bad = SArc::ForMemoryLoad(huge);
    stats.Serialize(*bad);
    EXPECT_TRUE(bad->Failed());

    GameStats saved;
    saved.Add(44, 3);
    saved.Add(44, 2);
    saved.Set(78, 11);
    const auto bytes = econtest::SaveBytes([&](SArc& a) { saved.Serialize(a); });
    GameStats loaded;
    auto back = SArc::ForMemoryLoad(bytes);
    loaded.Serialize(*back);
    EXPECT_FLOAT_EQ(loaded.Get(44), 5);
    EXPECT_FLOAT_EQ(loaded.Get(78), 11);
    EXPECT_FLOAT_EQ(loaded.Get(123), 0); // outside: 0
}

class HumanFigures : public MoneyGame {};

TEST_F(HumanFigures, WealthPopularityAndCollect) {
    PlayerHuman& h = Human();
    h.cash = 1000.7;
    h.loanBalance = 500;
    Building* a = Add(town, BT_Market);    // cost 600
    Building* b = Add(town, BT_TradePost); // cost 800
    a->Damage = 100;
    b->Level = 2; // one upgrade bought
    Town* rival = AddTown(3, "Elsewhere");
    Add(rival, BT_Palace);
    // 600 less 100 damage, plus 800 and the upgrade already bought; the rival's palace must not
    // count.
    const float assets = 600 - 100 + 800 + float(b->UpgradeCostAt(1));
    EXPECT_FLOAT_EQ(GetTownAssetValue(town), assets);
    EXPECT_FLOAT_EQ(GetPlayerAssetValue(0), assets);
    // The fraction of the cash is dropped before the debt of 500 comes off.
    EXPECT_FLOAT_EQ(GetHumanWealth(), std::trunc(1000 + assets) - 500);

    // Popularity weighted by residents; no population, no popularity.
    EXPECT_FLOAT_EQ(GetHumanPopularity(), 0);
    SetClass(town, PopCitizens, 80);
    SetClass(town, PopSlaves, 20);
    SetClass(town, PopVisitors, 500); // visitors are not residents
    auto* pop = dynamic_cast<HazardPopularity*>(town->GetHazard(HZ_Popularity));
    ASSERT_NE(pop, nullptr);
    // 0.75 reads as 75 on the scale of 0 to 100; with one populated town the weighted mean is that
    // town's own figure.
    pop->m_smoothed = 0.75f;
    h.population = 100;
    EXPECT_NEAR(GetHumanPopularity(), 75, 1e-4);

    // Posted straight to the ledger, so cash and wealth do not move. The year has to be rolled
    // before Collect, which takes its income from the closed year.
    h.ledger.Post(2500, LedgerPrimary, "Industry Sell Millet");
    h.ledger.RollYear();
    PlayerStats s;
    s.Collect();
    EXPECT_EQ(s.population, 100);
    EXPECT_EQ(s.income, 2500);
    EXPECT_EQ(s.wealth, int(GetHumanWealth()));
    EXPECT_EQ(s.popularity, 75);
    // Were Collect to add, slot 78 would end up 5 above the wealth.
    GetGameStats().Set(78, 5); // set, not added
    s.Collect();
    EXPECT_FLOAT_EQ(GetGameStats().Get(77), 2500);
    EXPECT_FLOAT_EQ(GetGameStats().Get(78), float(s.wealth));
    EXPECT_FLOAT_EQ(GetGameStats().Get(79), 75);
}

} // namespace
