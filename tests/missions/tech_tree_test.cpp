/*
 * Checks the upgrade tree that missions open and points buy: prices, gates on buildings and goods,
 * grants, refunds, saving and the text shown to the player. The tests share one scale of levels:
 * -1 is closed, 0 is open for points, and 1 to 4 are owned. They write a node's Level directly to
 * set up a state, then call the tree and read back levels, points and text. Purchases and grants
 * also write the profile file, so some tests use the file's presence as evidence of a save.
 */
#include <gtest/gtest.h>

#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/markup.h"
#include "mission_fixture.h"
#include "missions/listeners.h"

namespace {

using namespace missiontest;

// Adds nothing to the fixture; it gives these tests their own suite name. The cost test stays
// outside it because it needs only a bare TechNode.
class TechTreeTest : public MissionWorld {};

// The level-1 price is the node's cost but at least 1, so costs 0 and -5 give the same row. Later
// levels cost more each time: a node of cost 3 takes 3, 6, 10 and 13 points, 32 for all four.
TEST(TechNodeCost, FollowsTheFormulaForEveryLevel) {
    const struct {
        int cost;
        int levels[4];
    } cases[] = {
        {3, {3, 6, 10, 13}}, {0, {1, 3, 6, 8}}, {-5, {1, 3, 6, 8}}, {10, {10, 17, 24, 31}}};
    for (const auto& c : cases) {
        TechNode n;
        n.Cost = c.cost;
        for (int l = 1; l <= 4; ++l)
            EXPECT_EQ(n.CostOfLevel(l), c.levels[l - 1]) << c.cost << " " << l;
    }
}

TEST_F(TechTreeTest, LoadsNodesTargetsAndGates) {
    TechTree& t = Tree();
    ASSERT_EQ(t.NodeCount(), 8);
    EXPECT_EQ(t.Node(kWalls)->Target, kWalls);
    EXPECT_EQ(t.Node(kPottery)->Target, 2);
    EXPECT_EQ(GoodTypes()[2].TechId, kPottery);
    EXPECT_EQ(t.Node(kBazaar)->Target, 12);
    EXPECT_EQ(GetBuildingType(12)->UnlockNode, kBazaar);
    EXPECT_EQ(GetBuildingType(12)->UpgradeNode, kBazaar);
    EXPECT_EQ(t.Node(kBazaar)->Prerequisite, kCottage);
    EXPECT_EQ(t.Node(kCottage)->Children, std::vector<int>{kBazaar});
    EXPECT_EQ(t.Node(kGhost)->Availability, 12345678);
    EXPECT_EQ(t.Node(kGhost)->Prerequisite, -1);
    EXPECT_FLOAT_EQ(t.Node(kPottery)->Base, 2.0f); // an int cell reads as a float

    // Gates: scenery is always level 1, a locked type level 0, an unknown good always available.
    EXPECT_EQ(BuildingTypeTechLevel(40), 1);
    EXPECT_EQ(BuildingTypeTechLevel(12), 0);
    EXPECT_FALSE(IsBuildingTypeUnlocked(12));
    EXPECT_EQ(BuildingTypeTechLevel(2), 1); // no node
    EXPECT_TRUE(IsGoodAvailable(-1));
    // With this value the good is no longer free to all: the answer now follows its node, false
    // until Pottery reaches level 1.
    GoodTypes()[2].Availability = 3;
    EXPECT_FALSE(IsGoodAvailable(2)); // its node is not bought
    t.Node(kPottery)->Level = 1;
    EXPECT_TRUE(IsGoodAvailable(2));
    // An unlocked building type reports its node's level unchanged, so 3 here means building level
    // 3.
    t.Node(kBazaar)->Level = 3;
    EXPECT_EQ(BuildingTypeTechLevel(12), 3);
}

TEST_F(TechTreeTest, FactorAndBonusFollowTheLevel) {
    TechTree& t = Tree();
    // Closed and merely open nodes both leave the factor at 1, so code may multiply by it without
    // asking whether the node is owned. The steps are uneven: +10%, +25%, then +50% at level 4.
    const struct {
        int level;
        float factor;
    } cases[] = {{-1, 1.0f}, {0, 1.0f}, {1, 1.1f}, {2, 1.25f}, {4, 1.5f}};
    for (const auto& c : cases) {
        t.Node(kWalls)->Level = c.level;
        EXPECT_FLOAT_EQ(TechFactor(kWalls), c.factor) << c.level;
    }
    // The factor is the node's base times one plus the level bonus: 0.5 * (1 + 0.4) = 0.7.
    t.Node(kScheme)->Level = 2;
    EXPECT_FLOAT_EQ(t.LevelBonus(kScheme), 0.4f);
    EXPECT_FLOAT_EQ(TechFactor(kScheme), 0.5f * 1.4f);
    EXPECT_FLOAT_EQ(TechFactor(999), 1.0f); // an id the table lacks changes nothing
}

TEST_F(TechTreeTest, LockingAndDisplayNames) {
    TechTree& t = Tree();
    EXPECT_TRUE(t.IsLocked(kBazaar));
    EXPECT_EQ(t.DisplayName(kBazaar), " ? ? ? ");
    t.Node(kCottage)->Level = 1;
    // The prerequisite is bought: the name shows, but it is bought only once it is opened.
    EXPECT_FALSE(t.IsLocked(kBazaar));
    EXPECT_EQ(t.DisplayName(kBazaar), "Bazaar");
    EXPECT_FALSE(t.CanBuy(kBazaar));
    // Buying needs two things at once: the prerequisite owned and the node itself at 0 or above.
    // Level 4 is the top, so the same node is refused again there.
    t.Node(kBazaar)->Level = 0;
    EXPECT_TRUE(t.CanBuy(kBazaar));
    t.Node(kBazaar)->Level = 4;
    EXPECT_FALSE(t.CanBuy(kBazaar));
}

TEST_F(TechTreeTest, PurchasesFollowTheFirstUpgradeRuleAndPrices) {
    TechTree& t = Tree();
    // The balance runs through the whole test: 20, less 2 for Pottery is 18, less 6 for Raids is
    // 12, less 9 for two levels of Walls is 3.
    t.unspentPoints = 20;
    t.Node(kWalls)->Level = 0;
    t.Node(kRaids)->Level = 0;
    t.Node(kPottery)->Level = 0;

    t.selectedNode = kWalls;
    // While this rule holds, buying a node that is not a goods upgrade leaves both level and
    // points alone. The Pottery purchase below lifts it, which is why the later purchases go
    // through.
    EXPECT_TRUE(t.FirstUpgradeRule());
    t.BuySelected();
    EXPECT_EQ(t.Node(kWalls)->Level, 0) << "the goods upgrade comes first";
    EXPECT_EQ(t.unspentPoints, 20);

    t.selectedNode = kPottery;
    t.BuySelected();
    EXPECT_EQ(t.Node(kPottery)->Level, 1);
    EXPECT_EQ(t.unspentPoints, 18);
    EXPECT_TRUE(std::filesystem::exists(ProfilePath())) << "a purchase saves the profile";

    t.selectedNode = kRaids; // one step: the level-1 price, straight to 4
    t.BuySelected();
    EXPECT_EQ(t.Node(kRaids)->Level, 4);
    EXPECT_EQ(t.unspentPoints, 12);
    t.BuySelected();
    EXPECT_EQ(t.unspentPoints, 12) << "nothing above level 4";

    t.selectedNode = kWalls;
    // The last two passes are refused with 3 points left; a refused purchase takes nothing and the
    // balance never goes negative.
    for (int i = 0; i < 4; ++i) t.BuySelected(); // 3 + 6 = 9, then 10 is too dear
    EXPECT_EQ(t.Node(kWalls)->Level, 2);
    EXPECT_EQ(t.unspentPoints, 3);
}

TEST_F(TechTreeTest, GrantsSaveOnlyWhenALevelChanges) {
    TechTree& t = Tree();
    // An id of -1 names no node and must be harmless.
    t.Unlock(-1);
    t.Unlock(kCottage);
    EXPECT_EQ(t.Node(kCottage)->Level, 1);
    t.Unlock(kCharter);
    EXPECT_EQ(t.Node(kCharter)->Level, 4) << "a granted one-step node is complete";
    t.Unlock(kWalls);
    EXPECT_EQ(t.Node(kWalls)->Level, 0) << "a bought node is only opened";
    ASSERT_TRUE(std::filesystem::exists(ProfilePath()));
    // The grants above have written the file, so it has to go first; only then does its absence
    // after the loop prove that repeated grants skip the save.
    std::filesystem::remove(ProfilePath());
    for (int i = 0; i < 3; ++i) {
        t.Unlock(kCottage);
        t.UnlockBuildingType(1);
    }
    EXPECT_FALSE(std::filesystem::exists(ProfilePath())) << "nothing changed, nothing written";
}

TEST_F(TechTreeTest, RefundRebuildsLevelsAndPoints) {
    TechTree& t = Tree();
    // Missions 0-2 won: 2 x win bonus (5, 6, 8) each; no objectives.
    for (int m = 0; m <= 2; ++m) Profile().Record(m, true)->flags = 1;
    EXPECT_EQ(HighestMissionReached(), 3);
    // These levels are set without paying. The refund does not add up what was spent; it
    // recomputes the points from the recorded wins, 2 * 19 = 38.
    t.Node(kWalls)->Level = 3;
    t.Node(kCottage)->Level = 2;
    t.Node(kCharter)->Level = 4;
    t.Node(kScheme)->Level = 0;
    t.resetsLeft = 1;
    t.Refund();
    EXPECT_EQ(t.unspentPoints, 2 * (5 + 6 + 8));
    EXPECT_EQ(t.resetsLeft, 0);
    EXPECT_EQ(t.Node(kWalls)->Level, 0);   // UnlockMission 4 <= h = 4
    EXPECT_EQ(t.Node(kBazaar)->Level, 0);  // 3 <= 4
    EXPECT_EQ(t.Node(kCottage)->Level, 1); // granted stays granted
    EXPECT_EQ(t.Node(kCharter)->Level, 4); // a granted root skill comes back whole
    EXPECT_EQ(t.Node(kScheme)->Level, -1); // 5 is not below 4
    t.Refund();
    EXPECT_EQ(t.unspentPoints, 38) << "no resets left: nothing happens";

    // With nothing earned a refund leaves a reset for later.
    Profile().records.clear();
    // A reset is available again, but the cleared records earn 0 points, so the refund must not
    // use it up.
    t.resetsLeft = 1;
    t.Refund();
    EXPECT_EQ(t.unspentPoints, 0);
    EXPECT_GE(t.resetsLeft, 1);
}

TEST_F(TechTreeTest, RefundKeepsWhatAnOpenObjectiveUnlocked) {
    TechTree& t = Tree();
    Scenario* s = GetMission(2);
    GetGame()->scenario = s;
    GetGame()->missionIndex = 2;
    s->ResetLists();
    // The listener for building type 12 has to be in place before goal 0 is added, because adding
    // the goal is what opens the node.
    s->AddListener(new LBuild(0, 12, "Build a Bazaar", ""));
    Goals().AddGoal(0); // activation offers the Bazaar for points
    EXPECT_EQ(t.Level(kBazaar), 0);
    t.resetsLeft = 1;
    t.Refund(); // nothing won yet: by its UnlockMission the Bazaar would close again
    EXPECT_EQ(t.Level(kBazaar), 0) << "the open objective keeps its building on offer";
    // Detaches the mission from the game before teardown. The checks above are non-fatal, so this
    // line runs even when one fails.
    GetGame()->scenario = nullptr;
}

TEST_F(TechTreeTest, WinningOpensNodesAndListsThem) {
    TechTree& t = Tree();
    std::string text;
    // The call does more than write text: it opens the nodes that are due, then appends a heading
    // and their names. Walls waits for mission 4, above k = 2, and stays closed.
    t.UnlockedUpgradesText(0, text); // k = 2
    EXPECT_EQ(t.Node(kPottery)->Level, 0);
    EXPECT_EQ(t.Node(kRaids)->Level, 0);
    EXPECT_EQ(t.Node(kCharter)->Level, 4); // scripted, 0 < 2: granted, not listed
    EXPECT_EQ(t.Node(kWalls)->Level, -1);
    EXPECT_EQ(text, "\t  Unlocked Upgrades!\n\r<#ED7>           " + PoundIconTag(15) +
                        " Pottery    " + PoundIconTag(15) + " Raids\n\r<#>\n\r");
    std::string again;
    t.UnlockedUpgradesText(0, again);
    EXPECT_EQ(again, "") << "nothing new opened, nothing appended";
}

TEST_F(TechTreeTest, ProfileSectionRoundTrips) {
    TechTree& t = Tree();
    t.unspentPoints = 17;
    t.resetsLeft = 2;
    t.Node(kWalls)->Level = 3;
    t.Node(kRaids)->Level = 4;
    ASSERT_TRUE(Profile().Save());
    // Points and both levels are spoiled after the save, so the values checked below can only come
    // from the file.
    t.unspentPoints = 0;
    t.Node(kWalls)->Level = -1;
    t.Node(kRaids)->Level = -1;
    Profile().Load();
    EXPECT_EQ(t.unspentPoints, 17);
    EXPECT_EQ(t.resetsLeft, 2);
    EXPECT_EQ(t.Node(kWalls)->Level, 3);
    EXPECT_EQ(t.Node(kRaids)->Level, 4);
}

TEST_F(TechTreeTest, DescriptionsTellWhatANodeDoesWhereItStandsAndWhatComesNext) {
    TechTree& t = Tree();
    const std::string bazaar = "Plans to construct " + GetBuildingType(12)->Name + ".\n\n";
    struct Case {
        // The third number is the level of Cottage, which decides whether the Bazaar cases show a
        // preview or the requirement.
        int node, level, prerequisiteLevel;
        std::string text;
    };
    const Case cases[] = {
        {kWalls, -1, 0, "<i1>Unknown!<i0>\n\n\n\n" + AtTag(14) + " LOCKED [Mission 4]"},
        {kWalls, 0, 0,
         "Stone.\n\n\nNot Owned Yet<#888>\n\n<i1>At Level 1<i0>\n<i1>Defence: Strength "
         "+10%<i0><#>"},
        {kWalls, 2, 0,
         "Stone.\n\n\nCurrent Level: <#ED7>2<#>\n\rDefence: Strength +25%<#888>\n\n<i1>At Level "
         "3<i0>\n<i1>Defence: Strength +30%<i0><#>"},
        {kWalls, 4, 0, "Stone.\n\n\nCurrent Level: <#ED7>MAX<#>\n\rDefence: Strength +50%"},
        // Open but its prerequisite is not bought: what it needs, no preview.
        {kBazaar, 0, 0, bazaar + "\n\n\nNot Owned Yet\n\nRequires <#ED7>Cottage<#>"},
        {kBazaar, 0, 1,
         bazaar + "\n\n\nNot Owned Yet<#888>\n\n<i1>At Level 1<i0>\n\r<i1>Bazaar Available to "
                  "Build<i0>\n<#>"},
        {kBazaar, 2, 1,
         bazaar + "\n\n\nCurrent Level: <#ED7>2<#>\n\rBazaar Available to Build\nBuilding Level "
                  "2 Unlocked<#888>\n\n<i1>At Level 3<i0>\n\r<i1>Unlock Building Level 3<i0><#>"},
        {kPottery, 4, 0,
         std::string("Enables production of ") + GoodName(2) +
             " in Workshops and Factories\n\n\nCurrent Level: <#ED7>MAX<#>\n\rPots: Output +50%"},
    };
    for (const Case& c : cases) {
        // Cottage is written second, so a case for Cottage itself would have its own level
        // overwritten by prerequisiteLevel.
        t.Node(c.node)->Level = c.level;
        t.Node(kCottage)->Level = c.prerequisiteLevel;
        EXPECT_EQ(t.DescriptionText(c.node), c.text) << t.Node(c.node)->Name << " " << c.level;
    }
    // An id the table lacks gives empty text.
    EXPECT_EQ(t.DescriptionText(99), "");
}

} // namespace
