// The shipped goods and building tables as the town code reads them: they load without a
// complaint, and every building type finds a site in a new camp.
#include <gtest/gtest.h>

#include <string>

#include "core/data_table.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/town.h"
#include "pack_fixture.h"

namespace {

// Each test loads the goods and then the building types itself, so neither relies on the other
// having run. One checks the loaded rows, the other places each building type in a town.
class ShippedTownTables : public BuiltPackTables {};

TEST_F(ShippedTownTables, LoadWithoutComplaint) {
    // Capture starts before the loaders run, so a message on stderr fails the test even when both
    // return true.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(LoadGoods());
    EXPECT_TRUE(LoadBuildingTypes());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(GoodTypes().size(), static_cast<size_t>(GoodCount));
    for (int g = 0; g < GoodCount; ++g) {
        EXPECT_GT(GoodTypes()[static_cast<size_t>(g)].BasePrice, 0.0f) << g;
        EXPECT_FALSE(GoodTypes()[static_cast<size_t>(g)].Name.empty()) << g;
    }
    // Fatal on a mismatch, as the loop below indexes the rows; it visits only the first
    // BuildingTypeCount of them.
    ASSERT_EQ(BuildingTypes().size(), static_cast<size_t>(BuildingTableRows));
    for (int t = 0; t < BuildingTypeCount; ++t) {
        const BuildingType& row = BuildingTypes()[static_cast<size_t>(t)];
        EXPECT_FALSE(row.Name.empty()) << t;
        EXPECT_GE(row.BuildingSize, 1) << t;
        EXPECT_LE(row.BuildingSize, 6) << t;
    }
}

TEST_F(ShippedTownTables, EveryBuildingFindsASiteInANewCamp) {
    ASSERT_TRUE(LoadGoods());
    ASSERT_TRUE(LoadBuildingTypes());
    for (int t = 0; t < BuildingTypeCount; ++t) {
        // A new town for each type, so no earlier building takes up room.
        Town town;
        town.RaiseLevel(TownLevelCamp);
        town.ResourceSites.fill(1);
        int key = t;
        // A resource building is requested by its good: if good 3 maps to type t, the key becomes
        // BuildKeyResource + 3. With no match it stays t; with several, the last good wins.
        for (int g = 0; g < GoodCount; ++g)
            if (ResourceBuildingForGood(g) == t) key = BuildKeyResource + g;
        EXPECT_TRUE(town.PlaceBuildingAuto(key)) << t;
    }
}

} // namespace
