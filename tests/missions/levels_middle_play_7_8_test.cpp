// Missions 7 and 8 played from the chapter command by the scripted player, on the shipped tables,
// maps and layout file, through commands, clicks and days only, both to victory on the three
// playthrough clock seeds. Each run saves and loads in the middle and checks the loaded game is
// the one that was saved.
#include <gtest/gtest.h>

#include "core/pak_file.h"
#include "core/random.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/town.h"
#include "economy/market_town.h"
#include "missions/levels_middle.h"
#include "missions/playthrough_moves.h"
#include "missions/campaign_plans.h"
#include "missions/scripted_player.h"
#include "missions/tech_tree.h"
#include "world/diplomacy.h"
#include "world/player.h"

namespace {

using namespace missiontest;

constexpr int kSilkNode = 79; // the tech node that raises silk output

class MiddlePlay78 : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override {
        // The layout files come from the built pack, as in the game.
        PakSetLocFolder("");
        ASSERT_TRUE(PakUseFile(KELV_PACK_FILE));
        FixClockSeed(GetParam());
    }
};

// Mission 7 by the shared plan (tests/missions/campaign_plans.h): the scouts find the silk and
// bring the mission funds, the envoy takes the rival's lodge town, and the silk of every site on
// the map, carried off by caravans, wins the mission; a save and load five years after the
// capture changes nothing. Won in 1742-1744 on the three seeds (the mission has no bonus year).
TEST_P(MiddlePlay78, SilkSecretWonByTheLodgeTownAndEverySilkSite) {
    ScriptedPlayer p;
    const SilkSecretRun run = PlaySilkSecret(p, {}, [&p] { SaveAndLoadChangesNothing(p); });
    ASSERT_GE(run.lodgeTown, 0) << "the layout's rival works silk";
    ASSERT_TRUE(p.Done(0)) << "the scouts found silk";
    EXPECT_GT(run.fundsAfterScouting, 90000.0) << "the mission funds";
    ASSERT_TRUE(run.captured) << "the lodge town is ours";
    EXPECT_TRUE(p.Done(1));
    EXPECT_EQ(GoodTypes()[GoodSilk].Availability, 3);
    EXPECT_GE(GetTechTree()->Level(kSilkNode), 1);
    ASSERT_TRUE(run.outcome.won) << p.GoalLine(2) << "; " << run.outcome.note;
    EXPECT_TRUE(p.Done(2));
    EXPECT_GE(HumanIndustrySales(GoodSilk), SLevelMulberry::kSilkTarget);
    EXPECT_TRUE(p.Has(3)) << "the drug den goal came past half the silk target";
    EXPECT_EQ(p.CountGroups("a new drug - Opium"), 1);
    EXPECT_TRUE(p.LastMessageBegins("MISSION SUCCESS!\n\nAmazing discoveries Governor."));
}

// Mission 8 by the shared plan (tests/missions/campaign_plans.h): the first town sells the
// slaves its lodges hunt, and a second town on food and slave land feeds the citizens who hold
// the slaves the mission wants employed; a save and load in the third year and again once the
// second town stands changes nothing.
TEST_P(MiddlePlay78, ChainsWonWithAFedSlaveTown) {
    ScriptedPlayer p;
    const ChainsRun run = PlayChains(p, {}, [&p] { SaveAndLoadChangesNothing(p); });
    EXPECT_TRUE(run.goalsAtStart) << "the market and trade goals";
    ASSERT_GE(run.site, 0) << "a camp by a slave site";
    ASSERT_TRUE(run.slavesFound) << "the scouts found the slaves";
    EXPECT_TRUE(run.marketFirst) << "the slave market";
    EXPECT_TRUE(run.quartersWaited) << "the quarters wait for the first 15,000";
    ASSERT_GE(run.fedTown, 0) << "food and slave land settled; " << run.outcome.note;
    ASSERT_TRUE(run.outcome.won) << run.outcome.note;
    EXPECT_EQ(p.CountGroups("Build <#ED7>Slave Quarters<#> in Towns"), 1);
    EXPECT_TRUE(p.Done(1) && p.Done(2) && p.Done(3) && p.Done(5));
    EXPECT_TRUE(p.Done(6)) << "the bonus, won by 1740, in " << p.Year();
    EXPECT_GE(SlaveTradeIncome(), 350000);
    EXPECT_EQ(p.CountGroups("Please ensure all Loans"), 0) << "no loan, no debt message";
    EXPECT_TRUE(p.LastMessageBegins("MISSION SUCCESS!\n\nThe Slave Trade has made us rich"));
}

INSTANTIATE_TEST_SUITE_P(Seeds, MiddlePlay78, ::testing::ValuesIn(kPlaythroughSeeds));

} // namespace
