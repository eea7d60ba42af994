// Loading the goods and building-type tables from small hand-written tables.

#include "economy_fixture.h"

#include <algorithm>

#include "core/sarc.h"
#include "missions/scenario.h"
#include "world/game.h"

using namespace econtest;

namespace {

// Loads the goods and building-type tables from CSV text and checks the global tables the loaders
// fill. A test either builds a Tables object or, when it has to alter the goods rows first, puts
// the text into an empty CSLibrary and calls LoadGoods itself. GoodTypes() and BuildingTypes() are
// shared state that a later load writes over, so a test copies what it wants to compare before
// loading again. Reports go to stderr, and a capture has to start before the load that prints
// them. Row does no bounds check: k must lie inside the loaded table.
const BuildingType& Row(int k) { return BuildingTypes()[static_cast<size_t>(k)]; }

TEST(GoodsTable, LoadsNamesAndPricesByIndex) {
    Tables t;
    // An ASSERT, since the lines below index up to slot 19 and would read past the end of a
    // shorter table.
    ASSERT_GE(GoodTypes().size(), static_cast<size_t>(GoodCount));
    EXPECT_EQ(GoodTypes()[0].Name, "Millet");
    EXPECT_EQ(GoodTypes()[19].Name, "Ponies");
    EXPECT_FLOAT_EQ(GoodTypes()[7].BasePrice, 26.0f);
    EXPECT_EQ(GoodTypes()[7].TechId, -1);
    EXPECT_EQ(GoodTypes()[7].Availability, 0);
    EXPECT_STREQ(GoodNameAt(19), "Ponies");
    // The goods run from 0 to 19, so 20 and -1 are the nearest misses on either side; both give
    // null and no neighbouring name.
    EXPECT_EQ(GoodNameAt(20), nullptr);
    EXPECT_EQ(GoodNameAt(-1), nullptr);
}

TEST(GoodsTable, RowOutsideTheTableIsSkippedNotWritten) {
    CSLibrary lib(CSLibrary::Empty{});
    std::string csv = GoodsCsv();
    csv += "Bad1,25,Ghost,99\nBad2,-1,Shade,98\nBad3,,Phantom,97\nBad4,3.0,Wraith,96\n";
    LoadCsvText(lib, "Goods", csv);
    testing::internal::CaptureStderr();
    // Bad rows do not fail the load: the twenty good rows are still taken, and each kind of bad
    // Index is only reported.
    EXPECT_TRUE(LoadGoods());
    const std::string err = testing::internal::GetCapturedStderr();
    // 24 rows: Index 25 is outside 0..23, -1 always; an empty or decimal Index is no index at
    // all (read as 0 it would replace the food good).
    EXPECT_NE(err.find("Index 25"), std::string::npos);
    EXPECT_NE(err.find("Index -1"), std::string::npos);
    EXPECT_NE(err.find("no whole-number Index"), std::string::npos);
    for (const GoodType& g : GoodTypes()) {
        EXPECT_NE(g.Name, "Ghost");
        EXPECT_NE(g.Name, "Shade");
        EXPECT_NE(g.Name, "Phantom");
        EXPECT_NE(g.Name, "Wraith");
    }
    EXPECT_EQ(GoodTypes()[0].Name, "Millet");
    // Cut at its decimal point, "3.0" would have landed on good 3, so that slot is also checked by
    // its number.
    EXPECT_NE(GoodTypes()[3].Name, "Wraith");
}

TEST(GoodsTable, RepeatedIndexIsReportedAndSkipped) {
    CSLibrary lib(CSLibrary::Empty{});
    LoadCsvText(lib, "Goods", GoodsCsv() + "Again,3,Wraith,96\n");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(LoadGoods());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("repeats Index 3; skipped"), std::string::npos) << err;
    // One of the two rows holds good 3 (rows are read in the table's key order); the other is
    // reported, and no other good moves.
    const std::string name = GoodTypes()[3].Name;
    EXPECT_TRUE(name == "Rope" || name == "Wraith") << name;
    EXPECT_EQ(GoodTypes()[2].Name, "Pottery");
    EXPECT_EQ(GoodTypes()[4].Name, "Lamps");
}

TEST(GoodsTable, MissingTableFailsButKeepsTwentyGoods) {
    CSLibrary lib(CSLibrary::Empty{});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadGoods());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Goods"), std::string::npos);
    // Even after a failed load the table has its twenty slots, so loops that run to GoodCount stay
    // inside it.
    EXPECT_EQ(GoodTypes().size(), static_cast<size_t>(GoodCount));
}

