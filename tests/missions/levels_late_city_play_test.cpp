// The city builder at work on the late missions' maps: a town founded where the land feeds it,
// grown through the build commands and the passing of days.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/random.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/hazard.h"
#include "economy/population.h"
#include "economy/town_economy.h"
#include "economy/town.h"
#include "missions/city_builder.h"
#include "missions/scripted_player.h"
#include "pack/pack_fixture.h"
#include "world/game_stats.h"

namespace {

using missiontest::CityBuilder;
using missiontest::ScriptedPlayer;

// Mission 15's valley has no trade partners: the town lives on what its own land gives, and
// the four sites the mission reveals are that land (ore, food, gold, dates and spices around
// them). On the shipped capital the town is founded by them, works every good of its land on its
// own sites (farms on the food, mines on the ore and the gold, workshops on the ore for the
// people's goods), pays its citizens double wages (they come back as taxes and as what they
// spend in the town), borrows from the town hall while the treasury runs dry (up to the first two
// loans: without them the town stalled at 120 Citizens on some seeds, its surplus going on
// dinners while it saved for the next mansion), houses a tenth of its people as Nobles, saves
// for the palace with a hundred of them and becomes a City (about fifty years in), reads its
// orders as they come, and goes on growing until its popularity, a year's income of 140,000 and
// a wealth of 1,200,000 win the mission, about seventy-five years in (1818-1819 on the three
// seeds: the 1803 bonus is missed); a save and load in the middle changes nothing.
class IsolatedValleyPlay : public ::testing::TestWithParam<uint32_t> {};

TEST_P(IsolatedValleyPlay, GrowsIntoACityOnItsOwnMoneyAndWins) {
    FixClockSeed(GetParam());
    BuiltPackSelection pack;
    ASSERT_TRUE(pack.Open());
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(15));
    ASSERT_EQ(int(p.Human().GetCash()), 150000) << "the shipped starting capital";
    p.ClosePanel();
    const int site = CityBuilder::BestSite(p, true);
    ASSERT_GE(site, 0);
    ASSERT_TRUE(p.FoundCamp(site));
    p.PlayDays(60);
    ASSERT_TRUE(p.EnterTown(site));
    CityBuilder::Options plan;
    plan.sitesByGood = true;
    plan.wageRate = 200;
    plan.readOrders = true;
    plan.borrowBelow = 10000.0f;
    CityBuilder city(p, site, plan);
    city.passDays = [&](int days) { p.PlayDays(days); };
    ASSERT_TRUE(city.GrowUntil([&] { return city.Citizens() >= 120; }, 5)) << city.Report();
    EXPECT_EQ(city.town()->Level, TownLevelTown) << "the town hall came with the people";
    EXPECT_EQ(city.town()->Economy->wageRate, 200);
    ASSERT_TRUE(city.GrowUntil([&] { return p.Year() >= 1765; }, 25)) << city.Report();
    EXPECT_GE(city.Citizens(), 300) << city.Report();
    EXPECT_GE(city.Nobles(), 30) << city.Report();
    for (int good : {0, 1})
        EXPECT_GE(city.town()->SitesInUse[size_t(good)], 1) << "good " << good << " worked";
    EXPECT_GE(city.ClassRatio(PopCitizens, HZ_Goods), 1.0f)
        << "the workshops make the people's goods; " << city.Report();

    const int citizens = city.Citizens(), nobles = city.Nobles();
    const float cash = city.Cash(), wealth = GetHumanWealth();
    const size_t buildings = city.town()->Buildings.size();
    ASSERT_TRUE(p.SaveAndLoad());
    EXPECT_EQ(city.Citizens(), citizens) << "the loaded town is the saved one";
    EXPECT_EQ(city.Nobles(), nobles);
    EXPECT_EQ(city.Cash(), cash);
    EXPECT_EQ(GetHumanWealth(), wealth);
    EXPECT_EQ(city.town()->Buildings.size(), buildings);
    EXPECT_EQ(city.town()->Economy->wageRate, 200);

