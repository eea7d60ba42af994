// Which inputs the town's market cannot supply: warnings and the "Inputs:" line.

#include "daily_fixture.h"

#include "economy/building_inputs.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/markup.h"

using namespace dailytest;

namespace {
// Restores a row's input columns after a test changed them.
struct RowInputs {
    // The members read the row in declaration order before the body changes it. Inside the body,
    // good and keyword mean the parameters, which hide the members holding the saved values.
    RowInputs(int type, int good, int keyword)
        : row(*GetBuildingTypeMutable(type)), good(row.InputGood), keyword(row.Input) {
        row.InputGood = good;
        row.Input = keyword;
    }
    ~RowInputs() {
        row.InputGood = good;
        row.Input = keyword;
    }
    BuildingType& row;
    int good, keyword;
};
} // namespace

TEST_F(DailyGame, NoInputsNoLineAndNoWarning) {
    // With no input good (-1), the keyword IN_Goods alone must not produce a warning or a line.
    RowInputs inputs(TypeTheatre, -1, IN_Goods);
    Building* b = Add(town, TypeTheatre);
    int alert = -1;
    std::string text;
    CInputWarning(*town, *b, &alert, &text);
    EXPECT_EQ(alert, -1);
    EXPECT_EQ(text, "");
    EXPECT_EQ(CInputList(*town, *b).Text, "");
}

TEST_F(DailyGame, AGoodIsMissingBelowOneUnit) {
    Building* b = Add(town, TypeCopperWorks);
    // Warnings use the tag <#f00> while the "Inputs:" line uses <#F00>; the texts are compared
    // exactly, so the case matters.
    const std::string warning =
        "<#f00>" + IconTag(HazardIconId(HZ_Goods)) + "Needs more Copper<#>\n";
    struct Case {
        float stock;
        int alertBefore;
        int alertAfter;
        std::string text;
    };
    const Case cases[] = {
        {0.9f, -1, HazardIconId(HZ_Goods), warning},
        {1.0f, -1, -1, ""},
        {0.0f, 20, 20, warning}, // an alert already chosen by an earlier line is kept
    };
    for (const Case& c : cases) {
        // Good 7 is Copper, the input of the copper works in the daily fixture.
        town->Market->SetStock(7, c.stock);
        int alert = c.alertBefore;
        std::string text;
        CInputWarning(*town, *b, &alert, &text);
        EXPECT_EQ(alert, c.alertAfter) << c.stock;
        EXPECT_EQ(text, c.text) << c.stock;
    }
    CInputWarning(*town, *b, nullptr, nullptr); // both optional
}

TEST_F(DailyGame, AWellStockedCaravanNeedsNoCamels) {
    RowInputs inputs(BT_TradePost, GoodCamels, IN_None);
    Building* post = Add(town, BT_TradePost);
    Unit caravan;
    caravan.Init(0, UNIT_CARAVAN, WorldPos{});
    caravan.camelsWanted = 20;
    post->LinkedUnit = &caravan;
    // The caravan wants 20 camels. With none on the market, 10.6 on hand is enough and 9.4 is not,
    // so the limit lies between them. The last case shows that 3 camels on the market also silence
    // the warning.
    struct Case {
        float camels;
        float marketCamels;
        bool warned;
    };
    for (const Case c :
         {Case{10.6f, 0.0f, false}, Case{9.4f, 0.0f, true}, Case{9.4f, 3.0f, false}}) {
        town->Market->SetStock(GoodCamels, c.marketCamels);
        caravan.camels = c.camels;
        std::string text;
        CInputWarning(*town, *post, nullptr, &text);
        EXPECT_EQ(!text.empty(), c.warned) << c.camels << " " << c.marketCamels;
    }
    // The caravan is a local of this test while the building belongs to the town, which outlives
    // it, so the link must be cut before the caravan goes.
    post->LinkedUnit = nullptr;
}

TEST_F(DailyGame, InputListNamesEachGoodAndMarksTheMissing) {
    // The second RowInputs further down saves the values set here, not the original ones. Locals
    // are destroyed in reverse order, so it puts these back first and this one then restores the
    // row as it was before the test.
    RowInputs inputs(TypeRopeWorks, 3, IN_Food);
    Building* b = Add(town, TypeRopeWorks);
    town->Market->SetStock(3, 5.0f);
    EXPECT_EQ(CInputList(*town, *b).Text, "Inputs:\t\tRope, <#F00>Millet<#>\n");
    // Lack of money adds its own note at the end and leaves the marks on the goods as they were.
    Human().cash = 0.0;
    EXPECT_EQ(CInputList(*town, *b).Text,
              "Inputs:\t\tRope, <#F00>Millet<#>  <#F00>Can't afford inputs!<#>\n");
    // The same good named twice is checked twice.
    RowInputs twice(TypeRopeWorks, GoodFood, IN_Food);
    Human().cash = 10.0;
    town->Market->SetStock(GoodFood, 2.0f);
    EXPECT_EQ(CInputList(*town, *b).Text, "Inputs:\t\tMillet, Millet\n");
}

TEST_F(DailyGame, StatusTextEndsWithTheInputWarnings) {
    // Five workers fill the capacity of 5, so no hiring line should join the text, which must
    // match exactly.
    Building* b = Add(town, TypeCopperWorks, 5);
    int alert = -1;
    std::string text;
    b->WarningText(*town, &alert, &text, nullptr);
    EXPECT_EQ(text, "<#f00>" + IconTag(HazardIconId(HZ_Goods)) + "Needs more Copper<#>\n");
    EXPECT_EQ(alert, HazardIconId(HZ_Goods));
}
