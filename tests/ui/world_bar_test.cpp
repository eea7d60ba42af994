// The world bar over the fixture tables: its rows and goods buttons, the caravans list counting
// exactly the caravans NthCaravan counts, and the list following new caravans and screen sizes.
#include <gtest/gtest.h>

#include <vector>

#include "economy/town_game_fixture.h"
#include "ui/ui_button.h"
#include "ui/ui_kit.h"
#include "ui/world_bar.h"
#include "world/unit.h"
#include "world/command_type.h"

namespace {

class WorldBarTest : public econtest::TownGame {
protected:
    WorldBarTest() : TownGame(econtest::BuildingsCsv(econtest::StandardBuildingRows()), 800) {}
    void SetUp() override {
        oldSize = UIVirtualSize;
        UIVirtualSize = {1024, 768};
    }
    void TearDown() override { UIVirtualSize = oldSize; }
    Unit* AddUnit(int owner, int kind) {
        auto* u = new Unit;
        u->Init(owner, kind, {10.0f, 10.0f});
        game.units.push_back(std::unique_ptr<Unit>(u));
        return u;
    }
    IntPair oldSize{};
};

TEST_F(WorldBarTest, TheListAndNthCaravanCountTheSameCaravans) {
    struct Entry {
        int owner, kind;
        int listedAs; // -1: not a listed caravan
    };
    const Entry units[] = {
        {0, UNIT_CARAVAN, 0}, {2, UNIT_CARAVAN, -1},           {0, UNIT_SCOUT, -1},
        {0, UNIT_CARAVAN, 1}, {BANDIT_OWNER, UNIT_BANDIT, -1}, {1, UNIT_CARAVAN, -1},
        {0, UNIT_CARAVAN, 2},
    };
    std::vector<Unit*> made;
    for (const Entry& e : units) made.push_back(AddUnit(e.owner, e.kind));
    for (size_t i = 0; i < made.size(); ++i) {
        if (units[i].listedAs < 0) continue;
        EXPECT_EQ(NthCaravan(units[i].listedAs), made[i]) << i;
    }
    EXPECT_EQ(NthCaravan(3), nullptr);
    EXPECT_EQ(NthCaravan(-1), nullptr);
    EXPECT_EQ(ListedCaravanCount(), 3);

    InterfaceScrollList rows;
    CaravanList::Refresh(&rows);
    ASSERT_EQ(rows.RowCount(), 3);
    for (int n = 0; n < 3; ++n) {
        const auto* row = static_cast<const InterfaceLeftAlignedText*>(rows.Children()[size_t(n)]);
        EXPECT_EQ(row->command, (UICommand{CMD_CARAVAN_MENU, n}));
        EXPECT_EQ(row->highlightColour, 0xFFEFDF70u);
    }
}

TEST_F(WorldBarTest, RowsGoodsAndTheTwoListsInThePlaceOfEachOther) {
    // Supply points trade every good but 4 and 11 in this mission.
    for (int g : {4, 11}) GoodTypes()[size_t(g)].Availability = 1;
    WorldBar bar;
    bar.SetRect(0, 22, 128, 746);
    bar.Build();
    EXPECT_FALSE(bar.hitTestable);

    const auto& kids = bar.Children();
    ASSERT_EQ(kids.size(), 8u); // six rows, the goods list, the caravans list
    const UICommand rows[] = {{CMD_ORDER_PLACE_CAMP, 0}, {CMD_INERT, -1},
                              {CMD_TRADE_GOOD, -1},      {CMD_TRADE_GOOD, -2},
                              {CMD_CARAVAN_LIST, 0},     {CMD_INERT, -1}};
    const char* labels[] = {"Setup Camp", "", "Show Status", "Profit/Loss", "Caravans", ""};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(*kids[i]->Command(), rows[i]) << i;
        EXPECT_EQ(kids[i]->Label(), labels[i]) << i;
        EXPECT_EQ(kids[i]->x, 8);
        EXPECT_EQ(kids[i]->y, 8 + 24 * float(i));
        EXPECT_EQ(kids[i]->w, 112);
    }
    ASSERT_EQ(bar.goodsList, kids[6]);
    EXPECT_EQ(bar.goodsList->x, 8);
    EXPECT_EQ(bar.goodsList->y, 152);
    const auto& goods = bar.goodsList->Children();
    ASSERT_EQ(goods.size(), 18u);
    int k = 0;
    for (int g = 0; g < GoodCount; ++g) {
        if (g == 4 || g == 11) continue;
        const auto* b = static_cast<const UIButton*>(goods[size_t(k)]);
        EXPECT_EQ(b->label, GoodName(g));
        EXPECT_EQ(b->command, (UICommand{CMD_TRADE_GOOD, g}));
        EXPECT_EQ(b->tooltip, (TooltipSubject{TOOLTIP_WORLD_BAR_GOOD, g}));
        EXPECT_EQ(b->x, 8);
        EXPECT_EQ(b->y, 8 + 24 * k);
        EXPECT_EQ(b->w, 96);
        ++k;
    }

    // The caravans list takes the goods list's place while the game's flag is set.
    ASSERT_EQ(bar.caravans, kids[7]);
    EXPECT_EQ(bar.caravans->x, 8);
    EXPECT_EQ(bar.caravans->y, 152);
    EXPECT_FALSE(bar.caravans->visible);
    for (bool flag : {true, false, true}) {
        game.caravanListShown = flag;
        bar.Draw({0, 22});
        EXPECT_EQ(bar.caravans->visible, flag);
        EXPECT_EQ(bar.goodsList->visible, !flag);
    }
}

TEST_F(WorldBarTest, TheCaravansListFollowsNewCaravansAndTheScreenSize) {
    CaravanList list(8, 152, 112, 0);
    list.CreateList();
    AddUnit(0, UNIT_CARAVAN);
    const FloatPair p{8, 174};
    list.Draw(p);
    EXPECT_FALSE(CaravanListChanged);
    EXPECT_EQ(list.rows->RowCount(), 1);
    EXPECT_EQ(list.rows->x, 16);
    EXPECT_EQ(list.rows->w, 138);
    EXPECT_EQ(list.rows->h, 768 - 174);
    EXPECT_EQ(list.scrollBar->x, -4);
    EXPECT_EQ(list.scrollBar->w, 20);
    EXPECT_EQ(list.scrollBar->h, 768 - 174);

    // A caravan made while the list is away is listed at the next drawing.
    AddUnit(0, UNIT_CARAVAN);
    AddUnit(3, UNIT_CARAVAN);
    EXPECT_TRUE(CaravanListChanged);
    list.Draw(p);
    EXPECT_EQ(list.rows->RowCount(), 2);

    // Nothing changed: the rows stay the same objects.
    const UIRect* first = list.rows->Children()[0];
    list.Draw(p);
    EXPECT_EQ(list.rows->Children()[0], first);

    // A taller screen stretches rows and bar to the new bottom edge and rebuilds the rows.
    UIVirtualSize = {1280, 1000};
    list.Draw(p);
    EXPECT_EQ(list.rows->h, 1000 - 174);
    EXPECT_EQ(list.scrollBar->h, 1000 - 174);
    EXPECT_EQ(list.rows->RowCount(), 2);
}

} // namespace