    ASSERT_TRUE(city.GrowUntil([&] { return p.Done(1); }, 40)) << city.Report();
    EXPECT_TRUE(p.Done(0)) << p.GoalLine(0);
    EXPECT_EQ(city.town()->Level, TownLevelCity);
    EXPECT_TRUE(p.Has(4)) << "the popularity goal follows the palace";
    EXPECT_FALSE(p.Won());
    ASSERT_TRUE(city.GrowUntil([&] { return p.Won(); }, 40)) << city.Report() << "\n"
                                                             << p.GoalLine(4) << "\n"
                                                             << p.GoalLine(5) << "\n"
                                                             << p.GoalLine(6);
    for (int goal : {4, 5, 6}) EXPECT_TRUE(p.Done(goal)) << p.GoalLine(goal);
    EXPECT_TRUE(p.LastMessageBegins("MISSION SUCCESS!"));
    EXPECT_GE(p.Year(), 1790) << "a city is not built in a day";
    const Town& t = *city.town();
    // The popularity orders were read: the theatre and cathedral hints came. The plan leaves
    // the two halls unbuilt: their nine squares each would house 360 Citizens, and the money
    // goals come without them.
    EXPECT_TRUE(p.Has(2)) << "the theatre hint";
    EXPECT_TRUE(p.Has(3)) << "the cathedral hint";
    EXPECT_GE(city.Nobles(), 100) << city.Report();
    EXPECT_GE(t.Hazards[HZ_Food]->Level(), 3) << city.Report();
    EXPECT_GE(t.Hazards[HZ_Water]->Level(), 3) << city.Report();
    int outOfUse = 0;
    for (const Building* b : t.Buildings) outOfUse += b->OutOfUse;
    EXPECT_LE(outOfUse, 2) << "the yards keep up with the wear; " << city.Report();
}

INSTANTIATE_TEST_SUITE_P(Seeds, IsolatedValleyPlay,
                         ::testing::ValuesIn(missiontest::kPlaythroughSeeds));

// The same valley with the treasury no object: what limits the plan is then only the town's own
// rules. Beds bring Citizens, a tenth of them come as Nobles under the balls and dinners, and
// with a hundred Nobles the palace makes the town a City, within a few years. The land's sites
// are worked good by good, as above: with the basic plan the town fell short of its thousand
// Citizens on some clock seeds (962 on seed 5).
TEST(CityBuilderPlay, WithMoneyNoObjectAThousandCitizensAndAHundredNoblesMakeACity) {
    BuiltPackSelection pack;
    ASSERT_TRUE(pack.Open());
    std::istringstream in(econtest::ReadGameTable("MissionTech.csv"));
    std::string table;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("R04,StartingCapital,", 0) == 0) {
            // Mission 15 is the sixteenth column: the cell after the fifteenth comma past the name.
            size_t at = 0;
            for (int commas = 0; commas < 17; ++commas) at = line.find(',', at) + 1;
            line.replace(at, line.find(',', at) - at, "5000000");
        }
        table += line + "\n";
    }
    ScriptedPlayer p(table);
    ASSERT_TRUE(p.Start(15));
    ASSERT_EQ(int(p.Human().GetCash()), 5000000);
    p.ClosePanel();
    const int site = CityBuilder::BestSite(p, true);
    ASSERT_TRUE(p.FoundCamp(site));
    p.PlayDays(60);
    CityBuilder::Options plan;
    plan.sitesByGood = true;
    CityBuilder city(p, site, plan);
    EXPECT_TRUE(city.GrowUntil(
        [&] {
            return city.Citizens() >= 1000 && city.Nobles() >= 100 &&
                   city.town()->Level == TownLevelCity;
        },
        5))
        << city.Report();
    EXPECT_TRUE(p.Done(0)) << p.GoalLine(0);
    EXPECT_TRUE(p.Done(1)) << "the palace";

    // The city holds: its yards grow with the value standing, so the wells and farms never fall
    // out of use under the wear (the water, the health and then the people used to go).
    city.GrowUntil([] { return false; }, 2);
    EXPECT_GE(city.Citizens(), 1000) << city.Report();
    EXPECT_GE(city.Count(PopVisitors), 300) << city.Report();
    EXPECT_GE(city.town()->Hazards[HZ_Water]->Level(), 3) << city.Report();
    EXPECT_GE(city.town()->Hazards[HZ_Food]->Level(), 3) << city.Report();
    int outOfUse = 0;
    for (const Building* b : city.town()->Buildings) outOfUse += b->OutOfUse;
    EXPECT_LE(outOfUse, 2) << "a fire now and then, never the whole town worn out; "
                           << city.Report();
}

} // namespace
