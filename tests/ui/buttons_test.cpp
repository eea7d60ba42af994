// Buttons, panels and the widget kit without a window: what a press and a release send, the
// drawn label, the nine-slice choice, list scrolling and layout, and the availability rules of
// build items in a town.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "economy/markup.h"
#include "economy/town_game_fixture.h"
#include "render/icon_atlas.h"
#include "ui/gui_draw.h"
#include "ui/hud.h"
#include "ui/item_ref.h"
#include "ui/ui_button.h"
#include "ui/ui_kit.h"
#include "ui/ui_root.h"
#include "world/command_type.h"

namespace {

using Sent = std::vector<std::pair<UICommand, int>>;

class Widgets : public ::testing::Test {
protected:
    void SetUp() override {
        ResetUIRootState();
        root = std::make_unique<UIRoot>();
        root->SetSoundSink([](int, bool) {});
        SetUICommandObserver([this](UICommand c, int b) { sent.push_back({c, b}); });
    }
    void TearDown() override {
        root.reset();
        ResetUIRootState();
    }
    void Click(int button, int x0, int y0, int x1, int y1) {
        root->OnMouseDown(button, x0, y0);
        root->OnMouseUp(button, x1, y1);
    }
    std::unique_ptr<UIRoot> root;
    Sent sent;
};

TEST_F(Widgets, EachButtonActsOnlyOnAPressAndReleaseOnItself) {
    struct Case {
        const char* what;
        UIRect* widget;
        int button;
        bool sameWidget;
        Sent expected;
    };
    auto level = [] { return new UILevelButton("Chapter", CMD_START_CHAPTER, 3); };
    auto row = [](UICommand c) { return new InterfaceLeftAlignedText("row", c); };
    std::vector<Case> cases = {
        {"button, left",
         new UIButton("Go", CMD_CAMELS_MORE, 5),
         1,
         true,
         {{{CMD_CAMELS_MORE, 5}, 1}}},
        {"button, right",
         new UIButton("Go", CMD_CAMELS_MORE, 5),
         4,
         true,
         {{{CMD_CAMELS_MORE, 5}, 4}}},
        {"button, middle",
         new UIButton("Go", CMD_CAMELS_MORE, 5),
         2,
         true,
         {{{CMD_CAMELS_MORE, 5}, 2}}},
        {"button, released elsewhere", new UIButton("Go", CMD_CAMELS_MORE, 5), 1, false, {}},
        {"level button, left", level(), 1, true, {{{CMD_START_CHAPTER, 3}, 1}}},
        {"level button, right", level(), 4, true, {}},
        {"level button, released elsewhere", level(), 1, false, {}},
        {"locked chapter", new UILevelButton("Locked", CMD_INERT, 3), 1, true, {}},
        {"file button",
         new UIFileButton("Slot 4", CMD_LOAD_SLOT, 4),
         1,
         true,
         {{{CMD_LOAD_SLOT, 4}, 1}}},
        {"file button, right", new UIFileButton("Slot 4", CMD_LOAD_SLOT, 4), 4, true, {}},
        {"close button", new UICloseButton(), 1, true, {{{CMD_CLOSE_PANEL, -1}, 1}}},
        {"close button, released elsewhere", new UICloseButton(), 1, false, {}},
        {"list row", row({CMD_CARAVAN_MENU, 2}), 1, true, {{{CMD_CARAVAN_MENU, 2}, 1}}},
        {"plain text row", row(UICommand{}), 1, true, {}},
        {"row with a negative command", row({CMD_INERT, 2}), 1, true, {}},
    };
    for (Case& c : cases) {
        root->Root()->DeleteChildren();
        sent.clear();
        if (c.widget->w == 0) c.widget->SetRect(0, 0, 160, 24);
        c.widget->x = 100; // a close button places itself at (0, 0)
        c.widget->y = 100;
        root->Root()->AddChild(c.widget);
        auto* other = new UIButton("Other", CMD_LIST_CARAVAN_CAMELS_MORE, 0);
        other->SetRect(400, 100, 160, 24);
        root->Root()->AddChild(other);
        Click(c.button, 110, 110, c.sameWidget ? 111 : 410, 110);
        EXPECT_EQ(sent, c.expected) << c.what;
    }
}

TEST_F(Widgets, ButtonsHoverAsTheirCommandExceptLockedChapters) {
    auto* button = new UIButton("Go", CMD_CAMELS_MORE, 5);
    auto* locked = new UILevelButton("Locked", CMD_INERT, 3);
    locked->y = 50;
    root->Root()->AddChild(button);
    root->Root()->AddChild(locked);
    root->OnMouseMove(10, 10);
    root->Update();
    EXPECT_EQ(CurrentHoverItem(), (HoverItem{HOVER_WIDGET, CMD_CAMELS_MORE, 5}));
    EXPECT_EQ(button->w, 160); // every button starts 160 x 24
    EXPECT_EQ(button->h, 24);
}

TEST(ButtonLabel, TheQuestionMarkGoesOnTheDrawnCopyOnly) {
    econtest::Tables tables;
    for (GoodType& g : GoodTypes()) g.Availability = 1; // usable, not traded at supply points
    UIButton good("Dates", CMD_TRADE_GOOD, 3);
    const ButtonLook look = good.Look();
    EXPECT_TRUE(look.question);
    EXPECT_EQ(look.colour, kButtonGrey);
    const std::string once = good.DrawnText(look);
    EXPECT_EQ(good.DrawnText(look), once); // frame after frame the same
    EXPECT_EQ(good.label, "Dates");
    EXPECT_EQ(once, "<@14>Dates ? ");

    // While the HUD's mark is up the mark is swallowed once.
    HUD hud;
    CreateGameAndHUD(); // registers a HUD of its own; use that one
    HUD* shown = GetHUD();
    shown->questionMark = true;
    EXPECT_EQ(good.DrawnText(look), "<@14>Dates");
    EXPECT_FALSE(shown->questionMark);
    EXPECT_EQ(good.DrawnText(look), once);
    delete shown;
    ClearHUD();

    for (GoodType& g : GoodTypes()) g.Availability = 3;
    EXPECT_FALSE(good.Look().question);
}

TEST(Panels, TheCornerSizeFollowsThePanelSize) {
    struct Case {
        float w, h, corner;
        int sourceX0;
    } cases[] = {
        {30, 30, 8, 751},  {40, 40, 8, 751},    {42, 100, 16, 716}, {84, 84, 16, 716},
        {86, 86, 32, 716}, {100, 100, 32, 716}, {400, 24, 8, 751},  {190, 48, 16, 716},
    };
    for (const Case& c : cases) {
        const PanelSlice s = ChoosePanelSlice(c.w, c.h);
        EXPECT_EQ(s.corner, c.corner) << c.w << "x" << c.h;
        EXPECT_EQ(s.source.x0, c.sourceX0) << c.w << "x" << c.h;
    }
    EXPECT_EQ(ChoosePanelSlice(100, 100).source.y0, 38);
    // Atlas pixel centres: half a texel in from the pixel's corner, v from the bottom.
    EXPECT_FLOAT_EQ(GuiUV(787, 0).x, 786.5f / 1024);
    EXPECT_FLOAT_EQ(GuiUV(787, 0).y, 1.0f + 0.5f / 1024);
    EXPECT_EQ(GaugeTag(1.0f), "<|100>");
    EXPECT_EQ(GaugeTag(0.999f), "<|99>");
    EXPECT_EQ(GaugeTag(0.5f), "<|50>");
}

TEST(ScrollList, ScrollsByCallsAndStaysWithinItsRows) {
    InterfaceScrollList list;
    list.SetRect(0, 0, 200, 120);
    for (int i = 0; i < 10; ++i) list.AddChild(new InterfaceLeftAlignedText("row"));
    list.Scroll(4);
    EXPECT_EQ(list.first, 4);
    list.Scroll(4);
    EXPECT_EQ(list.first, 5); // ten rows, five shown: the last page starts at 5
    list.Scroll(-100);
    EXPECT_EQ(list.first, 0);
    list.Scroll(0);
    EXPECT_EQ(list.first, 0);

    // Fewer rows than fit: never scrolls.
    InterfaceScrollList shortList;
    shortList.SetRect(0, 0, 200, 120);
    shortList.AddChild(new InterfaceLeftAlignedText("only"));
    shortList.Scroll(3);
    EXPECT_EQ(shortList.first, 0);
}

TEST(ScrollList, RowsShowWhileHalfOfThemIsInside) {
    InterfaceScrollList list;
    list.SetRect(0, 0, 200, 108); // rows at 0, 24, ... 96: the fifth is half inside
    for (int i = 0; i < 6; ++i) list.AddChild(new InterfaceLeftAlignedText("row"));
    list.Draw({0, 0});
    std::vector<bool> shown;
    for (const UIRect* r : list.Children()) shown.push_back(r->visible);
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, true, true, false}));
    EXPECT_EQ(list.Children()[4]->y, 96);
    EXPECT_EQ(list.Children()[4]->w, 200);

    list.h = 107; // now less than half of the fifth row is inside
    list.first = 1;
    list.Draw({0, 0});
    EXPECT_FALSE(list.Children()[0]->visible); // at -24
    EXPECT_TRUE(list.Children()[1]->visible);  // at 0
    EXPECT_FALSE(list.Children()[5]->visible); // at 96 > 107 - 12
    EXPECT_EQ(list.GetClickSound(), -1);
}

