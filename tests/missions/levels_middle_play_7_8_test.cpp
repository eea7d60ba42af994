// Missions 7 and 8 played from the chapter command by the scripted player, on the shipped tables,
// maps and layout file, through commands, clicks and days only: mission 7 to victory, mission 8
// to its slave-trade target. Each run saves and loads in the middle and checks the loaded game is
// the one that was saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/pak_file.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/population.h"
#include "economy/town.h"
#include "missions/levels_middle.h"
#include "missions/playthrough_moves.h"
#include "missions/scripted_player.h"
#include "missions/tech_tree.h"
#include "world/diplomacy.h"
#include "world/player.h"

namespace {

using namespace missiontest;

constexpr int kWell = 34;
constexpr int kSilk = 5;
constexpr int kSilkLodge = 1000 + kSilk; // a lodge on a silk site
constexpr int kLodgePlans = 74;          // the tech node that unlocks lodges
constexpr int kSilkNode = 79;            // the tech node that raises silk output
constexpr int kSlaves = 17;
constexpr int kSlaveLodge = 1000 + kSlaves;
constexpr int kGoldMine = 1007, kOreMine = 1001, kDateFarm = 1009;
constexpr int kShrine = 24;
constexpr int kSaloon = 7;

class MiddlePlay78 : public ::testing::Test {
protected:
    void SetUp() override {
        // The layout files come from the built pack, as in the game.
        PakSetLocFolder("");
        ASSERT_TRUE(PakUseFile(KELV_PACK_FILE));
    }
};

// The rival's town with a lodge on a silk site; -1 when none.
int RivalSilkTown(const ScriptedPlayer& p) {
    for (const Town* t : p.game->towns)
        if (t->Owner == 2)
            for (const Building* b : t->Buildings)
                if (b->SiteGood == kSilk) return t->cell;
    return -1;
}

// The envoy to the town's owner, once the last request has cooled down: the town bought when the
// cash reaches its price, otherwise stirred into revolt when the cash reaches that price.
void EnvoyAbout(ScriptedPlayer& p, int cell) {
    while (p.game->diplomacy.cooldown > 0) p.Days(1);
    p.ClickCell(cell);
    p.hud->HidePopupMenu();
    p.Command(CMD_ENVOY, p.TownAt(cell)->Owner);
    const double cash = p.Human().GetCash();
    if (cash >= TownPurchasePrice(p.TownAt(cell)))
        p.Command(CMD_DIPLO_PURCHASE_TOWN, -1);
    else if (cash >= RevoltPrice(p.TownAt(cell)))
        p.Command(CMD_DIPLO_INCITE_REVOLT, -1);
    p.Command(CMD_DIPLO_CLOSE, -1);
}

// Mission 7: a camp by a silk site with scouts, who find the silk and bring the mission funds;
// the rival's lodge town taken over by revolt; then lodges on both silk sites, warehouses to
// keep the silk and trade posts whose caravans carry it off, for the decades 500,000 of silk
// takes.
TEST_F(MiddlePlay78, SilkSecretWonByRevoltAndLodges) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(7));
    const int lodgeTown = RivalSilkTown(p);
    ASSERT_GE(lodgeTown, 0) << "the layout's rival works silk";
    EXPECT_EQ(GoodTypes()[kSilk].Availability, 2);

    const int site = CampSiteNextTo(p, kSilk);
    ASSERT_GE(site, 0);
    ASSERT_NE(Settle(p, site), nullptr);
    EXPECT_TRUE(BuildAll(
        p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, kWell, BT_ScoutHut, BT_ScoutHut, BT_ScoutHut}));
    EXPECT_FALSE(p.Build(kSilkLodge)) << "nobody outside the rival may work silk yet";
    const double before = p.Human().GetCash();
    for (int d = 0; d < 1080 && !p.Done(0); d += 10) p.PlayDays(10);
    ASSERT_TRUE(p.Done(0)) << "the scouts found silk";
    EXPECT_GT(p.Human().GetCash(), before + 90000.0) << "the mission funds";
    EXPECT_TRUE(p.Open(1));

    for (int visit = 0; visit < 8 && p.TownAt(lodgeTown)->Owner != HUMAN_PLAYER; ++visit)
        EnvoyAbout(p, lodgeTown);
    ASSERT_EQ(p.TownAt(lodgeTown)->Owner, HUMAN_PLAYER) << "the lodge town is ours";
    p.Days(1);
    EXPECT_TRUE(p.Done(1));
    EXPECT_TRUE(p.Open(2));
    EXPECT_EQ(GoodTypes()[kSilk].Availability, 3);
    EXPECT_GE(GetTechTree()->Level(kSilkNode), 1);

    // The lodge plans and the silk upgrades from the points of the earlier missions.
    ASSERT_TRUE(p.BuyTech(kLodgePlans));
    while (p.BuyTech(kSilkNode) || p.BuyTech(kLodgePlans)) {}
    p.EnterTown(lodgeTown);
    EXPECT_TRUE(BuildAll(p, {BT_House, BT_House, BT_House, BT_House, BT_House, BT_House, kSilkLodge,
                             kSilkLodge, kSilkLodge, BT_Warehouse, BT_Warehouse, BT_TradePost}));
    p.EnterTown(site);
    EXPECT_TRUE(BuildAll(p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, kSilkLodge, kSilkLodge, kSilkLodge,
                             BT_TradePost, BT_TradePost, BT_Warehouse}));

    // Whole days: the caravans must travel for the silk to leave the towns' stores.
    for (int y = 0; y < 10; ++y) p.PlayDays(360);
    EXPECT_GT(HumanIndustrySales(kSilk), 100000.0);
    SaveAndLoadChangesNothing(p);
    for (int y = 0; y < 35 && !p.Won(); ++y) p.PlayDays(360);
    ASSERT_TRUE(p.Won()) << p.GoalLine(2);
    EXPECT_TRUE(p.Done(2));
    EXPECT_GE(HumanIndustrySales(kSilk), SLevelMulberry::kSilkTarget);
    EXPECT_TRUE(p.Has(3)) << "the drug den goal came past half the silk target";
    EXPECT_EQ(p.CountGroups("a new drug - Opium"), 1);
    EXPECT_TRUE(p.LastMessageBegins("MISSION SUCCESS!\n\nAmazing discoveries Governor."));
}

