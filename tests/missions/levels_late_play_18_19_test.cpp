// Mission 18, played from the chapter command by the scripted player on the shipped tables and
// maps, through commands and days only. It is not won yet: the runs go as far as the town economy
// carries them on the shipped purse and say where it stops.
#include <gtest/gtest.h>

#include <string>

#include "core/random.h"
#include "core/text_format.h"
#include "economy/markup.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "missions/city_builder.h"
#include "missions/conquest_moves.h"
#include "missions/late_city_moves.h"
#include "missions/levels_late.h"
#include "missions/playthrough_moves.h"
#include "missions/scripted_player.h"
#include "pack/pack_fixture.h"
#include "world/diplomacy.h"
#include "world/game_stats.h"
#include "world/player.h"

namespace {

using missiontest::ScriptedPlayer;

class LatePlay1819 : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pack.Open()); }
    BuiltPackSelection pack; // the layout files come from the pack
};

// --- mission 18

// Mission 18's four goals are never closed one by one: a loan turns the debt condition grey and
// repaying it green again, and two conditions held together bring the bonus. (A look at the
// goals on a purse above the wealth asked for, not a playthrough.)
TEST_F(LatePlay1819, RecipeDebtsAndWealthShowOnTheirGoals) {
    ScriptedPlayer p(missiontest::MissionTechWith(18, {{"StartingCapital", "2100000"}}));
    ASSERT_TRUE(p.Start(18));
    PlayerHuman& human = *p.game->GetHuman();
    const int offer = human.LoanOffer();
    ASSERT_GT(offer, 0);
    p.Command(CMD_LOAN_CHANGE, offer);
    ASSERT_EQ(human.loanBalance, offer);
    p.Days(31);
    for (int g = 0; g < 4; ++g) ASSERT_TRUE(p.Open(g)) << g;
    EXPECT_EQ(p.FindGoal(3)->progress,
              ColourTag(0xFF888888u) + "($" + GroupedNumberText(offer) + ")<#>");
    EXPECT_FALSE(p.Has(4)) << "the wealth alone holds";
    p.Command(CMD_LOAN_CHANGE, -human.RepayOffer());
    ASSERT_EQ(human.loanBalance, 0);
    p.Days(31);
    EXPECT_EQ(p.FindGoal(3)->progress, ColourTag(0xFF00FF00u) + "($0)<#>");
    EXPECT_TRUE(p.Open(4)) << "no debts and the wealth: the bonus is in play";
    EXPECT_FALSE(p.Won());
    for (int g = 0; g < 4; ++g) EXPECT_TRUE(p.Open(g)) << "no city yet: " << g;
}

// Mission 18 on its shipped purse of $250,000: a camp on the food land by a known supply point
// (settlers walk from there), its land surveyed by scouts, then grown by the city builder; a save
// and load once the camp has a hundred Citizens keeps the goals and the town. The town pays its
// way and grows by thirty to forty residents a year: about 870 in its twentieth year, a City (the
// palace at a hundred Nobles) in its fourth decade with about 1,100 residents, popularity near
// 200 % and a wealth of about $750,000. The megalopolis stays decades off: the Citizens' wages
// come back as taxes, so the town nets only what its spices, food, services, inn and Nobles bring
// above upkeep, wages and entertainments, $12,000 a year at 500 residents and $20,000 at 1,000.
// Played on, it reaches 2,000 residents for a year around its eightieth year and $1,500,000 by
// its ninetieth.
TEST_F(LatePlay1819, RecipeACampGrownIntoACityOnItsOwnMoney) {
    GameSrand(1);
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(18));
    p.ClosePanel();
    EXPECT_EQ(int(HumanCash(*p.game)), 250000) << "the shipped purse";
    Town* town = missiontest::SurveyedCamp(p, 6.0f);
    ASSERT_NE(town, nullptr) << "the settlers made camp and the scouts walked the land";
    EXPECT_GE(town->ResourceSites[0], 2) << "food land in the camp's sector";
    const int site = town->cell;
    missiontest::CityBuilder city(p, site);
    ASSERT_TRUE(city.GrowUntil([&] { return city.Citizens() >= 100; }, 3)) << city.Report();
    missiontest::SaveAndLoadChangesNothing(p);
    // Decade by decade the town grows and its wealth with it, on its own money.
    int residents = city.Residents();
    float wealth = GetHumanWealth();
    for (int decade = 0; decade < 3; ++decade) {
        city.GrowUntil([] { return false; }, 10);
        EXPECT_GT(city.Residents(), residents + 150)
            << "decade " << decade << ": " << city.Report();
        EXPECT_GT(GetHumanWealth(), wealth + 75000.0f) << "decade " << decade;
        residents = city.Residents();
        wealth = GetHumanWealth();
    }
    EXPECT_TRUE(city.GrowUntil([&] { return city.town()->Level >= TownLevelCity; }, 8));
    ASSERT_EQ(city.town()->Level, TownLevelCity) << city.Report();
    EXPECT_GE(city.town()->Hazards[HZ_Food]->Level(), 3) << city.Report();
    // The City is judged: its residents and popularity show on their goals; no loan was taken.
    const Goal* people = p.FindGoal(0);
    ASSERT_NE(people, nullptr);
    EXPECT_EQ(people->progress.find("(0/"), std::string::npos) << people->progress;
    EXPECT_NE(p.FindGoal(1)->progress.find("/200)"), std::string::npos);
    EXPECT_EQ(p.FindGoal(3)->progress, ColourTag(0xFF00FF00u) + "($0)<#>");
    EXPECT_GT(city.Residents(), 1000) << city.Report();
    EXPECT_GT(GetHumanWealth(), 600000.0f) << city.Report();
    // Far from the megalopolis and its fortune: the four conditions never hold together.
    EXPECT_LT(city.Residents(), 2000) << city.Report();
    EXPECT_LT(GetHumanWealth(), 2000000.0f);
    for (int g = 0; g < 4; ++g) EXPECT_TRUE(p.Open(g)) << g;
    EXPECT_FALSE(p.Won());
}

} // namespace
