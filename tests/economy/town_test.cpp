// A town's levels, counts and demands, and what it does each month.

#include "economy_fixture.h"

#include "economy/hazard.h"
#include "economy/market_town.h"
#include "economy/population.h"
#include "economy/town_economy.h"

using namespace econtest;

namespace {

// Checks a single Town with no Game around it: a test sets counts, buildings or ledger entries
// directly, calls one of the town's methods and compares the result with a figure worked out by
// hand. Each test gets a new Tables and a new Town. The tables are declared first, so they are
// filled before the town is built and outlive it. Without a game the month counts as 0, which
// decides the slot the monthly update fills.
class TownBasics : public testing::Test {
protected:
    // Arguments follow the order of the classes: slaves, citizens, nobles, visitors. All four are
    // set, so nothing is left over from an earlier call.
    void SetCounts(float s, float c, float n, float v) {
        town.GetPopulation(PopSlaves)->count = s;
        town.GetPopulation(PopCitizens)->count = c;
        town.GetPopulation(PopNobles)->count = n;
        town.GetPopulation(PopVisitors)->count = v;
    }
    Tables tables;
    Town town;
};

TEST_F(TownBasics, NewTownStartsAsASiteWithItsParts) {
    EXPECT_EQ(town.Level, TownLevelSite);
    EXPECT_EQ(town.Owner, -1);
    EXPECT_EQ(town.Name, "");
    EXPECT_FLOAT_EQ(town.Market->Stock(0), 50.0f);
    EXPECT_FLOAT_EQ(town.Market->Stock(2), 12.0f);
    EXPECT_FLOAT_EQ(town.Market->Stock(4), 12.0f);
    EXPECT_FLOAT_EQ(town.Market->Stock(1), 0.0f);
    for (int c = 0; c < PopClassCount; ++c) EXPECT_EQ(town.GetPopulation(c)->ClassIndex(), c);
    for (int j = 0; j < TownHazardCount; ++j) {
        ASSERT_NE(town.GetHazard(j), nullptr);
        EXPECT_EQ(town.GetHazard(j)->Id(), j);
    }
    EXPECT_FLOAT_EQ(town.HealthFactor, 1.0f);
    EXPECT_FLOAT_EQ(town.Efficiency, 1.0f);
    EXPECT_EQ(town.Economy->taxRate, 20);
    EXPECT_EQ(town.Economy->slaveUpkeepRate, 45);
    EXPECT_EQ(town.Economy->wageRate, 100);
    EXPECT_EQ(town.TypeId(), SAVE_TOWN);
}

TEST_F(TownBasics, LevelsOnlyRise) {
    EXPECT_STREQ(Town::LevelName(0), "Site");
    EXPECT_STREQ(Town::LevelName(3), "City");
    EXPECT_STREQ(Town::LevelName(7), "Invalid");
    EXPECT_STREQ(Town::LevelName(-1), "Invalid");

    EXPECT_EQ(town.MarkerKind(), 4);
    town.RaiseLevel(TownLevelCamp);
    EXPECT_EQ(town.Level, TownLevelCamp);
    ASSERT_TRUE(town.PlaceBuilding(BT_Tent, 40, 40, true));
    // Any value but 0 would do: it makes the restart of the count visible.
    town.DaysAtLevel = 33;
    EXPECT_EQ(town.RaiseLevel(TownLevelTown), TownLevelTown);
    EXPECT_EQ(town.DaysAtLevel, 0);
    // Becoming a Town is what starts the tents sinking, and a Sink above 0 marks one that has
    // begun.
    EXPECT_GE(town.Buildings[0]->Sink, 0.01f);
    EXPECT_EQ(town.MarkerKind(), 0x10);
    // Asking for a lower level is ignored, and the town stays a Town.
    town.RaiseLevel(TownLevelCamp);
    EXPECT_EQ(town.Level, TownLevelTown);
    town.DaysAtLevel = 5;
    town.RaiseLevel(TownLevelCity);
    EXPECT_EQ(town.DaysAtLevel, 5); // only becoming a Town restarts the count
    EXPECT_EQ(town.MarkerKind(), 0x11);
}

TEST_F(TownBasics, CampStraightToCityLeavesTentsStanding) {
    town.RaiseLevel(TownLevelCamp);
    ASSERT_TRUE(town.PlaceBuilding(BT_Tent, 40, 40, true));
    // The tents are sent away by the step to Town itself. This jump passes over it, so the tent's
    // Sink stays at 0.
    town.RaiseLevel(TownLevelCity);
    EXPECT_EQ(town.Level, TownLevelCity);
    EXPECT_EQ(town.Buildings[0]->Sink, 0.0f);
}

TEST_F(TownBasics, LevelCosts) {
    // The costs follow 5000 times the square of level + 1: level 3 costs 5000 * 16 = 80000.
    const int costs[] = {5000, 20000, 45000, 80000};
    for (int level = 0; level < 4; ++level) EXPECT_EQ(TownLevelCost(level), costs[level]);
}

TEST_F(TownBasics, HeadCountsTruncateAfterEveryAddition) {
    SetCounts(2.6f, 2.6f, 2.6f, 2.6f);
    // The running sum is cut to a whole number each time: 2, then 4.6 to 4, 6.6 to 6 and 8.6 to 8.
    // Adding first and cutting once would give 10.
    EXPECT_EQ(town.PopulationTotal(), 8);
    EXPECT_EQ(town.ResidentCount(), 6);
    EXPECT_EQ(town.FreeCount(), 6);
    SetCounts(10, 20, 5, 8);
    EXPECT_EQ(town.PopulationTotal(), 43);
    // Residents leave out the visitors, 10 + 20 + 5. The free leave out the slaves, 20 + 5 + 8.
    EXPECT_EQ(town.ResidentCount(), 35);
    EXPECT_EQ(town.FreeCount(), 33);
    EXPECT_FLOAT_EQ(town.WeightedCount(1, 2, 3, 4), 10 + 40 + 15 + 32);
}

TEST_F(TownBasics, DailyDemandsOfFoodGoodsAndLuxuries) {
    SetCounts(30, 60, 15, 12);
    EXPECT_FLOAT_EQ(town.FoodDemand(PopNobles), 15 * 2 * 0.5f / 30);
    // With -1 all classes are added, each with its own weight. For food a noble counts double, so
    // the sum is 132 heads at half a unit a month, or 2.2 a day.
    EXPECT_FLOAT_EQ(town.FoodDemand(-1), (30 + 60 + 30 + 12) * 0.5f / 30);
    EXPECT_FLOAT_EQ(town.GoodsDemand(PopVisitors), 12 * 0.5f / 60);
    // Here a noble counts three times and a visitor half: 141 / 60 = 2.35 a day.
    EXPECT_FLOAT_EQ(town.GoodsDemand(-1), (30 + 60 + 45 + 6) / 60.0f);
    EXPECT_FLOAT_EQ(town.LuxuriesDemand(PopNobles), 15 * 4 / 60.0f);
    // Slaves and citizens count half, nobles four times and visitors once: 117 / 60 = 1.95 a day.
    EXPECT_FLOAT_EQ(town.LuxuriesDemand(-1), (15 + 30 + 60 + 12) / 60.0f);
}

TEST_F(TownBasics, BuildingCountsAndLookups) {
    town.ResourceSites[9] = 2;
    ASSERT_TRUE(town.PlaceBuilding(BT_Tent, 0, 0, true)); // cost 0: not counted
    ASSERT_TRUE(town.PlaceBuilding(1009, 10, 10, true));  // farm on good 9
    ASSERT_TRUE(town.PlaceBuilding(2003, 20, 20, false)); // workshop making good 3
    ASSERT_TRUE(town.PlaceBuilding(BT_Market, 30, 30, true));
    ASSERT_TRUE(town.PlaceBuilding(BT_RockFirst, 5, 5, true)); // scenery
    // The free tent and the scenery drop out, while the workshop counts although it is unfinished.
    EXPECT_EQ(town.CountBuildings(), 3);
    EXPECT_EQ(town.CountBuildingsOfType(BT_Farm), 1);
    EXPECT_EQ(town.CountBuildingsOnSite(BT_Farm, 9), 1);
    EXPECT_EQ(town.CountBuildingsOnSite(BT_Farm, 10), 0);
    EXPECT_EQ(town.CountBuildingsProducing(BT_Workshop, 3), 1);
    EXPECT_EQ(town.SitesInUse[9], 1);
    // -1 stands for needing no site, so every town has it. Good 20 lies past the last good and is
    // refused.
    EXPECT_TRUE(town.HasResourceSite(-1));
    EXPECT_TRUE(town.HasResourceSite(9));
    EXPECT_FALSE(town.HasResourceSite(10));
    EXPECT_FALSE(town.HasResourceSite(20));

    // The farm covers cells 10 and 11 in both directions, so 12 is the first one outside.
    EXPECT_EQ(town.BuildingIndexAt(11, 11), 1);  // inside the 2 x 2 farm
    EXPECT_EQ(town.BuildingIndexAt(12, 11), -1); // just past it
    EXPECT_EQ(town.BuildingIndexAt(5, 5), -1);   // scenery is never picked
    EXPECT_EQ(town.BuildingIndexAt(0, 0), 0);

    // Workshop: cost 1000, input good 1 (base price 8).
    EXPECT_FLOAT_EQ(town.DailyInputDemand(1), 1000 * 0.005f / 30 / 8);
    EXPECT_FLOAT_EQ(town.DailyInputDemand(2), 0.0f);
    town.GetPopulation(PopCitizens)->count = 1150;
    EXPECT_FLOAT_EQ(town.MarketSize(), 0.5f + 1.0f);
    EXPECT_FLOAT_EQ(town.TotalOutputFactor(BT_Market), 1.0f);
}

// Gives the class a building type houses, or -1 for none. Type 5 has class 3 here although the
// table's IsHousing flag is not set for it, so the two cannot stand in for each other.
TEST_F(TownBasics, HousingClasses) {
    const struct {
        int type;
        int cls;
    } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {5, 3}, {14, 0}, {4, -1}, {31, -1}};
    for (const auto& c : cases) EXPECT_EQ(HousingClassOfType(c.type), c.cls) << c.type;
}

