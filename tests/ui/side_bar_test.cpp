// The side bar's build list over the fixture tables: which codes it offers and in what order,
// which entries a town shows for a tab column, and where they go in one priced column or in two
// plain ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "economy/town_game_fixture.h"
#include "ui/cat_tabs.h"
#include "ui/side_bar.h"
#include "ui/ui_button.h"
#include "world/command_type.h"

namespace {

// The standard rows with a few categories filled: housing (tent, house), administration (9, the
// scout hut 27, the town hall 31), resources (5, 6, 7), trade (12 and 13 at the same cost); every
// other type stays industry, so the resource-and-industry column is far too long for one column.
std::vector<econtest::BRow> SideBarRows() {
    std::vector<econtest::BRow> rows = econtest::StandardBuildingRows();
    for (int k : {9, 27, 31}) rows[size_t(k)].category = "ADMINISTRATION";
    for (int k : {5, 6, 7}) rows[size_t(k)].category = "RESOURCES";
    for (int k : {12, 13}) rows[size_t(k)].category = "TRADE";
    rows[13].cost = rows[12].cost;
    return rows;
}

struct Placed {
    std::string label;
    float x, y, w;
};

class SideBarList : public econtest::TownGame {
protected:
    SideBarList() : TownGame(econtest::BuildingsCsv(SideBarRows()), 700) {}
    void SetUp() override {
        oldSize = UIVirtualSize;
        UIVirtualSize = {1024, 768};
        town = AddTown(0, "Qasr");
        game.currentTown = 0;
        bar.SetRect(0, 22, 190, 768 - 22);
        bar.Build();
    }
    void TearDown() override { UIVirtualSize = oldSize; }

    // The visible entries of the list on screen, in order, with their rectangles.
    std::vector<Placed> Shown() const {
        const UIRect* list = bar.IsTwoColumn() ? bar.plainList : bar.pricedList;
        std::vector<Placed> out;
        for (const UIRect* e : list->Children())
            if (e->visible) out.push_back({e->Label(), e->x, e->y, e->w});
        return out;
    }
    std::vector<std::string> ShownLabels() const {
        std::vector<std::string> out;
        for (const Placed& p : Shown()) out.push_back(p.label);
        return out;
    }

    IntPair oldSize{};
    SideBar bar;
};

TEST(SideBarCodes, FiftyTwoCodesSortedByCategoryScoutHutFirstThenCost) {
    econtest::Tables tables(econtest::BuildingsCsv(SideBarRows()));
    const std::vector<int> codes = SideBarBuildCodes();
    ASSERT_EQ(codes.size(), 52u);
    for (int left : {BT_Workshop, BT_Farm, BT_Mine, BT_ResOffice})
        EXPECT_EQ(std::count(codes.begin(), codes.end(), left), 0) << left;
    for (int g : {0, 9, 15, 1, 7, 8, 5, 6, 17})
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 1000 + g), 1) << g;
    // Camels and horses come with the camel yard and the stables, not as workshop goods.
    std::vector<int> industry;
    for (int c : codes)
        if (c >= 2000) industry.push_back(c);
    EXPECT_EQ(industry, (std::vector<int>{2002, 2003, 2004, 2016}));

    struct Case {
        int a, b;
        bool aFirst;
    };
    const Case cases[] = {
        {0, 9, true},       // housing before administration
        {27, 9, true},      // the scout hut opens its category despite its cost
        {9, 27, false},     //
        {9, 31, true},      // then by cost
        {12, 13, true},     // equal costs: by code
        {13, 12, false},    //
        {12, 12, false},    // never before itself
        {1000, 2002, true}, // both industry (types 35 and 15): the farm is cheaper
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareBuildItems(c.a, c.b), c.aFirst) << c.a << " " << c.b;
}

