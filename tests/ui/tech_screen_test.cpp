// The upgrade screen through the interface harness, over a small tree of our own: the column laid
// out on its grid, the tabs, the squeeze of a wide column, buying by clicking a node, refunding,
// the "Upgrade!" button's label, and hover selecting the node whose details show.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/data_table.h"
#include "economy/goods.h"
#include "economy/markup.h"
#include "missions/campaign_profile.h"
#include "missions/temp_home.h"
#include "missions/tech_tree.h"
#include "ui/hud.h"
#include "ui/tech_screen.h"
#include "ui/ui_button.h"
#include "ui/ui_harness.h"
#include "world/command_type.h"
#include "world/game.h"
#include "world/player_commands.h"

namespace {

// Node ids of the fixture tree.
enum : int {
    kRoot = 0,  // column 3, bought
    kLeft = 1,  // open, cost 3
    kRight = 2, // not offered yet
    kLeftA = 3, // open, but its prerequisite is not bought
    kLeftB = 4,
    kGoods = 5,  // column 0: the goods upgrade of the first-upgrade rule
    kOrphan = 6, // column 1's root, but it has a prerequisite
    kWide = 7,   // column 2: eight leaves
    kLeaves = 8, // 8..15
    kNodeCount = 16,
};

// The prerequisite is the index of another entry, or -1 for none. A level of -1 means not offered
// yet, 0 open for purchase, and 1 or more bought.
struct NodeSpec {
    const char* name;
    int prerequisite;
    int level;
    int cost;
};

// Loads the shipped tree (for its global bookkeeping), then stands our nodes in its place.
std::unique_ptr<TechTree> FixtureTree() {
    auto tree = std::make_unique<TechTree>();
    // Entry i becomes nodes[i] with SID i, so this order must match the ids of the enum: Goods is
    // the sixth entry because kGoods is 5. The eight leaves added below fill 8 to 15.
    std::vector<NodeSpec> specs = {{"Root", -1, 1, 2},       {"Left", kRoot, 0, 3},
                                   {"Right", kRoot, -1, 3},  {"Left A", kLeft, 0, 2},
                                   {"Left B", kLeft, 0, 2},  {"Goods", -1, 1, 1},
                                   {"Orphan", kGoods, 0, 1}, {"Wide", -1, 1, 1}};
    for (int i = 0; i < 8; ++i) specs.push_back({"Leaf", kWide, 0, 1});
    tree->nodes.assign(specs.size(), TechNode{});
    for (int i = 0; i < int(specs.size()); ++i) {
        TechNode& n = tree->nodes[size_t(i)];
        n.SID = i;
        n.Name = specs[size_t(i)].name;
        n.Type = TECH_SKILL;
        n.Target = i;
        n.Availability = TECH_OFFERED;
        n.Cost = specs[size_t(i)].cost;
        n.Level = specs[size_t(i)].level;
        n.Prerequisite = specs[size_t(i)].prerequisite;
        n.Description = "Does " + n.Name + ".";
        n.Effect0 = "Speed";
        n.Effect1 = "+";
        n.Effect2 = "%";
        for (int l = 0; l < TechMaxLevel; ++l) n.L[l] = 10 * (l + 1);
        // Children are added in id order, and that sets their order from left to right: Left A
        // ends up left of Left B. The vector already has its full size, so the references stay
        // valid.
        if (n.Prerequisite >= 0) tree->nodes[size_t(n.Prerequisite)].Children.push_back(i);
    }
    // Clears the roots that the shipped tree had set, whose indices mean nothing among our nodes.
    // Columns not named below keep -1, which stands for no root.
    for (int& r : tree->columnRoots) r = -1;
    const std::pair<int, int> roots[] = {{0, kGoods}, {1, kOrphan}, {2, kWide}, {3, kRoot}};
    for (const auto& [column, node] : roots) {
        tree->columnRoots[column] = node;
        tree->nodes[size_t(node)].Column = column;
    }
    tree->currentTab = 3;
    tree->selectedNode = kRoot;
    return tree;
}

// Puts the fixture tree in place of the global one for the length of each test. The screen and the
// orders work on that same tree, so a test may set levels and points directly and then run a frame
// or click.
class TechScreen : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(ui.Open(1024, 768, &why)) << why;
        ui.SetDrawing(false); // no test of this fixture looks at pixels
        shipped = GetTechTree();
        tree = FixtureTree();
        SetTechTree(tree.get());
        goodsNode = GoodTypes()[GoodGoods].TechId;
        // The goods-first rule finds its node through this global table, whose id belongs to the
        // shipped tree; left alone it would point at the wrong node in ours.
        GoodTypes()[GoodGoods].TechId = kGoods;
        // Opened after the swap, so the screen lays out and gives buttons to our nodes and not the
        // shipped ones.
        ui.hud->OpenMenu(MENU_TECHTREE);
        ui.MoveMouse(1000, 700); // away from the nodes
        ui.Frame(2);
    }
    void TearDown() override {
        GoodTypes()[GoodGoods].TechId = goodsNode;
        SetTechTree(shipped); // the game deletes its own tree, never ours
    }

    UITechTree& Screen() const {
        // The method returns a reference, so a missing screen cannot be reported as null; the
        // exception fails the running test instead of letting it go on with nothing.
        for (UIRect* child : ui.hud->MenuAt(MENU_TECHTREE)->Children())
            if (auto* s = dynamic_cast<UITechTree*>(child)) return *s;
        throw std::runtime_error("no upgrade screen");
    }
    const TechNode& Node(int i) const { return tree->nodes[size_t(i)]; }
    void ClickAt(float x, float y) { ui.Click(1, int(x), int(y)); }
    void ClickWidget(const UIRect* w) {
        ASSERT_NE(w, nullptr);
        const FloatPair p = w->AbsolutePosition();
        ClickAt(p.x + w->w / 2, p.y + w->h / 2);
    }
    int PlayedLast() const { return ui.sounds.empty() ? -1 : ui.sounds.back().id; }

    missiontest::TempHome home; // a fresh campaign profile: no mission reached yet
    UiHarness ui;
    TechTree* shipped = nullptr;
    // Declared after ui and so destroyed before it. TearDown has put the shipped tree back by
    // then, which keeps the closing harness from reaching a deleted tree.
    std::unique_ptr<TechTree> tree;
    int goodsNode = -1;
};

