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
#include "missions/campaign_plans_late.h"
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

// Mission 18 by its shared plan (campaign_plans_late.h): a City trading with the nearest supply
// points, won on the day its four conditions hold together.
TEST_F(LatePlay1819, RecipeWonByACityTradingWithTheNearestSupplyPoints) {
    GameSrand(1);
    ScriptedPlayer p;
    missiontest::RecipeRun run;
    missiontest::PlayRecipe(p, run);
    const missiontest::RecipeDay& won = run.won;
    const Town* town = p.TownAt(run.site);
    ASSERT_TRUE(p.Won() && town) << run.cityReport;
    EXPECT_TRUE(p.LastMessageBegins("MISSION SUCCESS!\n\nWell done governor"));
    for (int goal = 0; goal < 4; ++goal) EXPECT_TRUE(p.Done(goal)) << p.GoalLine(goal);
    EXPECT_TRUE(p.Done(4)) << "the bonus, by 1846; won in " << won.year;
    // The winning day: all four conditions held together.
    EXPECT_GT(won.residents, 1999) << won.year;
    EXPECT_GT(won.popularity, 199);
    EXPECT_GT(won.wealth, 1999999.0f);
    EXPECT_EQ(won.loan, 0);
    EXPECT_EQ(town->Level, TownLevelCity);
    EXPECT_EQ(town->Owner, HUMAN_PLAYER);
    EXPECT_GE(town->Hazards[HZ_Goods]->Level(), 2)
        << "the caravans bring the Goods the land has no ore for; " << run.cityReport;
    EXPECT_GT(HumanLedgerTotal("Trade Goods"), 0.0);
    int outOfUse = 0;
    for (const Building* b : town->Buildings) outOfUse += b->OutOfUse;
    EXPECT_LE(outOfUse, 2) << "the yards keep ahead of the wear; " << run.cityReport;
}

} // namespace