TEST(GoodsTable, SaveKeepsOnlyAvailabilityAndPricesComeFromTheData) {
    Tables t;
    // The pattern 0, 1, 2, 3, 0 and so on gives neighbouring goods different values, so a load
    // shifted by one good would show.
    for (int g = 0; g < GoodCount; ++g)
        GoodTypes()[static_cast<size_t>(g)].Availability = static_cast<uint8_t>(g % 4);
    const auto bytes = SaveBytes([](SArc& a) { SerializeGoodsTable(a); });
    // A 4-byte count and one byte for each good, 4 + 20 = 24 bytes, which leaves no room for a
    // saved price.
    ASSERT_EQ(bytes.size(), 4u + GoodCount);

    // A new run whose table prices goods differently.
    CSLibrary lib(CSLibrary::Empty{});
    std::string csv = GoodsCsv();
    // Only the 14 characters up to the price are replaced, and the rest of the row stays. If the
    // fixture's row ever changes, find gives npos and replace throws, so the test cannot go on
    // with the old price.
    csv.replace(csv.find("G7,7,Copper,26"), 14, "G7,7,Copper,99");
    LoadCsvText(lib, "Goods", csv);
    // Loading sets every Availability afresh from the data, so the g % 4 values found at the end
    // can only have come from the archive read after this.
    ASSERT_TRUE(LoadGoods());
    auto ar = SArc::ForMemoryLoad(bytes);
    SerializeGoodsTable(*ar);
    EXPECT_FALSE(ar->Failed());
    EXPECT_FLOAT_EQ(GoodTypes()[7].BasePrice, 99.0f);
    for (int g = 0; g < GoodCount; ++g)
        EXPECT_EQ(GoodTypes()[static_cast<size_t>(g)].Availability, g % 4) << g;
}

TEST(GoodsTable, AbsurdSavedCountIsRejected) {
    Tables t;
    // Read with the low byte first this is 2147483647, the largest signed 32-bit count, with no
    // goods behind it.
    std::vector<uint8_t> bytes = {0xFF, 0xFF, 0xFF, 0x7F};
    auto ar = SArc::ForMemoryLoad(bytes);
    SerializeGoodsTable(*ar);
    EXPECT_TRUE(ar->Failed());
}

// Answers for good 5 alone. Returning false leaves e untouched and hands the choice back to the
// built-in figures, and the counter shows whether the hook was called at all.
class ElasticScenario : public Scenario {
public:
    bool ShortageElasticity(int good, float& e) const override {
        ++asked;
        if (good != 5) return false;
        e = 4.5f;
        return true;
    }
    // Mutable because the hook it counts in is const.
    mutable int asked = 0;
};

TEST(GoodsTable, PriceElasticity) {
    // The second argument is negative when the good is short. At zero or above, the elasticity is
    // 0.8; the list below holds the figures for a shortage, where goods 2 and 19 stay at 0.8.
    EXPECT_FLOAT_EQ(PriceElasticity(0, 0.0f), 0.8f);
    EXPECT_FLOAT_EQ(PriceElasticity(0, 0.3f), 0.8f);
    const struct {
        int good;
        float e;
    } shortage[] = {{0, 3.0f}, {1, 1.5f}, {3, 2.0f}, {4, 1.6f}, {18, 1.4f}, {2, 0.8f}, {19, 0.8f}};
    for (const auto& c : shortage) EXPECT_FLOAT_EQ(PriceElasticity(c.good, -0.1f), c.e) << c.good;

    // Declared before the game, so it is destroyed after it: the game holds a bare pointer to it
    // until the end of the test.
    ElasticScenario s;
    Game game; // the scenario's hooks are the running game's
    game.scenario = &s;
    EXPECT_FLOAT_EQ(PriceElasticity(5, 0.0f), 0.8f);
    EXPECT_EQ(s.asked, 0); // not short: the hook is not consulted
    EXPECT_FLOAT_EQ(PriceElasticity(5, -0.5f), 4.5f);
    // The hook returns false for good 0, so the built-in shortage figure of 3.0 still applies
    // while a scenario is running.
    EXPECT_FLOAT_EQ(PriceElasticity(0, -0.5f), 3.0f);
}

