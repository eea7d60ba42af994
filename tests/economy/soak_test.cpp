// Twenty game years of a seeded game of camps, towns and cities, human and computer owned, with
// the game's own building and goods tables and every consequence active: nothing may become NaN
// or negative, and the human's cash must move exactly by its ledger.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "economy_fixture.h"
#include "standard_towns.h"

#include "core/random.h"
#include "economy/building.h"
#include "economy/hazard.h"
#include "economy/market_town.h"
#include "economy/population.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "missions/scenario.h"
#include "ui/message_stream.h"
#include "world/game.h"
#include "world/player.h"

namespace {

// Switches the consequences on and ignores events, so the towns are driven by the simulation
// alone.
class HarshScenario : public Scenario {
public:
    bool ConsequencesActive() const override { return true; }
    void OnEvent(int, int) override {}
};

class Soak : public ::testing::Test {
protected:
    // The tables are loaded before any player or town is made, since those are built from them.
    // The wage message month and the random generator are shared state, so both are reset to make
    // each run repeat the same game.
    Soak() : lib(CSLibrary::Empty{}) {
        econtest::LoadGameTables(lib);
        game.CreatePlayers();
        // Players 3 and 4 own towns here, so they must count as still in the game.
        for (int p : {3, 4}) game.players[static_cast<size_t>(p)]->defeated = false;
        game.scenario = &scenario;
        ResetWageMessageMonth();
        GameSrand(20261217);
        static_cast<PlayerHuman*>(game.players[0])->cash = 60000.0;
    }

    // Puts up finished buildings without a cell and staffs each one. It returns nothing because
    // ASSERT_TRUE can only be used in a void function, and a failure leaves only this helper.
    void Place(Town* t, int key, int count, int workers) {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(t->PlaceBuilding(key, UnplacedCell, UnplacedCell, true)) << key;
            t->Buildings.back()->Workers = workers;
        }
    }

    // Founds a town as a camp, hands it to the game and only then furnishes it up to the wanted
    // level. The returned pointer is for use only, as the game owns the town.
    Town* Found(int owner, int level, const std::string& name) {
        auto* t = new Town;
        t->Name = name;
        t->Owner = owner;
        // The number of towns so far gives each one its own map cell: 900, 901 and so on.
        t->cell = 900 + static_cast<int>(game.towns.size());
        t->RaiseLevel(TownLevelCamp);
        game.towns.push_back(std::unique_ptr<Town>(t));
        econtest::FurnishStandardTown(t, level, [this](Town* at, int key, int count, int workers) {
            Place(at, key, count, workers);
        });
        return t;
    }

    // Income may not be negative and expense may not be positive, apart from rounding. The
    // labelled amounts must also add up to the account's total, with a margin that grows with it:
    // about 1 for a total of a million.
    static void CheckLedger(const Ledger& l, const std::string& who) {
        for (int s = 0; s < LedgerSectorCount; ++s) {
            const Account& in = l.Income(s);
            const Account& out = l.Expense(s);
            ASSERT_TRUE(std::isfinite(in.Total) && std::isfinite(out.Total)) << who;
            EXPECT_GE(in.Total, -1e-6) << who << " sector " << s;
            EXPECT_LE(out.Total, 1e-6) << who << " sector " << s;
            for (const Account* a : {&in, &out}) {
                double labels = 0;
                for (const auto& [label, amount] : a->Labels) labels += amount;
                EXPECT_NEAR(labels, a->Total, 1e-6 * (1.0 + std::fabs(a->Total)))
                    << who << " sector " << s;
            }
        }
    }

