// The city builder at work on the late missions' maps: a town founded where the land feeds it,
// grown through the build commands and the passing of days.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/hazard.h"
#include "economy/town.h"
#include "missions/city_builder.h"
#include "missions/scripted_player.h"
#include "pack/pack_fixture.h"
#include "world/game_stats.h"

namespace {

using missiontest::CityBuilder;
using missiontest::ScriptedPlayer;

// Mission 15's valley has no trade partners: the town lives on what its own land gives. On the
// shipped capital, founded by food, it is housed, watered, fed and served, becomes a Town, fills
// its inn with visitors and grows on its own money past the two hundred Citizens where it used to
// level off (the entertainments once took every coin above the reserve), houses a tenth of its
// people as Nobles, and with a hundred of them saves for the palace and becomes a City, after
// about fifty years; a save and load in the middle changes nothing. The popularity, income and
// wealth goals stay out of reach: wealth grows by 15,000-20,000 a year, far from the
// 1,200,000 the mission asks.
TEST(CityBuilderPlay, TheIsolatedValleyGrowsIntoACityOnItsOwnMoney) {
    BuiltPackSelection pack;
    ASSERT_TRUE(pack.Open());
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(15));
    ASSERT_EQ(int(p.Human().GetCash()), 150000) << "the shipped starting capital";
    p.ClosePanel();
    const int site = CityBuilder::BestSite(p);
    ASSERT_GE(site, 0);
    ASSERT_TRUE(p.FoundCamp(site));
    p.PlayDays(60);
    ASSERT_TRUE(p.EnterTown(site));
    CityBuilder city(p, site);
    ASSERT_TRUE(city.GrowUntil([&] { return city.Citizens() >= 120; }, 3)) << city.Report();
    EXPECT_EQ(city.town()->Level, TownLevelTown) << "the town hall came with the people";
    ASSERT_TRUE(city.GrowUntil([&] { return p.Year() >= 1760; }, 20)) << city.Report();
    EXPECT_GE(city.Citizens(), 300) << "past the old two hundred; " << city.Report();
    EXPECT_GE(city.Nobles(), 30) << city.Report();

    const int citizens = city.Citizens(), nobles = city.Nobles();
    const float cash = city.Cash(), wealth = GetHumanWealth();
    const size_t buildings = city.town()->Buildings.size();
    ASSERT_TRUE(p.SaveAndLoad());
    EXPECT_EQ(city.Citizens(), citizens) << "the loaded town is the saved one";
    EXPECT_EQ(city.Nobles(), nobles);
    EXPECT_EQ(city.Cash(), cash);
    EXPECT_EQ(GetHumanWealth(), wealth);
    EXPECT_EQ(city.town()->Buildings.size(), buildings);

    ASSERT_TRUE(city.GrowUntil([&] { return p.Done(1); }, 45)) << city.Report();
    EXPECT_TRUE(p.Done(0)) << p.GoalLine(0);
    EXPECT_EQ(city.town()->Level, TownLevelCity);
    EXPECT_TRUE(p.Has(4)) << "the popularity goal follows the palace";
    const Town& t = *city.town();
    EXPECT_GE(t.Hazards[HZ_Food]->Level(), 3) << city.Report();
    EXPECT_GE(t.Hazards[HZ_Water]->Level(), 3) << city.Report();
    int outOfUse = 0;
    for (const Building* b : t.Buildings) outOfUse += b->OutOfUse;
    EXPECT_LE(outOfUse, 2) << "the yards keep up with the wear; " << city.Report();
    // The town paid its way: the treasury and the buildings are worth far more than the start.
    EXPECT_GT(GetHumanWealth(), 600000.0f) << city.Report();
    EXPECT_GT(GetGameStats().Get(77), 60000.0f) << "a year's income";
    EXPECT_FALSE(p.Won());
}

// The same valley with the treasury no object: what limits the plan is then only the town's own
// rules. Beds bring Citizens, a tenth of them come as Nobles under the balls and dinners, and
// with a hundred Nobles the palace makes the town a City, within a few years.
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
    const int site = CityBuilder::BestSite(p);
    ASSERT_TRUE(p.FoundCamp(site));
    p.PlayDays(60);
    CityBuilder city(p, site);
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
