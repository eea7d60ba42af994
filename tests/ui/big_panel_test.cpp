// The information panel's texts and the cash-flow chart: the tab line of the town pages, the
// orders page from a goal list, and the chart's lines from a fixture history.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "economy/town_game_fixture.h"
#include "missions/goal_list.h"
#include "ui/big_panel.h"
#include "world/game_stats.h"

namespace {

TEST(PanelTabLink, TheCurrentTabIsGold) {
    // The first number is the open page and the second is the tab's own page. When they match, the
    // colour tag goes around the whole link, its trailing spaces included.
    EXPECT_EQ(PanelTabLink(1, 1, "Buildings"), "<#ED7><!28,1>Buildings<!>       <#>");
    EXPECT_EQ(PanelTabLink(0, 3, "Cash Flow"), "<!28,3>Cash Flow<!>       ");
}

class PanelTexts : public econtest::TownGame {
protected:
    PanelTexts() : TownGame(econtest::BuildingsCsv(econtest::StandardBuildingRows()), 600) {}

    // A group's place in the list is its number: selectedGroup and the links on the orders page
    // use it, so the order of the AddGroup calls matters. An unopened group gets a countdown of 3,
    // where -1 stands for opened.
    GoalGroup* AddGroup(const std::string& date, const std::string& message, bool opened,
                        std::vector<int> ids) {
        auto* g = new GoalGroup;
        g->date = date;
        g->message = message;
        g->countdown = opened ? -1 : 3;
        g->goalIds = std::move(ids);
        GetGoalList()->groups.push_back(g);
        return g;
    }
    void AddGoal(int id, int state, const std::string& title, const std::string& progress) {
        auto* goal = new Goal;
        goal->id = id;
        goal->state = state;
        goal->title = title;
        goal->progress = progress;
        GetGoalList()->goals.push_back(goal);
    }
};

TEST_F(PanelTexts, TownPagesOpenWithTheTabLineAndTheEmptyPageHasNothing) {
    const std::string buildings = "<!28,1>Buildings<!>       ";
    const std::string cashFlow = "<!28,3>Cash Flow<!>       ";
    const std::string accounts = "<!28,2>Year Accounts<!>       ";
    auto gold = [](const std::string& tab) { return "<#ED7>" + tab + "<#>"; };
    // The tabs stand in the order 1, 3, 2. Pages 0 and 4 carry the line too but have no tab of
    // their own, so nothing on it is gold.
    const std::pair<int, std::string> cases[] = {
        {0, buildings + cashFlow + accounts},       {1, gold(buildings) + cashFlow + accounts},
        {2, buildings + cashFlow + gold(accounts)}, {3, buildings + gold(cashFlow) + accounts},
        {4, buildings + cashFlow + accounts},
    };
    for (const auto& [page, tabs] : cases) {
        BigPanelTexts t;
        BuildPanelTexts(t, page);
        // Only the start of the body is compared, because what follows the tab line differs from
        // page to page.
        const std::string line = "\n   " + tabs + "\n\n";
        EXPECT_EQ(t.body.substr(0, line.size()), line) << page;
        EXPECT_TRUE(t.title.empty()) << page;
    }
    BigPanelTexts empty;
    BuildPanelTexts(empty, 8);
    EXPECT_TRUE(empty.body.empty());
}

TEST_F(PanelTexts, TheOrdersPageListsOpenedGroupsAndTheSelectedGroupsGoals) {
    AddGoal(1, GOAL_DONE, "Found a camp", "");
    AddGoal(2, GOAL_FAILED, "Keep the well", "");
    AddGoal(3, GOAL_OPEN, "Grow to 200 people", "(150/200)");
    AddGroup("1/1/1696", "Welcome.", true, {});
    GoalGroup* orders = AddGroup("3/2/1696", "New orders.", true, {1, 2, 3});
    AddGroup("5/5/1696", "Later.", false, {});
    GetGoalList()->selectedGroup = 1;

    BigPanelTexts t;
    BuildPanelTexts(t, 9);
    // Building the texts is not a pure read: it also marks the selected group as viewed.
    EXPECT_TRUE(orders->viewed);
    EXPECT_EQ(t.title, "3/2/1696");
    // The index 1 counts from zero and shows as page 2. The total counts opened groups only, so
    // the third group is missing both here and from the list.
    EXPECT_EQ(t.side, "Page 2 of 2");
    EXPECT_EQ(t.list,
              "<#AAA></79,0><@20>   1/1/1696   <!><#>\n"
              "<#ED7></79,1><@20>   3/2/1696   <!><#>\n");
    // The state picks the icon and colour: 26 for done, 27 for failed, 25 for open. Progress
    // follows the title after a space when there is some.
    EXPECT_EQ(t.body,
              "New orders.\n\n"
              "Objectives:\n\n"
              " <@26> <#080>Found a camp<#>\n\n"
              " <@27> <#800>Keep the well<#>\n\n"
              " <@25> <#fff>Grow to 200 people (150/200)<#>\n\n");

    // A single group without goals: page 1 of 1 and no objectives heading.
    GetGoalList()->selectedGroup = 0;
    BigPanelTexts first;
    BuildPanelTexts(first, 9);
    EXPECT_EQ(first.side, "Page 1 of 2");
    EXPECT_EQ(first.body, "Welcome.\n\n");
}

TEST(CashFlowChart, LinesScaleToTheLargestValueAndIncomeSharesWealthsScale) {
    const std::vector<PlayerStats> history = {
        {100, 500, 1000, 50}, {300, -200, 2000, 100}, {150, 800, 4000, 300}};
    const FloatPair pos{10, 20}, size{200, 300};
    // Records are spread evenly over the width, 200 / (3 - 1) = 100 apart from x 10. Heights are
    // measured up from the bottom at 20 + 300 = 320: a population of 100 out of 300 gives 320 -
    // 100 = 220, and an income of 500 out of 4000 gives 320 - 37.5 = 282.5. The income of -200 is
    // held at 320.
    const CashFlowLines lines = CashFlowChartLines(history, pos, size);
    const std::vector<std::vector<FloatPair>> expected = {
        {{10, 220}, {110, 20}, {210, 170}},     // population over 300
        {{10, 282.5f}, {110, 320}, {210, 260}}, // income over wealth's 4000; below 0 at the bottom
        {{10, 245}, {110, 170}, {210, 20}},     // wealth over 4000
        {{10, 270}, {110, 220}, {210, 20}},     // popularity over 300
    };
    for (size_t k = 0; k < 4; ++k) {
        ASSERT_EQ(lines[k].size(), 3u) << k;
        for (size_t j = 0; j < 3; ++j) {
            EXPECT_FLOAT_EQ(lines[k][j].x, expected[k][j].x) << k << " " << j;
            EXPECT_FLOAT_EQ(lines[k][j].y, expected[k][j].y) << k << " " << j;
        }
    }

    // A mission's own top scale for income and wealth.
    const float top = 8000;
    const CashFlowLines fixed = CashFlowChartLines(history, pos, size, &top);
    // With 8000 as the top, an income of 500 rises 300 * 500 / 8000 = 18.75 above 320, and the
    // wealth of 4000 reaches half the height, 170.
    EXPECT_FLOAT_EQ(fixed[1][0].y, 301.25f);
    EXPECT_FLOAT_EQ(fixed[2][2].y, 170);
    EXPECT_FLOAT_EQ(fixed[0][0].y, 220); // population keeps its own

    // Small populations still scale to 200; money that never rose above 0 lies on the bottom.
    const CashFlowLines flat = CashFlowChartLines({{50, 0, -10, 20}, {100, 0, 0, 40}}, pos, size);
    // A population of 100 over the least scale of 200 reaches half the height. The largest income
    // and wealth are 0 here, so dividing by them must be avoided for the points to land on 320.
    EXPECT_FLOAT_EQ(flat[0][1].y, 170);
    EXPECT_FLOAT_EQ(flat[1][0].y, 320);
    EXPECT_FLOAT_EQ(flat[2][1].y, 320);

    // Fewer than two records draw no line.
    for (const auto& line : CashFlowChartLines({{1, 2, 3, 4}}, pos, size))
        EXPECT_TRUE(line.empty());
}

} // namespace