// One year of the slave town's growth, as a player would plan it from the town's figures: work
// for every hand (mines, workshops, farms), quarters while the slaves fill them, houses to keep a
// tenth as many citizens, saloons for the citizens.
void GrowSlaveTown(ScriptedPlayer& p, int cell) {
    Town* t = p.EnterTown(cell);
    if (!t) return;
    const float slaves = t->GetPopulation(PopSlaves)->count;
    const float citizens = t->GetPopulation(PopCitizens)->count;
    const float slaveBeds = t->GetPopulation(PopSlaves)->housing;
    const float citizenBeds = t->GetPopulation(PopCitizens)->housing;
    std::vector<int> plan;
    const int work[4] = {kGoldMine, kOreMine, BT_Workshop, kDateFarm};
    for (int k = 0; k < 8 && slaves + citizens + 30 > t->TotalJobs + 12.0f * float(k); ++k)
        plan.push_back(work[k % 4]);
    if (slaves + 20 > slaveBeds && slaveBeds + citizenBeds < t->TotalJobs + 60)
        plan.insert(plan.end(), {BT_SlaveQuarters, BT_SlaveQuarters, BT_SlaveQuarters});
    if (citizens * 10 < slaveBeds + 100 || citizens + 10 > citizenBeds)
        plan.insert(plan.end(), {BT_House, BT_House});
    if (citizens > 30.0f * float(t->CountBuildingsOfType(kSaloon))) plan.push_back(kSaloon);
    if (slaves + citizens > 70.0f * float(t->CountBuildingsOfType(BT_TradePost)))
        plan.push_back(BT_TradePost);
    if (slaves + citizens > 100.0f * float(t->CountBuildingsOfType(BT_Armory)))
        plan.push_back(BT_Armory);
    for (int item : plan)
        if (p.Human().GetCash() > 10000) p.Build(item);
}

// Mission 8: a camp by a slave site with scouts; once they found it, a town with a slave market,
// slave lodges, quarters, farms and trade posts whose caravans sell the slaves at the supply
// points; the town grown year by year until the slave trade has made its 350,000.
TEST_F(MiddlePlay78, ChainsSlaveTradeMadeFromTheStart) {
    ScriptedPlayer p;
    ASSERT_TRUE(p.Start(8));
    EXPECT_TRUE(p.Open(0) && p.Open(1));
    const int site = CampSiteNextTo(p, kSlaves);
    ASSERT_GE(site, 0);
    ASSERT_NE(Settle(p, site), nullptr);
    EXPECT_TRUE(BuildAll(p, {BT_Tent, BT_Tent, BT_Tent, BT_Tent, kWell, BT_ScoutHut, BT_ScoutHut}));
    ASSERT_TRUE(p.BuyTech(kLodgePlans));
    for (int d = 0; d < 1080 && !p.TownAt(site)->HasResourceSite(kSlaves); d += 10) p.PlayDays(10);
    ASSERT_TRUE(p.TownAt(site)->HasResourceSite(kSlaves)) << "the scouts found the slaves";

    p.RaiseTown(site, TownLevelTown);
    p.Days(1);
    p.EnterTown(site);
    EXPECT_TRUE(BuildAll(p, {BT_SlaveMarket, kSlaveLodge, kSlaveLodge, kSlaveLodge, BT_BuildingYard,
                             kWell, kDateFarm, BT_House, BT_House, BT_House, BT_House, BT_TradePost,
                             BT_TradePost, kShrine, kSaloon, kSaloon}));
    EXPECT_TRUE(p.Done(0)) << "the slave market";
    EXPECT_FALSE(p.Has(2)) << "the quarters wait for the first 15,000";
    int slavesAtMost = 0;
    for (int y = 0; y < 15 && !(p.Done(1) && p.Done(2)); ++y) {
        p.PlayDays(360);
        if (y == 2) SaveAndLoadChangesNothing(p);
        GrowSlaveTown(p, site);
        slavesAtMost = std::max(slavesAtMost, HumanSlaveCount());
    }
    EXPECT_EQ(p.CountGroups("Build <#ED7>Slave Quarters<#> in Towns"), 1);
    EXPECT_TRUE(p.Done(2)) << "the quarters";
    ASSERT_TRUE(p.Done(1)) << p.GoalLine(1);
    EXPECT_GE(SlaveTradeIncome(), 350000);
    EXPECT_GT(slavesAtMost, 100);
    // Five hundred slaves at once is more than this town has reached (at most about 300): its
    // cash stays near nothing while the quarters fill, and within twenty years hunger, plague and
    // raids bring it down to its last ten citizens (and so a hundred slaves), from which its
    // morale never lets new citizens in. The play stops at the slave-trade target.
}

} // namespace