TEST_F(SideBarList, TheThreeButtonsAndTheTabsSitAtTheirPlaces) {
    const auto& kids = bar.Children();
    ASSERT_GE(kids.size(), 3u);
    const char* labels[] = {"World Map", "Destroy Building", "Accounts..."};
    const UICommand commands[] = {{CMD_WORLD_MAP, 0}, {CMD_BUILD_CURSOR, 46}, {CMD_SHOW_PANEL, 3}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(kids[size_t(i)]->Label(), labels[i]);
        EXPECT_EQ(*kids[size_t(i)]->Command(), commands[i]);
        EXPECT_EQ(kids[size_t(i)]->x, 8);
        EXPECT_EQ(kids[size_t(i)]->y, 8 + 24 * i);
        EXPECT_EQ(kids[size_t(i)]->w, 174);
    }
    EXPECT_EQ(SideBarTopButtons, 3);
    ASSERT_NE(bar.categoryTabs, nullptr);
    ASSERT_EQ(bar.categoryTabs->Children().size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const auto* tab = static_cast<const UIButton*>(bar.categoryTabs->Children()[size_t(i)]);
        EXPECT_EQ(tab->command, (UICommand{CMD_SIDE_BAR_PAGE, i}));
        EXPECT_EQ(tab->icon, 16 + i);
        EXPECT_EQ(tab->tooltip, (TooltipSubject{TOOLTIP_CATEGORY_TAB, i}));
        EXPECT_EQ(tab->x, 38 * (i / 2));
        EXPECT_EQ(tab->y, 88 + 38 * (i % 2));
        EXPECT_EQ(tab->w, 38);
        EXPECT_EQ(tab->h, 38);
    }
    ASSERT_NE(bar.summary, nullptr);
    EXPECT_EQ(bar.summary->x, 190);
    EXPECT_EQ(bar.summary->w, 190);
}

TEST_F(SideBarList, AShortColumnIsOnePricedColumnUnderHeaders) {
    bar.LayoutBuildList(0);
    ASSERT_FALSE(bar.IsTwoColumn());
    const std::vector<Placed> shown = Shown();
    const std::vector<std::string> expected = {
        "<&16> Housing",
        "Bivouac\t\t<r>$0",
        "Cottage\t\t<r>$300",
        "",
        "<&17> Administration",
        "Kind27\t\t<r>$2,800",
        "Kind9\t\t<r>$1,000",
        "Moot Hall\t\t<r>$5,000",
        "",
    };
    ASSERT_EQ(ShownLabels(), expected);
    for (size_t r = 0; r < shown.size(); ++r) {
        EXPECT_EQ(shown[r].x, 8) << r;
        EXPECT_EQ(shown[r].y, 190 + 24 * float(r)) << r;
        EXPECT_EQ(shown[r].w, 174) << r;
    }
    // Headers and spacers carry the category and draw no panel; items carry their code.
    const auto* spacer = static_cast<const UIButton*>(bar.pricedList->Children()[3]);
    EXPECT_EQ(spacer->command, (UICommand{CMD_CATEGORY_HEADING, 0}));
    EXPECT_FALSE(spacer->panel);
    const auto* item = static_cast<const UIButton*>(bar.pricedList->Children()[2]);
    EXPECT_EQ(item->command, (UICommand{CMD_BUILD_CURSOR, 1}));
    EXPECT_EQ(item->tooltip, (TooltipSubject{TOOLTIP_BUILD_ITEM, 1}));
    // The plain list holds the same entries with names only.
    ASSERT_EQ(bar.plainList->Children().size(), bar.pricedList->Children().size());
    EXPECT_EQ(bar.plainList->Children()[2]->Label(), "Cottage");
    EXPECT_FALSE(bar.plainList->visible);

    // Page -1 lists the first pair as well; page 1 is the same column.
    for (int page : {-1, 1}) {
        bar.LayoutBuildList(page);
        EXPECT_EQ(ShownLabels(), expected) << page;
    }
}