TEST(GoodsTable, GoodToBuildingMaps) {
    // Read together, the two lists give each good exactly one building: where one has a number,
    // the other has -1. A good moved from one list to the other needs both entries changed.
    const int industry[GoodCount] = {-1, -1, 15, 15, 15, -1, -1, -1, -1, -1,
                                     -1, -1, -1, -1, -1, -1, 15, -1, 19, 20};
    const int resource[GoodCount] = {35, 36, -1, -1, -1, 37, 37, 36, 36, 35,
                                     35, 35, 35, 35, 35, 35, -1, 37, -1, -1};
    for (int g = 0; g < GoodCount; ++g) {
        EXPECT_EQ(IndustryBuildingForGood(g), industry[g]) << g;
        EXPECT_EQ(ResourceBuildingForGood(g), resource[g]) << g;
    }
    EXPECT_EQ(IndustryBuildingForGood(-1), -1);
    EXPECT_EQ(ResourceBuildingForGood(20), -1);
}

TEST(GoodsTable, ValueAndQuantity) {
    Tables t;
    // Good 2 has a base price of 11, so 4 units are worth 44, and dividing 44 by 11 gives the 4
    // back.
    EXPECT_FLOAT_EQ(ValueOfQuantity(2, 4.0f), 44.0f);
    EXPECT_FLOAT_EQ(QuantityOfValue(2, 44.0f), 4.0f);
    EXPECT_FLOAT_EQ(QuantityOfValue(42, 44.0f), 0.0f); // no such good: nothing, not a division by 0
}

TEST(NameLookup, FindNameIndexIsExactAndCaseSensitive) {
    // The null marks the end of the list, since no length is passed. A miss returns the last
    // argument, here 77, which is no valid position in the list.
    const char* const list[] = {"", "ALPHA", "BETA", nullptr};
    EXPECT_EQ(FindNameIndex("BETA", list, 77), 2);
    EXPECT_EQ(FindNameIndex("", list, 77), 0);
    EXPECT_EQ(FindNameIndex("beta", list, 77), 77);
    EXPECT_EQ(FindNameIndex("BETA ", list, 77), 77);
    Tables t;
    EXPECT_EQ(FindNameIndexByGetter("Ponies", GoodNameAt), 19);
    EXPECT_EQ(FindNameIndexByGetter("ponies", GoodNameAt), -1);
}

TEST(BuildingTable, LoadsRowsByIndexWithKeywords) {
    auto rows = StandardBuildingRows();
    // Row 7 gets a known keyword in each of these columns, so each column's lookup is tested on
    // one row. Copper must come out as 7, its index in the goods table.
    rows[7].income = "SECURITY";
    rows[7].input = "MINERALS";
    rows[7].category = "CRIME";
    rows[7].pop = "Nobles";
    rows[7].rank = "CITY";
    rows[7].inputGood = "Copper";
    Tables t(BuildingsCsv(rows));
    ASSERT_GE(BuildingTypes().size(), static_cast<size_t>(BuildingTableRows));
    const BuildingType& r = Row(7);
    EXPECT_EQ(r.Name, "Kind7");
    EXPECT_FLOAT_EQ(r.Cost, 800.0f);
    EXPECT_EQ(r.IncomeType, IT_Security);
    EXPECT_EQ(r.Input, IN_Minerals);
    EXPECT_EQ(r.Category, 10);
    EXPECT_STREQ(CategoryName(r.Category), "Crime");
    EXPECT_EQ(r.PopType, 2);
    EXPECT_EQ(r.Rank, 3);
    EXPECT_EQ(r.InputGood, 7);
    EXPECT_EQ(r.UpgradeNode, -1);
    EXPECT_EQ(Row(BT_TownHall).Name, "Moot Hall");
    EXPECT_EQ(Row(BT_TownHall).Rank, 1);
    const int housing[] = {0, 1, 2, 3, 14};
    for (int k = 0; k < BuildingTableRows; ++k) {
        const bool expected =
            std::find(std::begin(housing), std::end(housing), k) != std::end(housing);
        EXPECT_EQ(Row(k).IsHousing, expected) << k;
    }
}