TEST_F(TechScreen, AColumnStandsOnItsRootWithLeaves120PixelsApart) {
    struct Expect {
        int node;
        float x, y;
    };
    // Leaves at 32, 152, 272 and parents over their outer leaves, then moved so the root stands
    // at the middle of the room left of the panel and the tree's middle at the screen's.
    for (const Expect e :
         {Expect{kRoot, 365, 472}, Expect{kLeft, 305, 352}, Expect{kRight, 485, 352},
          Expect{kLeftA, 245, 232}, Expect{kLeftB, 365, 232}}) {
        // Left A, Left B and Right start at 32, 152 and 272; Left is centred at 92 and Root at
        // 152, halfway between the outermost leaves. A shift of 213 gives the x values expected
        // here. Rows are 120 apart, and their middle, 352, is (768 - 64) / 2.
        const TechNode& n = Node(e.node);
        EXPECT_FLOAT_EQ(n.x, e.x) << n.Name;
        EXPECT_FLOAT_EQ(n.y, e.y) << n.Name;
        ASSERT_NE(n.Button, nullptr);
        EXPECT_TRUE(n.Button->visible) << n.Name;
        // A node's x and y are its centre while a button's are its corner, hence half of the 64
        // pixels.
        EXPECT_FLOAT_EQ(n.Button->x, e.x - 32);
        EXPECT_FLOAT_EQ(n.Button->y, e.y - 32);
        EXPECT_FLOAT_EQ(n.Button->w, 64);
    }
    for (int other : {kGoods, kOrphan, kWide, kLeaves})
        EXPECT_FALSE(Node(other).Button->visible) << "other columns stay hidden";
    EXPECT_FLOAT_EQ(TechLayoutScale, 1.0f);
    UITechTree& s = Screen();
    EXPECT_EQ(s.reset->label, "Reset [1]");
    EXPECT_FLOAT_EQ(s.back->x, 736 + 28);
    EXPECT_FLOAT_EQ(s.upgrade->y, float((768 - 64) / 2 - 230 + 380));
}

