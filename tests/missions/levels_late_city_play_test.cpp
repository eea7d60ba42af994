// The city builder at work on the late missions' maps: a town founded where the land feeds it,
// grown through the build commands and the passing of days.
#include <gtest/gtest.h>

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

} // namespace
