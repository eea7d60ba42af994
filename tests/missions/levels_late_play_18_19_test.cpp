// Mission 18, played from the chapter command by the scripted player on the shipped tables and
// maps, through commands and days only, and won on its shipped purse.
#include <gtest/gtest.h>

#include <string>

#include "core/random.h"
#include "core/text_format.h"
#include "economy/building.h"
#include "economy/hazard.h"
#include "economy/markup.h"
#include "economy/town.h"
#include "economy/town_economy.h"
#include "missions/caravan_moves.h"
#include "missions/city_builder.h"
#include "missions/conquest_moves.h"
#include "missions/late_city_moves.h"
#include "missions/levels_late.h"
#include "missions/levels_middle.h"
#include "missions/playthrough_moves.h"
#include "missions/scripted_player.h"
#include "pack/pack_fixture.h"
#include "world/diplomacy.h"
#include "world/game_stats.h"
#include "world/player.h"
#include "world/player_commands.h"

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

// The figures the mission judges, read on one day.
struct RecipeDay {
    int year = 0, residents = 0, popularity = 0, loan = 0;
    float wealth = 0.0f;
};

// Mission 18 on its shipped purse of $450,000: a camp on the food land by a known supply point
// (settlers walk from there), its land surveyed by scouts, then grown by the city builder into a
// City that pays double wages, works every good of its land on its own sites (a luxury building
// more on each luxury site for every 250 residents), keeps its yards ahead of the wear, sends a
// caravan from every trade post (one for every 250 residents) to the two nearest supply points,
// and houses no more than 1,950 Citizens. The land has food and luxuries but no ore: the
// caravans bring the people's Goods and sell the town's surplus. The income rises from about
// $130,000 a year at 1,000 residents to $250,000 at 2,200 (taxes, the services, the land's
// goods, trade); the City holds its 2,000 residents about twenty-five years in, and its wealth
// grows by $40,000-60,000 a year to $2,000,000 some forty years in, when the four conditions
// hold on the same day and the mission is won (on a purse of $250,000 the same plan wins about
// twenty years later). A save and load once the camp is a City keeps the goals and the town.
//
// What the plan guards against, measured on runs without it: the Citizens' luxuries run out in
// a town that outgrows its luxury sites (every building more on a site yields less), and then
// up to a fifth of the Citizens leave in a month now and then; with fewer hands the yards,
// wells and watchhouses stand empty and some runs fell from 2,400 residents to a revolt within
// four years. Yards kept only above 0.7 of the wear let the damage pile up over the decades
// until the wells fell out of use (2,538 residents in 1820, 761 in 1829).
TEST_F(LatePlay1819, RecipeWonByACityTradingWithTheNearestSupplyPoints) {
    GameSrand(1);
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(18));
    p.ClosePanel();
    EXPECT_EQ(int(HumanCash(*p.game)), 450000) << "the shipped purse";
    Town* town = missiontest::SurveyedCamp(p, 6.0f);
    ASSERT_NE(town, nullptr) << "the settlers made camp and the scouts walked the land";
    EXPECT_GE(town->ResourceSites[0], 2) << "food land in the camp's sector";
    const int site = town->cell;
    missiontest::CityBuilder::Options plan;
    plan.sitesByGood = true;
    plan.wageRate = 200;
    plan.readOrders = true;
    plan.repairsFloor = 1.05f;
    plan.residentsPerTradePost = 250;
    plan.residentsPerLuxury = 250;
    plan.citizenBeds = 1950;
    missiontest::CityBuilder city(p, site, plan);
    missiontest::CaravanDispatch caravans{p, site, missiontest::NearestSupplyPoints(p, site, 2)};
    ASSERT_EQ(caravans.points.size(), 2u);
    // The days pass one by one: the day the mission is won, its figures are read.
    RecipeDay won;
    city.passDays = [&](int days) {
        for (int d = 0; d < days && !p.Won(); ++d) {
            p.PlayDays(1);
            if (!p.Won()) continue;
            const Hazard* popularity = city.town()->GetHazard(HZ_Popularity);
            won = {p.Year(), city.Residents(), popularity ? int(popularity->Ratio() * 100.0f) : 0,
                   p.game->GetHuman()->loanBalance, GetHumanWealth()};
        }
        caravans.RouteNew();
    };
    ASSERT_TRUE(city.GrowUntil([&] { return city.town()->Level >= TownLevelCity; }, 30))
        << city.Report();
    EXPECT_GE(city.Nobles(), 100) << "the palace came with a hundred Nobles";
    EXPECT_FALSE(p.Won());
    missiontest::SaveAndLoadChangesNothing(p);
    caravans.Reload();

    ASSERT_TRUE(city.GrowUntil([&] { return p.Won(); }, 40)) << city.Report() << "\n"
                                                             << p.GoalLine(0) << "\n"
                                                             << p.GoalLine(1) << "\n"
                                                             << p.GoalLine(2) << "\n"
                                                             << p.GoalLine(3);
    EXPECT_TRUE(p.LastMessageBegins("MISSION SUCCESS!\n\nWell done governor"));
    for (int goal = 0; goal < 4; ++goal) EXPECT_TRUE(p.Done(goal)) << p.GoalLine(goal);
    EXPECT_TRUE(p.Done(4)) << "the bonus, by 1846; won in " << won.year;
    // The winning day: all four conditions held together.
    EXPECT_GT(won.residents, 1999) << won.year;
    EXPECT_GT(won.popularity, 199);
    EXPECT_GT(won.wealth, 1999999.0f);
    EXPECT_EQ(won.loan, 0);
    EXPECT_EQ(city.town()->Level, TownLevelCity);
    EXPECT_EQ(city.town()->Owner, HUMAN_PLAYER);
    EXPECT_GE(city.town()->Hazards[HZ_Goods]->Level(), 2)
        << "the caravans bring the Goods the land has no ore for; " << city.Report();
    EXPECT_GT(HumanLedgerTotal("Trade Goods"), 0.0);
    int outOfUse = 0;
    for (const Building* b : city.town()->Buildings) outOfUse += b->OutOfUse;
    EXPECT_LE(outOfUse, 2) << "the yards keep ahead of the wear; " << city.Report();
}

} // namespace