TEST_F(TechScreen, TabsChooseTheColumnAndAWideOneIsSqueezedSideways) {
    UITechTree& s = Screen();
    ASSERT_EQ(s.tabs->Children().size(), 10u);
    for (int c = 0; c < 10; ++c) {
        const auto* tab = static_cast<const UIButton*>(s.tabs->Children()[size_t(c)]);
        EXPECT_EQ(tab->icon, 16 + c);
        EXPECT_EQ(tab->command, (UICommand{CMD_TECH_TAB, c}));
        EXPECT_FLOAT_EQ(tab->y, 64.0f * float(c));
        EXPECT_EQ(tab->Look().colour, c == 3 ? kButtonGold : kButtonWhite) << c;
    }

    // Column 9 has no root in this tree, so choosing a tab does not depend on there being anything
    // to show.
    ClickWidget(s.tabs->Children()[9]);
    EXPECT_EQ(tree->currentTab, 9) << "all ten columns can be chosen";
    ClickWidget(s.tabs->Children()[2]);
    EXPECT_EQ(tree->currentTab, 2);
    ui.Frame();
    // Eight leaves span 840 pixels; the room is 736 - 210 = 526.
    const float scale = 526.0f / 840.0f;
    // Seven gaps of 120 make the 840, and the scale of about 0.626 leaves 75.1 between leaves,
    // still more than the 64 of a button.
    EXPECT_NEAR(TechLayoutScale, scale, 1e-5f);
    for (int i = kLeaves + 1; i < kNodeCount; ++i) {
        EXPECT_NEAR(Node(i).x - Node(i - 1).x, 120.0f * scale, 1e-3f);
        EXPECT_FLOAT_EQ(Node(i).y, Node(kLeaves).y);
        EXPECT_FLOAT_EQ(Node(i).Button->w, 64.0f) << "the buttons keep their size";
    }
    EXPECT_FLOAT_EQ(Node(kWide).y - Node(kLeaves).y, 120.0f) << "never squeezed vertically";

    ClickWidget(s.tabs->Children()[1]);
    ui.Frame();
    for (const TechNode& n : tree->nodes)
        EXPECT_FALSE(n.Button->visible) << "a root with a prerequisite shows nothing";
    EXPECT_EQ(tree->selectedNode, kOrphan) << "the selection falls back to the tab's root";
}

TEST_F(TechScreen, ClickingANodeBuysItWhenItCanAndOnlyClicksOtherwise) {
    tree->unspentPoints = 5;
    ClickAt(Node(kLeft).x, Node(kLeft).y);
    EXPECT_EQ(Node(kLeft).Level, 1);
    EXPECT_EQ(tree->unspentPoints, 2);
    EXPECT_EQ(PlayedLast(), SOUND_UPGRADE);
    // Only young sparkles, with an age under 0.2 and within 64 pixels of the node on both axes,
    // count, so that others on the screen cannot pass for the burst.
    int burst = 0;
    for (const UpgradeSparkle& p : UpgradeSparkles())
        if (p.age < 0.2f && std::fabs(p.x - Node(kLeft).x) < 64 &&
            std::fabs(p.y - Node(kLeft).y) < 64)
            ++burst;
    EXPECT_GT(burst, 32) << "a burst of sparkles at the node";

    struct Case {
        int node;
        const char* why;
    };
    for (const Case c : {Case{kRight, "not offered"}, Case{kRoot, "too dear"}}) {
        const int level = Node(c.node).Level;
        // Clearing the recorded sounds first makes PlayedLast speak for this click and not for the
        // purchase above.
        ui.ClearObservers();
        ClickAt(Node(c.node).x, Node(c.node).y);
        EXPECT_EQ(Node(c.node).Level, level) << c.why;
        EXPECT_EQ(tree->selectedNode, c.node);
        EXPECT_EQ(tree->unspentPoints, 2) << c.why;
    }
    EXPECT_EQ(PlayedLast(), SOUND_PRESS);
    ClickAt(Node(kLeftA).x, Node(kLeftA).y);
    EXPECT_EQ(Node(kLeftA).Level, 1) << "its prerequisite is bought now";
    EXPECT_EQ(tree->unspentPoints, 0);
}

