// A building's own rules: prices, experience, condition, job capacity, status text.

#include "economy_fixture.h"

#include "economy/building.h"
#include "economy/hazard.h"
#include "economy/market_town.h"
#include "economy/population.h"
#include "missions/tech_tree.h"
#include "world/unit.h"

using namespace econtest;

namespace {

// A tech tree with chosen levels and factors.
class FakeTree : public TechTree {
public:
    // A node other than the chosen one reads as -1, which means locked. Both defaults are -1, so
    // an untouched tree has no node unlocked.
    int Level(int node) const override { return node == node_ ? level_ : -1; }
    float LevelBonus(int node) const override { return node == 28 ? bonus28 : 0.0f; }
    float Factor(int id) const override { return id == factorId ? factor : 1.0f; }
    int node_ = -1, level_ = -1, factorId = -1;
    float factor = 1.0f, bonus28 = 0.0f;
};

// Installs a tech tree for the length of a scope and puts the former one back. Declare it after
// the tree it points to: it is then destroyed first, and the global pointer never outlives the
// tree.
class TreeScope {
public:
    explicit TreeScope(TechTree* t) : old_(GetTechTree()) { SetTechTree(t); }
    ~TreeScope() { SetTechTree(old_); }

private:
    TechTree* old_;
};

class BuildingRules : public testing::Test {
protected:
    // Writes to the type table itself, so a building made earlier sees the new cost too; the gauge
    // test relies on this when it sets the cost to 0.
    void SetCost(int type, float cost) { BuildingTypes()[static_cast<size_t>(type)].Cost = cost; }
    Building Make(int type) {
        Building b;
        b.Type = type;
        return b;
    }
    Tables tables;
};

TEST_F(BuildingRules, FreshBuildingHasEveryFieldSet) {
    // Phase and Payday are checked by range only, Payday as a day from 0 to 29; the seed keeps the
    // run repeatable.
    GameSrand(7);
    Building b;
    EXPECT_EQ(b.IllnessDays, 0);
    EXPECT_EQ(b.CellX, UnplacedCell);
    EXPECT_EQ(b.CellY, UnplacedCell);
    EXPECT_EQ(b.Position[0], 0.0f);
    EXPECT_EQ(b.Position[2], 0.0f);
    EXPECT_EQ(b.Facing, 0.0f);
    EXPECT_EQ(b.Level, 1);
    EXPECT_EQ(b.SiteGood, -1);
    EXPECT_EQ(b.ProducedGood, -1);
    EXPECT_FLOAT_EQ(b.SiteYield, 1.0f);
    EXPECT_GE(b.Phase, 0.0f);
    EXPECT_LE(b.Phase, 1.0f);
    EXPECT_GE(b.Payday, 0);
    EXPECT_LT(b.Payday, 30);
}

TEST_F(BuildingRules, UpgradePricesRoundUpToFifty) {
    // The prices fit 0.6 x cost, doubled with each level and rounded up to a multiple of 50: 1010
    // gives 606 and so 650. A cost of 0 still asks for 50, and level 4 has no further upgrade, so
    // its price is 0.
    const struct {
        float cost;
        int level;
        int price;
    } cases[] = {
        {1000, 1, 600}, {1000, 2, 1200}, {1000, 3, 2400}, {30, 1, 50},
        {1010, 1, 650}, {0, 1, 50},      {1000, 4, 0},
    };
    for (const auto& c : cases) {
        SetCost(6, c.cost);
        Building b = Make(6);
        EXPECT_EQ(b.UpgradeCostAt(c.level), c.price) << c.cost << " at level " << c.level;
    }
    SetCost(6, 1000);
    Building b = Make(6);
    // Without an argument the price is taken at the building's own level.
    b.Level = 2;
    EXPECT_EQ(b.UpgradeCost(), 1200);
}

TEST_F(BuildingRules, ExperienceThresholdsAreTotals) {
    SetCost(6, 1000);
    BuildingTypes()[6].UpgradeNode = 40;
    FakeTree tree;
    tree.node_ = 40;
    tree.level_ = 3;
    TreeScope scope(&tree);
    Building b = Make(6);
    // The steps are 8, 16 and 32 times the cost, and each threshold adds the steps before it:
    // 8000, 8000 + 16000, 24000 + 32000. Level 4 has no next level and gives 0.
    EXPECT_FLOAT_EQ(b.XPToNext(1), 8000.0f);
    EXPECT_FLOAT_EQ(b.XPToNext(2), 24000.0f);
    EXPECT_FLOAT_EQ(b.XPToNext(3), 56000.0f);
    EXPECT_FLOAT_EQ(b.XPToNext(4), 0.0f);
    EXPECT_EQ(b.MaxLevel(), 3);
    b.XP = 8000;
    EXPECT_FALSE(b.CanUpgrade()); // must exceed, not reach
    b.XP = 8000.5f;
    EXPECT_TRUE(b.CanUpgrade());
    // XP is not used up by an upgrade. The 8000.5 points that were enough at level 1 are now
    // measured against the total of 24000.
    b.Level = 2;
    EXPECT_FALSE(b.CanUpgrade());
    b.XP = 24001;
    EXPECT_TRUE(b.CanUpgrade());
    b.Level = 3; // the node allows no more
    b.XP = 1e9f;
    EXPECT_FALSE(b.CanUpgrade());

    tree.level_ = -1; // a locked node reads as level 0
    b.Level = 1;
    EXPECT_EQ(b.MaxLevel(), 0);
    EXPECT_FALSE(b.CanUpgrade());
}

TEST_F(BuildingRules, LevelGaugeNeedsACostAndAHigherLevel) {
    BuildingTypes()[6].UpgradeNode = 40;
    FakeTree tree;
    tree.node_ = 40;
    tree.level_ = 3;
    TreeScope scope(&tree);
    SetCost(6, 1000);
    Building b = Make(6);
    b.XP = 2000;
    float f = -1;
    ASSERT_TRUE(b.LevelGauge(&f));
    // At level 1 the gauge starts from zero: 2000 of 8000 is a quarter.
    EXPECT_FLOAT_EQ(f, 0.25f);
    b.Level = 2;
    b.XP = 16000; // halfway from 8000 to 24000
    ASSERT_TRUE(b.LevelGauge(&f));
    EXPECT_FLOAT_EQ(f, 0.5f);
    // At the highest level the node allows there is nothing left to fill, so no gauge is shown.
    b.Level = 3;
    EXPECT_FALSE(b.LevelGauge(&f));
    // The thresholds are multiples of the cost; at a cost of 0 there would be no span to measure
    // the XP against.
    SetCost(6, 0);
    b.Level = 1;
    EXPECT_FALSE(b.LevelGauge(&f));
}

TEST_F(BuildingRules, TypesWithoutNodeAndSceneryNeverUpgrade) {
    Building plain = Make(6);
    plain.XP = 1e9f;
    EXPECT_EQ(plain.MaxLevel(), 1);
    EXPECT_FALSE(plain.CanUpgrade());
    // Type 42 is scenery and stays at level 1 even when its row names an upgrade node.
    BuildingTypes()[42].UpgradeNode = 40;
    Building rock = Make(42);
    EXPECT_EQ(rock.MaxLevel(), 1);
}

TEST_F(BuildingRules, RepairPriceAndCondition) {
    FakeTree tree;
    tree.factorId = 7;
    tree.factor = 0.5f;
    TreeScope scope(&tree);
    SetCost(6, 1000);
    Building b = Make(6);
    b.Damage = 200;
    b.FireCounter = 3;
    EXPECT_FLOAT_EQ(b.RepairCost(), 400.0f); // min(1000, 100 + 200 + 500) x 0.5
    b.FireCounter = 0;
    // Without the fire the 500 falls away: (100 + 200) x 0.5.
    EXPECT_FLOAT_EQ(b.RepairCost(), 150.0f);
    b.Damage = 5000;
    EXPECT_FLOAT_EQ(b.RepairCost(), 500.0f); // c is capped at the cost first

    float condition = -1;
    // Condition is 1 - damage / cost, here 1 - 50 / 1000. Repair is due once damage passes a tenth
    // of the cost, so 50 is not enough and 101 is.
    b.Damage = 50;
    EXPECT_FALSE(b.NeedsRepair(&condition));
    EXPECT_FLOAT_EQ(condition, 0.95f);
    b.Damage = 101;
    EXPECT_TRUE(b.NeedsRepair(&condition));
    // Damage above the cost must not push the condition below zero.
    b.Damage = 2000;
    EXPECT_TRUE(b.NeedsRepair(&condition));
    EXPECT_FLOAT_EQ(condition, 0.0f);
    b.Damage = 0;
    // A fire calls for repair even without damage. The condition pointer may be left out.
    b.FireCounter = 1;
    EXPECT_TRUE(b.NeedsRepair());
}

TEST_F(BuildingRules, CostOfZeroMeansFullConditionNotNaN) {
    SetCost(6, 0);
    Building b = Make(6);
    // Damage and fire are both set to show that a cost of 0 overrides them: no repair is due, and
    // no division by the cost reaches the condition.
    b.Damage = 10;
    b.FireCounter = 5;
    float condition = -1;
    EXPECT_FALSE(b.NeedsRepair(&condition));
    EXPECT_EQ(condition, 1.0f);
    EXPECT_EQ(b.RepairCost(), 0.0f);
}

TEST_F(BuildingRules, SalvageDropsToATenthAfterAYear) {
    SetCost(6, 1000);
    Building b = Make(6);
    b.BuildTime = 20;
    b.Damage = 100;
    // Progress keeps counting days after completion. The value is cost less damage, 1000 - 100,
    // during construction and for the first 359 days after it; from day 360 on a tenth of that is
    // left.
    const struct {
        int progress;
        int value;
    } cases[] = {{5, 900}, {20, 900}, {20 + 359, 900}, {20 + 360, 90}, {20 + 5000, 90}};
    for (const auto& c : cases) {
        b.Progress = c.progress;
        EXPECT_EQ(b.SalvageValue(), c.value) << c.progress;
    }
}

TEST_F(BuildingRules, TradePostJobsGrowWithItsCaravan) {
    Building post = Make(BT_TradePost);
    Unit caravan;
    caravan.kind = UNIT_CARAVAN;
    // The post has 6 jobs of its own. A caravan wanting 23 camels adds two, one wanting 10 adds
    // none, and a linked unit of another kind adds none whatever its camel figure.
    caravan.camelsWanted = 23;
    post.LinkedUnit = &caravan;
    EXPECT_EQ(post.JobCapacity(), 6 + 2);
    caravan.camelsWanted = 10;
    EXPECT_EQ(post.JobCapacity(), 6);
    caravan.kind = UNIT_SCOUT;
    caravan.camelsWanted = 23;
    EXPECT_EQ(post.JobCapacity(), 6);
    post.ClearUnitIf(&caravan);
    EXPECT_EQ(post.LinkedUnit, nullptr);
}

TEST_F(BuildingRules, ExperienceFollowsPopularity) {
    Town town;
    // An owner other than the human player keeps the tree's level bonus out of the factor.
    town.Owner = 2;
    Building b = Make(6);
    EXPECT_FLOAT_EQ(TownPopularityFactor(nullptr), 1.0f);
    auto* pop = town.GetHazard(HZ_Popularity);
    // Below 0.5 the factor falls straight to 0, from there it follows the ratio, and it stops at
    // 2.
    const struct {
        float supply;
        float factor;
    } cases[] = {{0.4f, 0.0f}, {0.5f, 0.5f}, {1.2f, 1.2f}, {3.0f, 2.0f}};
    for (const auto& c : cases) {
        pop->SetRatio(c.supply, 1.0f);
        EXPECT_FLOAT_EQ(TownPopularityFactor(&town), c.factor) << c.supply;
    }
    pop->SetRatio(1.5f, 1.0f);
    b.AddXP(&town, 100);
    EXPECT_FLOAT_EQ(b.XP, 150.0f);
    // The human player's bonus above 1 is scaled by the tree's level bonus.
    town.Owner = 0;
    FakeTree tree;
    tree.bonus28 = 0.5f;
    TreeScope scope(&tree);
    // The ratio is still 1.5: 1 + (1.5 - 1) x 0.5 = 1.25.
    EXPECT_FLOAT_EQ(b.XPFactor(&town), 1.25f);
}

TEST_F(BuildingRules, LedgerSectorsAndBuildKeys) {
    const struct {
        int type;
        int sector;
    } sectors[] = {{15, 1}, {16, 1}, {35, 0}, {37, 0}, {12, 2}, {0, 2}};
    for (const auto& c : sectors) EXPECT_EQ(Make(c.type).LedgerSector(), c.sector) << c.type;
    // A farm's key is 1000 plus its site good and a workshop's 2000 plus its product. The factory
    // keeps its plain type as key although it has a product too.
    Building farm = Make(BT_Farm);
    farm.SiteGood = 9;
    EXPECT_EQ(farm.BuildKey(), 1009);
    Building shop = Make(BT_Workshop);
    shop.ProducedGood = 3;
    EXPECT_EQ(shop.BuildKey(), 2003);
    Building factory = Make(BT_Factory);
    factory.ProducedGood = 3;
    EXPECT_EQ(factory.BuildKey(), BT_Factory);
    EXPECT_EQ(Make(12).BuildKey(), 12);
}

TEST_F(BuildingRules, OutputFactorByLevel) {
    Town town;
    Building b = Make(6);
    const float factors[] = {1.0f, 1.25f, 1.6f, 2.0f};
    for (int level = 1; level <= 4; ++level) {
        b.Level = level;
        EXPECT_FLOAT_EQ(b.OutputFactor(town), factors[level - 1]);
    }
    FakeTree tree;
    tree.factorId = 19;
    tree.factor = 1.5f;
    TreeScope scope(&tree);
    // The tree's factor multiplies the level's, 1.25 x 1.5 = 1.875, but only in the human player's
    // town; owner 2 gets the level's factor alone.
    b.Level = 2;
    b.SiteGood = 15;
    town.Owner = 2;
    EXPECT_FLOAT_EQ(b.OutputFactor(town), 1.25f);
    town.Owner = 0;
    EXPECT_FLOAT_EQ(b.OutputFactor(town), 1.875f);
}

TEST_F(BuildingRules, WarningLinesInOrder) {
    Town town;
    town.Market->SetStock(1, 5.0f); // its input on hand: no input warning line
    Building b = Make(BT_Workshop); // 10 jobs
    b.BuildTime = 5;
    b.Progress = 2;
    std::string text;
    // Starts at a value no alert would leave behind, to show that the call resets it to -1 even
    // when it has nothing to report.
    int alert = 99;
    b.WarningText(town, &alert, &text, nullptr);
    EXPECT_EQ(text, ""); // nothing while under construction
    EXPECT_EQ(alert, -1);

    b.Progress = 6;
    b.Illness = 2;
    b.FireCounter = 3;
    b.OutOfUse = true;
    b.Workers = 3;
    // Three of ten jobs are filled, so a staffing line is due. With 30 jobs in town against
    // housing for 10 it asks for housing; further down, 5 jobs against the same housing give the
    // hiring line instead.
    town.TotalJobs = 30;
    town.GetPopulation(PopCitizens)->housing = 10;
    town.GetHazard(HZ_Employment)->SetLevel(LevelPoor);
    int extra = 0;
    b.WarningText(town, &alert, &text, &extra);
    EXPECT_EQ(text,
              "<#f00><&25>RESIDENTS HAVE PLAGUE!<#>\n"
              "<#f00>BUILDING ON FIRE!<#>\n"
              "<#f00>BUILDING OUT OF USE\nURGENT REPAIRS NEEDED!<#>\n"
              "<#FE60><&16>Need more Worker Housing.<#>\n");
    EXPECT_EQ(alert, 16);
    EXPECT_EQ(static_cast<uint32_t>(extra), LevelColour(LevelPoor));

    text.clear();
    b.Illness = 1;
    b.FireCounter = 0;
    b.OutOfUse = false;
    town.TotalJobs = 5;
    b.WarningText(town, &alert, &text, &extra);
    EXPECT_EQ(text, "<#f00><&25>RESIDENTS ARE ILL<#>\n<#FE60><&32>Hiring Workers...<#>\n");
    // The hiring line carries an icon but raises no alert, and the 16 of the call before is gone.
    EXPECT_EQ(alert, -1);
}

} // namespace