    static void CheckTown(const Town& t) {
        const std::string who = t.Name;
        for (int c = 0; c < PopClassCount; ++c) {
            const Population* p = t.GetPopulation(c);
            // Both halves are needed: infinity would pass the comparison with 0, and a negative
            // number would pass isfinite.
            ASSERT_TRUE(std::isfinite(p->count) && p->count >= 0.0f)
                << who << " class " << c << " " << p->count;
            ASSERT_TRUE(std::isfinite(p->housing) && p->housing >= 0.0f) << who;
            for (int id = 0; id < PopHazardCount; ++id)
                ASSERT_TRUE(std::isfinite(p->GetHazard(id)->Ratio()))
                    << who << " class " << c << " hazard " << id;
        }
        for (int id = 0; id < TownHazardCount; ++id)
            ASSERT_TRUE(std::isfinite(t.GetHazard(id)->Ratio())) << who << " " << id;
        for (int g = 0; g < GoodCount; ++g) {
            const float s = t.Market->Stock(g);
            ASSERT_TRUE(std::isfinite(s) && s >= 0.0f) << who << " good " << g << " " << s;
        }
        for (float v : {t.Efficiency, t.HealthFactor, t.CurrentDefence, t.Wealth, t.RiskFactor,
                        t.VisitorTarget, t.Market->Appeal})
            ASSERT_TRUE(std::isfinite(v) && v >= 0.0f) << who << " " << v;
        for (const Building* b : t.Buildings) {
            ASSERT_TRUE(std::isfinite(b->Damage) && b->Damage >= 0.0f) << who;
            // Only checked for being finite, since Income is a net figure and may fall below zero
            // when purchases exceed sales.
            ASSERT_TRUE(std::isfinite(b->Income) && std::isfinite(b->XP)) << who;
            ASSERT_GE(b->Workers, 0) << who;
        }
        for (const ServiceAmount& s : t.Economy->services)
            ASSERT_TRUE(std::isfinite(s.Today) && std::isfinite(s.Month)) << who;
        for (int p = 0; p < LedgerPeriodCount; ++p) CheckLedger(t.Economy->ledger.Get(p), who);
    }

    CSLibrary lib;
    // Collects the messages of the whole run; the test reads it at the end as evidence that
    // something happened.
    CMessageStream stream;
    HarshScenario scenario; // outlives the game that points at it
    Game game;
};

} // namespace

TEST_F(Soak, TwentyYearsOfTownsStayWholeAndBalanced) {
    const char* names[3] = {"Camp", "Town", "City"};
    for (int level = TownLevelCamp; level <= TownLevelCity; ++level)
        for (int owner : {0, 3, 4}) {
            // Owner 4 gets a town at the middle level only, so three levels for owners 0 and 3
            // plus this one make 7.
            if (owner == 4 && level != TownLevelTown) continue;
            Found(owner, level, std::string(names[level - 1]) + " of " + std::to_string(owner));
        }
    ASSERT_EQ(game.towns.size(), 7u);
    auto& human = *static_cast<PlayerHuman*>(game.players[0]);

    double yearStartCash = human.cash;
    int peakCity = 0;
    for (int day = 1; day <= 20 * 360; ++day) {
        game.AdvanceDays(1);
        if (day % 360 == 0) {
            // Read on the day the year closes, when the finished year has just become the last
            // year. The cash gained since the previous close must equal its net total, within a
            // cent plus a tiny share for rounding.
            const Ledger& year = human.ledger.Get(LedgerLastYear);
            ASSERT_NEAR(human.cash - yearStartCash, year.Net(LedgerTotal),
                        0.01 + 1e-9 * std::fabs(human.cash))
                << "year " << day / 360;
            // The next year is measured from here, so an error in one year is not carried into the
            // following ones.
            yearStartCash = human.cash;
            CheckLedger(year, "human");
        }
        // Every tenth day is enough to catch a bad value close to where it began without checking
        // all 7200 days.
        if (day % 10 == 0)
            for (const Town* t : game.towns) CheckTown(*t);
        // A failed ASSERT inside CheckTown or CheckLedger returns only from that helper, so the
        // loop has to stop itself.
        if (HasFatalFailure()) return;
        // The peak is taken daily because a city may shrink or disappear before the end, and the
        // final state alone would not show that it had people.
        for (const Town* t : game.towns)
            if (t->Level == TownLevelCity) peakCity = std::max(peakCity, t->ResidentCount());
    }
    ASSERT_TRUE(std::isfinite(human.cash));
    for (int p = 0; p < LedgerPeriodCount; ++p) CheckLedger(human.ledger.Get(p), "human");
    // The game went on: towns stood, people lived in them and things happened to them.
    EXPECT_GE(game.towns.size(), 1u);
    int people = 0;
    for (const Town* t : game.towns) people += t->ResidentCount();
    EXPECT_GT(people, 0);
    EXPECT_GT(peakCity, 0);
    EXPECT_GT(stream.Lines().size(), 0u);
}
