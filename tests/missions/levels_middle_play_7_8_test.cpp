// Missions 7 and 8 played from the chapter command to victory by the scripted player, on the
// shipped tables, maps and layout file, through commands, clicks and days only. Each run saves and
// loads in the middle and checks the loaded game is the one that was saved.
#include <gtest/gtest.h>

#include <vector>

#include "core/pak_file.h"
#include "economy/building.h"
#include "economy/building_type.h"
#include "economy/goods.h"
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

class MiddlePlay : public ::testing::Test {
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
        p.Command(DIPLO_PURCHASE_TOWN, -1);
    else if (cash >= RevoltPrice(p.TownAt(cell)))
        p.Command(DIPLO_INCITE_REVOLT, -1);
    p.Command(DIPLO_CLOSE, -1);
}

// Mission 7: a camp by a silk site with scouts, who find the silk and bring the mission funds;
// the rival's lodge town taken over by revolt; then lodges on both silk sites, warehouses to
// keep the silk and trade posts whose caravans carry it off, for the decades 500,000 of silk
// takes.
TEST_F(MiddlePlay, SilkSecretWonByRevoltAndLodges) {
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

} // namespace