TEST(ScrollingText, ANarrowBoxKeepsItsRows) {
    InterfaceScrollingText text;
    text.AddChild(new InterfaceLeftAlignedText("old"));
    text.w = 0.5f;
    text.text = "new text";
    text.Reflow();
    ASSERT_EQ(text.Children().size(), 1u);
    EXPECT_EQ(text.Children()[0]->Label(), "old");
    EXPECT_EQ(text.rowHeight, 22);
}

// Build items in a town of the fixture tables.
class BuildItems : public econtest::TownGame {
protected:
    BuildItems() : TownGame(econtest::BuildingsCsv(econtest::StandardBuildingRows()), 900) {}
    void SetUp() override {
        town = AddTown(0, "Qasr");
        game.currentTown = 0;
    }
    Town* town = nullptr;
};

TEST_F(BuildItems, CodesResolveToBuildingTypes) {
    EXPECT_EQ(ItemRef::ResolveBuildingType(999), 999);
    EXPECT_EQ(ItemRef::ResolveBuildingType(12), 12);
    for (int g = 0; g < GoodCount; ++g) {
        EXPECT_EQ(ItemRef::ResolveBuildingType(1000 + g), ResourceBuildingForGood(g));
        EXPECT_EQ(ItemRef::ResolveBuildingType(2000 + g), IndustryBuildingForGood(g));
    }
    const ItemRef a = ItemRef::FromGoodA(2), b = ItemRef::FromGoodB(7),
                  t = ItemRef::FromBuilding(5);
    EXPECT_EQ(a.Code(), 1002);
    EXPECT_EQ(a.GoodA(), 2);
    EXPECT_EQ(a.GoodB(), -1);
    EXPECT_EQ(b.GoodB(), 7);
    EXPECT_EQ(b.GoodA(), -1);
    EXPECT_EQ(t.GoodA(), -1);
    EXPECT_EQ(ItemRef::Name(BT_Market), "Bazaar");
    EXPECT_EQ(ItemRef::Name(1000 + 3), GoodName(3));
}