TEST(BuildingTable, UnknownKeywordsReadAsEmptyAndAreReported) {
    auto rows = StandardBuildingRows();
    rows[6].category = "housing"; // lower case is not HOUSING
    rows[6].income = "MAGIC";     // would otherwise index past the seventeen services
    rows[6].input = "Food";
    rows[6].rank = "VILLAGE";
    rows[6].pop = "citizens";
    rows[8].pop = "";
    rows[8].inputGood = "Unobtainium";
    // The capture starts first because the table is loaded inside the constructor of Tables.
    testing::internal::CaptureStderr();
    Tables t(BuildingsCsv(rows));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Row(6).Category, 11);
    EXPECT_NE(Row(6).Category, 0);
    EXPECT_EQ(Row(6).IncomeType, IT_None);
    EXPECT_EQ(Row(6).Input, IN_None);
    EXPECT_EQ(Row(6).Rank, 0);
    EXPECT_EQ(Row(6).PopType, -1);
    EXPECT_EQ(Row(8).PopType, -1);
    EXPECT_EQ(Row(8).InputGood, -1);
    EXPECT_NE(err.find("MAGIC"), std::string::npos);
    EXPECT_NE(err.find("housing"), std::string::npos);
    // Walks the whole table, not just the altered rows, because an IncomeType or Category outside
    // its range would index past the arrays it selects from.
    for (const BuildingType& b : BuildingTypes()) {
        EXPECT_GE(b.IncomeType, 0);
        EXPECT_LT(b.IncomeType, IncomeTypeCount);
        EXPECT_GE(b.Category, 0);
        EXPECT_LT(b.Category, BuildingCategoryCount);
    }
}

TEST(BuildingTable, DecimalPointCostReadsAsZero) {
    auto rows = StandardBuildingRows();
    // Costs are read as whole numbers. The same amount written without a decimal point in row 6
    // shows that the notation, not the size, makes row 5 read as 0.
    rows[5].cost = "1200.0";
    rows[6].cost = "1200";
    testing::internal::CaptureStderr();
    Tables t(BuildingsCsv(rows));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("decimal point"), std::string::npos);
    EXPECT_FLOAT_EQ(Row(5).Cost, 0.0f);
    EXPECT_FLOAT_EQ(Row(6).Cost, 1200.0f);
}

TEST(BuildingTable, RowOrderInTheFileDoesNotMatter) {
    auto rows = StandardBuildingRows();
    Tables inOrder(BuildingsCsv(rows));
    // Copied out as text because the second Tables below refills the same global table.
    std::vector<std::string> first;
    for (const BuildingType& b : BuildingTypes())
        first.push_back(b.Name + "/" + std::to_string(b.Cost));

    // Each row carries its own Index, so a row moved in the file must still land in its old slot.
    // The swap before the reversal keeps the new order from being a plain mirror image.
    std::swap(rows[2], rows[5]);
    std::reverse(rows.begin(), rows.end());
    Tables shuffled(BuildingsCsv(rows));
    std::vector<std::string> second;
    for (const BuildingType& b : BuildingTypes())
        second.push_back(b.Name + "/" + std::to_string(b.Cost));
    EXPECT_EQ(first, second);
}

TEST(BuildingTable, BadIndexRowsAreSkippedAndTheTableKeepsEveryRowTheGameReads) {
    std::vector<BRow> rows;
    // Only rows 0 to 9 are given properly, far fewer than the table's 45, so the size check below
    // shows that the table is filled up to the full count.
    for (int k = 0; k < 10; ++k) rows.emplace_back(k, "Kind" + std::to_string(k));
    std::string csv = BuildingsCsv(rows);
    csv += BuildingsLine(BRow(90, "Far"));
    csv += BuildingsLine(BRow(-3, "Negative"));
    csv += "T99,,Blank,100,0,0,0,0,,30,10,,5,2,,,,\n"; // no Index at all
    csv += BuildingsLine(BRow(4, "Again"));            // repeats 4
    testing::internal::CaptureStderr();
    Tables t(csv);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Index 90"), std::string::npos);
    EXPECT_NE(err.find("Index -3"), std::string::npos);
    EXPECT_NE(err.find("no whole-number Index"), std::string::npos);
    ASSERT_EQ(BuildingTypes().size(), static_cast<size_t>(BuildingTableRows));
    EXPECT_EQ(Row(0).Name, "Kind0");
    // Which of the two rows with Index 4 is kept depends on the order in which they are read, so
    // either name will do.
    EXPECT_EQ(Row(4).Name == "Kind4" || Row(4).Name == "Again", true);
    EXPECT_EQ(Row(44).Name, ""); // rows the data left out are blank, not missing
    for (const BuildingType& b : BuildingTypes()) {
        EXPECT_NE(b.Name, "Far");
        EXPECT_NE(b.Name, "Negative");
        EXPECT_NE(b.Name, "Blank");
    }
    // The table holds 0 to 44, so 45 is the first index past it. Out of range gives null, unlike
    // Row, which does not check.
    EXPECT_EQ(GetBuildingType(45), nullptr);
    EXPECT_EQ(GetBuildingType(-1), nullptr);
}

} // namespace