// A node's click sends the purchase as an order; the same order from a test buys the same way,
// and its check refuses what the screen would only click.
TEST_F(TechScreen, ANodesClickAndATestSendTheSameOrder) {
    tree->unspentPoints = 6;
    ui.ClearObservers();
    ClickAt(Node(kLeft).x, Node(kLeft).y);
    ASSERT_FALSE(ui.commands.empty());
    EXPECT_EQ(ui.commands.back().command, (UICommand{CMD_TECH_BUY, kLeft}));
    EXPECT_EQ(Node(kLeft).Level, 1);
    EXPECT_EQ(tree->unspentPoints, 3);
    ui.game->HandleCommand(UICommand{CMD_TECH_BUY, kLeftA}, 1); // its prerequisite is bought now
    EXPECT_EQ(Node(kLeftA).Level, 1);
    EXPECT_EQ(tree->selectedNode, kLeftA);
    EXPECT_EQ(tree->unspentPoints, 1);
    ui.game->HandleCommand(UICommand{CMD_TECH_REFUND, 0}, 1);
    EXPECT_EQ(Node(kLeft).Level, 0);
    // Check comes out true when the order is refused, so both of these expect a refusal.
    EXPECT_TRUE(BuyUpgradeCommand(kRight).Check(*ui.game)) << "not offered";
    tree->unspentPoints = 0;
    EXPECT_TRUE(BuyUpgradeCommand(-1).Check(*ui.game)) << "short of points";
}

TEST_F(TechScreen, ResetHandsEveryPointBack) {
    tree->unspentPoints = 3;
    ClickAt(Node(kLeft).x, Node(kLeft).y);
    ASSERT_EQ(Node(kLeft).Level, 1);
    ClickWidget(Screen().reset);
    EXPECT_EQ(Node(kLeft).Level, 0);
    // Compared with the earned total and not with the 3 set above: a reset works the points out
    // anew rather than adding the price back to what was left.
    EXPECT_EQ(tree->unspentPoints, TotalEarnedPoints());
}

TEST_F(TechScreen, TheUpgradeButtonNamesThePriceTheMaximumOrTheGoodsFirst) {
    UITechTree& s = Screen();
    struct Case {
        int node, level, points, goodsLevel;
        bool visible;
        std::string label;
    };
    const std::string goodsFirst =
        "<#ED7>" + AtTag(14) + " Upgrade Goods First\n\r    " + IconTag(19) + " INDUSTRY<#>";
    const Case cases[] = {
        {kLeft, 0, 5, 1, true, "Upgrade 3p"},
        {kLeft, 0, 2, 1, true, "<#8F00>Upgrade 3p<#>"},
        {kLeft, 2, 9, 1, true, "<#8F00>Upgrade 10p<#>"}, // 3 + (1.5 + 2) x 2
        {kLeft, 4, 9, 1, true, "MAX"},
        {kRight, -1, 9, 1, false, ""},
        {kLeftA, 0, 9, 1, false, ""}, // its prerequisite is not bought
        {kLeft, 0, 9, 0, true, goodsFirst},
    };
    for (const Case& c : cases) {
        // Left goes back to 0 before the case's own level is written: cases on Left then overwrite
        // it, and the Left A case keeps an unbought prerequisite.
        tree->nodes[kLeft].Level = 0;
        tree->nodes[size_t(c.node)].Level = c.level;
        tree->nodes[kGoods].Level = c.goodsLevel;
        tree->unspentPoints = c.points;
        tree->selectedNode = c.node;
        ui.Frame();
        EXPECT_EQ(s.upgrade->visible, c.visible) << c.node << " " << c.level;
        if (c.visible) {
            EXPECT_EQ(s.upgrade->label, c.label) << c.node << " " << c.level;
        }
        const bool rule = c.goodsLevel == 0;
        EXPECT_EQ(s.upgrade->largeText, !rule);
        EXPECT_EQ(s.upgrade->panel, !rule);
    }
    // The last case leaves Left selected, 9 points and the goods at level 0. Left costs 3, so
    // nothing but the goods-first rule can stop this purchase.
    tree->nodes[kLeft].Level = 0;
    ClickWidget(s.upgrade);
    EXPECT_EQ(Node(kLeft).Level, 0) << "the goods upgrade comes first";
}