TEST_F(BuildItems, RestrictedAndLockedFollowTheTown) {
    // Without a slave market the slave quarters are locked; the camp may not build the palace.
    EXPECT_TRUE(IsBuildingLocked(BT_SlaveQuarters));
    town->Market->HasSlaveMarket = true;
    EXPECT_FALSE(IsBuildingLocked(BT_SlaveQuarters));
    EXPECT_TRUE(IsBuildingLocked(BT_Palace)); // too few nobles
    EXPECT_FALSE(IsBuildingLocked(BT_Market));
    EXPECT_FALSE(IsBuildingLocked(999));
    EXPECT_FALSE(IsBuildingLocked(45));

    // A tent is for bare sites and camps only.
    EXPECT_FALSE(IsBuildItemRestricted(BT_Tent));
    town->Level = 2;
    EXPECT_TRUE(IsBuildItemRestricted(BT_Tent));
    EXPECT_TRUE(IsBuildingLocked(BT_Tent));

    // A resource item needs a resource site of its good in the town's area.
    int good = -1;
    for (int g = 0; g < GoodCount && good < 0; ++g)
        if (!town->HasResourceSite(g)) good = g;
    ASSERT_GE(good, 0);
    EXPECT_TRUE(IsBuildItemRestricted(1000 + good));

    // No current town: nothing is restricted; a stale index restricts everything below 45.
    game.currentTown = -1;
    EXPECT_FALSE(IsBuildItemRestricted(BT_Tent));
    EXPECT_FALSE(IsBuildingLocked(BT_SlaveQuarters));
    game.currentTown = 5;
    EXPECT_TRUE(IsBuildItemRestricted(BT_Market));
    EXPECT_TRUE(IsBuildingLocked(BT_Market));
    EXPECT_TRUE(IsBuildItemRestricted(500)); // the stale index is checked first
    EXPECT_FALSE(IsBuildingLocked(500));     // types from 45 on never lock
}

TEST_F(BuildItems, ALockedBuildButtonIgnoresClicks) {
    ResetUIRootState();
    Sent sent;
    SetUICommandObserver([&](UICommand c, int b) { sent.push_back({c, b}); });
    UIButton locked("Quarters", CMD_BUILD_CURSOR, BT_SlaveQuarters);
    UIButton open("Bazaar", CMD_BUILD_CURSOR, BT_Market);
    locked.OnMouseButton(1);
    locked.OnMouseButton(4);
    open.OnMouseButton(4);
    EXPECT_EQ(sent, (Sent{{{CMD_BUILD_CURSOR, BT_Market}, 4}}));
    // The locked item is marked and greyed; the open one offers its build tooltip.
    EXPECT_EQ(locked.Look().prefix, "<@14>");
    EXPECT_EQ(locked.Look().colour, kButtonGrey);
    EXPECT_EQ(open.Look().tooltipKind, 6);
    ResetUIRootState();
}

} // namespace