TEST_F(TownBasics, DefenceNeverFallsBelowZero) {
    town.AddDefence(12);
    EXPECT_EQ(town.Defence(), 12);
    // The sum would be -18 and is held at 0.
    town.AddDefence(-30);
    EXPECT_EQ(town.Defence(), 0);
}

TEST_F(TownBasics, MonthlyUpdateFillsTheMonthsSlotFromTheLedger) {
    town.Economy->ledger.Post(250, LedgerSecondary, "test");
    town.Economy->ledger.Post(-70, LedgerTotal, "test");
    town.UpdateMonthly(); // no game: month 0
    // The first posting counts toward the total through its own category, the second goes to the
    // total directly: 250 - 70 = 180.
    EXPECT_EQ(town.MonthlyResults[0], 180);
    EXPECT_EQ(town.TwelveMonthResult(), 180);
    // The world map's balance label sums every slot, losses included.
    town.MonthlyResults[11] = -500;
    EXPECT_EQ(town.TotalCategoryCount(), -320);
    // The month's total is cleared once it is stored, so the next update does not count it again,
    // while the year's figures keep it.
    EXPECT_FLOAT_EQ(town.Economy->ledger.MonthTotal(LedgerTotal), 0.0f);
    EXPECT_FLOAT_EQ(town.Economy->ledger.YearTotal(1), 250.0f);
}

TEST_F(TownBasics, ServicesComeFromTheEconomy) {
    town.Economy->SetService(IT_Water, 2.5f);
    EXPECT_FLOAT_EQ(town.ClassDailyService(IT_Water), 2.5f);
    // A month is 30 days: 2.5 * 30 = 75.
    EXPECT_FLOAT_EQ(town.MonthlyService(IT_Water), 75.0f);
    // There are seventeen services, 0 to 16, so 17 is the first index past them and gives 0
    // instead of a read beyond the array.
    EXPECT_FLOAT_EQ(town.ClassDailyService(17), 0.0f);
    EXPECT_FLOAT_EQ(town.ClassDailyService(12345678), 0.0f);
}

TEST_F(TownBasics, MoneyOfATownWithoutOwnerGoesNowhere) {
    town.Owner = -1;
    town.Economy->PostToOwner(100, LedgerTertiary, "Tax"); // must not reach any player
    // Without an owner the amount is dropped altogether: it does not even appear in the town's own
    // ledger.
    EXPECT_FLOAT_EQ(town.Economy->ledger.MonthTotal(LedgerTotal), 0.0f);
}

} // namespace
