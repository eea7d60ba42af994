// The city builder at work on the late missions' maps: a town founded where the land feeds it,
// grown through the build commands and the passing of days.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "economy/hazard.h"
#include "economy/town.h"
#include "missions/city_builder.h"
#include "missions/scripted_player.h"
#include "pack/pack_fixture.h"

namespace {

using missiontest::CityBuilder;
using missiontest::ScriptedPlayer;

// Mission 15's valley has no trade partners: the town lives on what its own land gives. Founded
// by food, it is housed, watered, fed and served, becomes a Town, fills its inn with visitors,
// draws its first Nobles and keeps its people fed; a save and load in the middle keeps the town.
TEST(CityBuilderPlay, GrowsATownInTheIsolatedValley) {
    BuiltPackSelection pack;
    ASSERT_TRUE(pack.Open());
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(15));
    p.ClosePanel();
    const int site = CityBuilder::BestSite(p);
    ASSERT_GE(site, 0);
    ASSERT_TRUE(p.FoundCamp(site));
    p.PlayDays(60);
    ASSERT_TRUE(p.EnterTown(site));
    CityBuilder city(p, site);
    ASSERT_TRUE(city.GrowUntil([&] { return city.Citizens() >= 120; }, 3)) << city.Report();
    EXPECT_EQ(city.town()->Level, TownLevelTown) << "the town hall came with the people";

    const int citizens = city.Citizens();
    ASSERT_TRUE(p.SaveAndLoad());
    EXPECT_EQ(city.Citizens(), citizens) << "the loaded town is the saved one";

    EXPECT_TRUE(city.GrowUntil(
        [&] {
            return city.Citizens() >= 150 && city.Nobles() >= 8 && city.Count(PopVisitors) >= 200;
        },
        3))
        << city.Report();
    EXPECT_GE(city.town()->Hazards[HZ_Food]->Level(), 3) << city.Report();
    EXPECT_GE(city.town()->Hazards[HZ_Water]->Level(), 3) << city.Report();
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
}

} // namespace