TEST_F(SideBarList, ALongColumnGoesPlainInTwoColumnsAndHeadersStartARow) {
    bar.LayoutBuildList(2);
    ASSERT_TRUE(bar.IsTwoColumn());
    EXPECT_FALSE(bar.pricedList->visible);
    const std::vector<Placed> shown = Shown();
    ASSERT_GE(shown.size(), 9u);
    // Three resource items: the third sits alone in its row; the spacer and the industry header
    // each take a row of their own in the left column.
    const std::vector<Placed> expected = {
        {"<&18> Resource", 8, 190, 79}, {"Kind5", 8, 214, 79}, {"Kind6", 111, 214, 79},
        {"Kind7", 8, 238, 79},          {"", 8, 262, 79},      {"<&19> Industry", 8, 286, 79},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(shown[i].label, expected[i].label) << i;
        EXPECT_EQ(shown[i].x, expected[i].x) << i;
        EXPECT_EQ(shown[i].y, expected[i].y) << i;
        EXPECT_EQ(shown[i].w, expected[i].w) << i;
    }
    EXPECT_EQ(shown[6].x, 8);
    EXPECT_EQ(shown[6].y, 310);
    EXPECT_EQ(shown[7].x, 111);
    EXPECT_EQ(shown[7].y, 310);

    // A screen tall enough takes the priced column again at the next layout.
    UIVirtualSize = {1024, 2000};
    bar.LayoutBuildList(2);
    EXPECT_FALSE(bar.IsTwoColumn());
    EXPECT_EQ(Shown()[1].label, "Kind5\t\t<r>$600");
    EXPECT_EQ(Shown()[1].y, 214);
}

TEST_F(SideBarList, TheTownDecidesWhatIsOffered) {
    auto shownOnPage = [&](int page, const std::string& label) {
        bar.LayoutBuildList(page);
        const auto labels = ShownLabels();
        return std::find(labels.begin(), labels.end(), label) != labels.end();
    };
    // Both lists always agree entry for entry.
    auto listsAgree = [&] {
        for (size_t i = 0; i < bar.pricedList->Children().size(); ++i)
            if (bar.pricedList->Children()[i]->visible != bar.plainList->Children()[i]->visible)
                return false;
        return true;
    };
    EXPECT_TRUE(shownOnPage(0, "Bivouac\t\t<r>$0"));
    town->Level = TownLevelTown; // no tents above a camp
    EXPECT_FALSE(shownOnPage(0, "Bivouac\t\t<r>$0"));
    town->Level = TownLevelCamp;

    // A good without a resource site in the town's area offers no resource button.
    const std::string dates = GoodName(9);
    EXPECT_FALSE(shownOnPage(2, dates));
    town->ResourceSites[9] = 2;
    EXPECT_TRUE(shownOnPage(2, dates));

    // A good the mission does not use hides its workshop item; a slave quarters without a slave
    // market is not allowed yet but stays listed (its button shows it unavailable).
    EXPECT_TRUE(shownOnPage(2, GoodName(3)));
    GoodTypes()[3].Availability = 0;
    EXPECT_FALSE(shownOnPage(2, GoodName(3)));
    EXPECT_TRUE(shownOnPage(2, "Kind14"));
    EXPECT_TRUE(listsAgree());

    // A tab a mission hides takes its category out of the list.
    bar.categoryTabs->Children()[1]->visible = false;
    bar.LayoutBuildList(0);
    EXPECT_EQ(ShownLabels(), (std::vector<std::string>{"<&16> Housing", "Bivouac\t\t<r>$0",
                                                       "Cottage\t\t<r>$300", ""}));
    EXPECT_TRUE(listsAgree());
}

} // namespace

namespace {

TEST(CategoryTabStrip, TheSelectedColumnIsDrawnOpen) {
    // Pieces 0-5 span the halves of neighbouring columns: kinds 0/5 open a column's left edge,
    // 1/4 its right edge; 2, 3 and 7 are closed.
    const std::pair<int, std::vector<int>> cases[] = {
        {0, {0, 1, 2, 2, 2, 3}},
        {2, {7, 2, 5, 1, 2, 3}},
        {4, {7, 2, 2, 2, 5, 4}},
    };
    for (const auto& [column, kinds] : cases)
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(UICatTabs::PieceKind(i, column), kinds[size_t(i)]) << column << " " << i;
    for (const auto& [page, column] : {std::pair{-1, 0}, {0, 0}, {1, 0}, {5, 2}, {9, 4}})
        EXPECT_EQ(UICatTabs::OpenColumn(page), column) << page;
    const UICatTabs strip(0, 88, 38);
    EXPECT_EQ(strip.w, 190);
    EXPECT_EQ(strip.h, 76);
}

} // namespace