TEST_F(TechScreen, HoveringANodeSelectsItForTheDetails) {
    ui.ClearObservers();
    // Root is selected from the start and therefore comes last, so each step has to change the
    // selection. It also leaves the pointer on Root for the popScale check.
    for (int node : {kRight, kLeftB, kRoot}) {
        ui.MoveMouse(int(Node(node).x), int(Node(node).y));
        ui.Frame(2);
        EXPECT_EQ(tree->selectedNode, node);
        EXPECT_EQ(CurrentHoverItem(), (HoverItem{HOVER_WIDGET, CMD_TECH_HOVER, node}));
    }
    EXPECT_GE(ui.sounds.size(), 3u) << "each new node under the pointer plays a hover sound";
    for (const auto& played : ui.sounds)
        EXPECT_TRUE(played.id == SOUND_HOVER_A || played.id == SOUND_HOVER_B) << played.id;
    EXPECT_GT(Node(kRoot).popScale, 0.0f) << "the hovered icon swells";
}

TEST(UpgradePoints, OneIsSingular) {
    const std::pair<int, const char*> cases[] = {
        {0, "0 Upgrade Points"}, {1, "1 Upgrade Point"}, {2, "2 Upgrade Points"}};
    for (const auto& [points, text] : cases) EXPECT_EQ(UpgradePointsText(points), text);
}

// The upgrade screen over the shipped tree, for looking at.
TEST(TechScreenFrame, TheShippedTreeDrawsItsColumns) {
    missiontest::TempHome home;
    UiHarness ui;
    std::string why;
    ASSERT_TRUE(ui.Open(1024, 768, &why)) << why;
    CSLibrary tables; // the harness's game runs without the data tables
    // Created after the data tables, which have to be there when it loads. It is also destroyed
    // before the harness, so the global must be set back before the test returns.
    TechTree tree;
    TechTree* own = GetTechTree();
    SetTechTree(&tree);
    tree.unspentPoints = 7;
    // Roots get level 2 and the rest go by SID: 3 gives 1, 4 gives 0 and 5 gives -1, so the
    // picture can show bought, open and unoffered nodes side by side.
    for (TechNode& n : tree.nodes)
        n.Level = n.Prerequisite < 0 ? 2 : n.SID % 3 == 0 ? 1 : n.SID % 3 == 1 ? 0 : -1;
    tree.currentTab = 3;
    ui.hud->OpenMenu(MENU_TECHTREE);
    ui.MoveMouse(1000, 700);
    ui.Frame(30);
    const int root = tree.columnRoots[3];
    ASSERT_GE(root, 0);
    EXPECT_TRUE(tree.nodes[size_t(root)].Button->visible);
    UiHarness::SavePng(ui.Capture(), "tech_screen.png");
    // The menu is closed and a frame run while our tree still exists; only then is the global
    // handed back.
    ui.hud->OpenMenu(MENU_NONE);
    ui.Frame();
    SetTechTree(own);
}

} // namespace
