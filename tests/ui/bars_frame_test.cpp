// The side bar, the world bar and the information panel on screen at 1024 x 768 through the
// harness, over the game's own tables: where their parts sit, what a click sends, and the
// picture (written beside the build as bars_*.png for looking at).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "economy/building_type.h"
#include "economy/economy_fixture.h"
#include "economy/goods.h"
#include "economy/market_town.h"
#include "economy/town.h"
#include "economy/town_game_fixture.h"
#include "missions/goal_list.h"
#include "ui/big_panel.h"
#include "ui/cat_tabs.h"
#include "ui/hazard_view.h"
#include "ui/item_ref.h"
#include "ui/side_bar.h"
#include "ui/ui_button.h"
#include "ui/ui_harness.h"
#include "ui/ui_kit.h"
#include "ui/world_bar.h"
#include "world/player.h"
#include "world/unit.h"

namespace {

// Widget tests build one bar or panel at a time and hang it straight on the root, over a backdrop
// picture. The HUD is hidden because it holds bars and a panel of its own, which would cover the
// same places. Frames run undrawn unless a test calls DrawnFrame to save a picture.
class Bars : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(ui.Open(1024, 768, &why)) << why;
        ui.SetDrawing(false);    // only the frames saved for looking at are drawn
        ui.hud->visible = false; // the widgets under test stand on their own
        econtest::LoadGameTables(tables);
        // A picture behind, as the town view or the map would be.
        auto* backdrop = new UIImage("GUI/Back2.BMP");
        backdrop->SetRect(0, 0, 1024, 768);
        ui.Root()->AddChild(backdrop);
        ui.game->CreatePlayers();
    }
    // A camp of the player, viewed.
    Town* AddCamp() {
        // The game's town list takes ownership at the push, and the current town index then names
        // the new last entry. The returned pointer stays good while the town is in the list, since
        // growing the list moves the unique_ptr and not the town. Build items are judged against
        // the current town, so tests add the camp before laying out a build list.
        auto* t = new Town;
        t->Name = "Qasr";
        t->Owner = 0;
        t->RaiseLevel(TownLevelCamp);
        ui.game->towns.push_back(std::unique_ptr<Town>(t));
        ui.game->currentTown = int(ui.game->towns.size()) - 1;
        return t;
    }
    // Takes a fresh snapshot of the widget tree on each call and returns a pointer into it. The
    // next call replaces the snapshot, so use a result before calling Find again. Both class and
    // label must match, which tells apart the parts that share an empty label.
    const UiHarness::WidgetInfo* Find(const std::string& cls, const std::string& label) {
        tree = ui.Tree();
        for (const auto& w : tree)
            if (w.className == cls && w.label == label) return &w;
        return nullptr;
    }
    // The first widget labelled `label` under `from`.
    static const UIRect* FindUnder(const UIRect* from, const std::string& label) {
        // The search goes depth first and tests a widget before its children, so a labelled
        // container wins over a child with the same label. It returns null when nothing below
        // matches.
        if (from->Label() == label) return from;
        for (const UIRect* child : from->Children())
            if (const UIRect* hit = FindUnder(child, label)) return hit;
        return nullptr;
    }
    // Positions are relative to the parent, so the click point starts from the absolute corner.
    // The World Map button at (8, 30), 174 x 24, is clicked at (95, 42). The widget must not be
    // null.
    void ClickCentre(const UIRect* r) {
        const FloatPair p = r->AbsolutePosition();
        ui.Click(1, int(p.x + r->w / 2), int(p.y + r->h / 2));
    }
    UiHarness ui;
    CSLibrary tables{CSLibrary::Empty{}};
    std::vector<UiHarness::WidgetInfo> tree;
};

TEST_F(Bars, TheSideBarsButtonsTabsAndHazardBackdropSitWhereTheyBelong) {
    AddCamp();
    auto* bar = new SideBar();
    // The bar starts 22 below the top of the screen and reaches its bottom edge, so it is 746
    // high.
    bar->SetRect(0, 22, 190, 768 - 22);
    ui.Root()->AddChild(bar);
    bar->Build();
    ui.Frame();

    struct Expect {
        const char* cls;
        const char* label;
        float x, y, w, h;
    };
    // These are absolute screen coordinates with the bar's top of 22 included: the first button's
    // y of 30 is 22 + 8, and the next two follow at steps of 24. Not everything stays inside the
    // bar: the summary starts at its right edge, x 190, and the hazard backdrop ends at 570 + 220
    // = 790, below the screen's 768.
    const Expect expected[] = {
        {"UIButton", "World Map", 8, 30, 174, 24},
        {"UIButton", "Destroy Building", 8, 54, 174, 24},
        {"UIButton", "Accounts...", 8, 78, 174, 24},
        {"UICatTabs", "", 0, 110, 190, 76},
        {"UIHazardBackground", "", 0, 570, 192, 220},
        {"CategorySummary", "", 190, 22, 190, 746},
    };
    for (const Expect& e : expected) {
        const auto* w = Find(e.cls, e.label);
        ASSERT_NE(w, nullptr) << e.cls << " " << e.label;
        EXPECT_EQ(w->x, e.x) << e.label;
        EXPECT_EQ(w->y, e.y) << e.label;
        EXPECT_EQ(w->w, e.w) << e.label;
        EXPECT_EQ(w->h, e.h) << e.label;
    }
    // Tabs run down each column before moving right, in five columns of two. Tab 5 is in column 5
    // / 2 = 2 and row 5 % 2 = 1, which puts it at (76, 148).
    for (int i = 0; i < 10; ++i) {
        const UIRect* tab = bar->categoryTabs->Children()[size_t(i)];
        const FloatPair p = tab->AbsolutePosition();
        EXPECT_EQ(p.x, 38 * (i / 2)) << i;
        EXPECT_EQ(p.y, 22 + 88 + 38 * (i % 2)) << i;
    }

    // Each fixed button and a tab send their commands.
    const std::pair<const char*, UICommand> clicks[] = {
        {"World Map", {CMD_WORLD_MAP, 0}},
        {"Destroy Building", {CMD_BUILD_CURSOR, 46}},
        {"Accounts...", {CMD_SHOW_PANEL, 3}}};
    for (const auto& [label, command] : clicks) {
        // Commands pile up in the harness until cleared, so without this the count of one below
        // would include earlier clicks.
        ui.ClearObservers();
        ClickCentre(FindUnder(bar, label));
        ASSERT_EQ(ui.commands.size(), 1u) << label;
        EXPECT_EQ(ui.commands[0].command, command) << label;
    }
    ui.ClearObservers();
    ClickCentre(bar->categoryTabs->Children()[5]);
    ASSERT_EQ(ui.commands.size(), 1u);
    EXPECT_EQ(ui.commands[0].command, (UICommand{CMD_SIDE_BAR_PAGE, 5}));

    ui.hud->sideBarPage = 0;
    ui.DrawnFrame();
    UiHarness::SavePng(ui.Capture(), "bars_side_bar.png");
}

TEST_F(Bars, ABuildButtonArmsTheCursorAndALockedOneSendsNothing) {
    Town* camp = AddCamp();
    auto* bar = new SideBar();
    bar->SetRect(0, 22, 190, 768 - 22);
    ui.Root()->AddChild(bar);
    bar->Build();
    bar->LayoutBuildList(0);
    ui.Frame();

    // The tent may be built in a camp; a house needs a town.
    ASSERT_FALSE(IsBuildingLocked(BT_Tent));
    ASSERT_TRUE(IsBuildingLocked(BT_House));
    // Both pointers are used again after the second LayoutBuildList below, so laying out the list
    // has to keep its item widgets and change only their state.
    const UIRect* tent = bar->pricedList->FindChildByCommand({CMD_BUILD_CURSOR, BT_Tent});
    const UIRect* house = bar->pricedList->FindChildByCommand({CMD_BUILD_CURSOR, BT_House});
    ASSERT_NE(tent, nullptr);
    ASSERT_NE(house, nullptr);
    ASSERT_TRUE(tent->visible);
    ASSERT_TRUE(house->visible) << "an item the town may not build yet stays listed";
    ui.ClearObservers();
    ClickCentre(tent);
    ASSERT_EQ(ui.commands.size(), 1u);
    EXPECT_EQ(ui.commands[0].command, (UICommand{CMD_BUILD_CURSOR, BT_Tent}));
    ui.ClearObservers();
    ClickCentre(house);
    EXPECT_TRUE(ui.commands.empty());

    // Above a camp the tent goes and the house comes free.
    camp->Level = TownLevelTown;
    // The level was set directly on the town, so the list must be laid out again before the tent's
    // visibility is read. IsBuildingLocked needs no layout, as it judges the type against the
    // current town.
    bar->LayoutBuildList(0);
    EXPECT_FALSE(tent->visible);
    EXPECT_FALSE(IsBuildingLocked(BT_House));
}

TEST_F(Bars, TheWorldBarsGoodsAndCaravanRows) {
    for (GoodType& g : GoodTypes()) g.Availability = 3;
    // Caravans of a trade post (a unit without a home leaves the game).
    Town* camp = AddCamp();
    ASSERT_TRUE(camp->PlaceBuilding(BT_TradePost, UnplacedCell, UnplacedCell, true));
    for (int i = 0; i < 45; ++i) {
        auto* u = new Unit;
        // Every third unit goes to owner 2, which gives 15 foreign caravans and leaves 30 for
        // owner 0. The list must filter by owner to reach the 30 rows expected below.
        u->Init(i % 3 == 2 ? 2 : 0, UNIT_CARAVAN, {float(i), 5.0f});
        u->homeBuilding = camp->Buildings.back();
        ui.game->units.push_back(std::unique_ptr<Unit>(u));
    }
    auto* bar = new WorldBar();
    bar->SetRect(0, 22, 128, 768 - 22);
    ui.Root()->AddChild(bar);
    bar->Build();
    ui.game->caravanListShown = false;
    ui.Frame();

    // Show Status and Profit/Loss share the trade command with the goods and are told apart by
    // negative numbers, so a real good is 0 or above.
    const std::pair<const char*, UICommand> clicks[] = {{"Setup Camp", {CMD_ORDER_PLACE_CAMP, 0}},
                                                        {"Show Status", {CMD_TRADE_GOOD, -1}},
                                                        {"Profit/Loss", {CMD_TRADE_GOOD, -2}},
                                                        {GoodName(3), {CMD_TRADE_GOOD, 3}},
                                                        {"Caravans", {CMD_CARAVAN_LIST, 0}}};
    for (const auto& [label, command] : clicks) {
        ui.ClearObservers();
        const UIRect* b = FindUnder(bar, label);
        ASSERT_NE(b, nullptr) << label;
        ClickCentre(b);
        ASSERT_EQ(ui.commands.size(), 1u) << label;
        EXPECT_EQ(ui.commands[0].command, command) << label;
    }
    ui.DrawnFrame();
    UiHarness::SavePng(ui.Capture(), "bars_world_bar_goods.png");

    // The caravans list: thirty of the forty-five units are the player's; 24 rows fit.
    ui.game->caravanListShown = true;
    ui.Frame(2);
    CaravanList* list = bar->caravans;
    ASSERT_TRUE(list->visible);
    EXPECT_FALSE(bar->goodsList->visible);
    ASSERT_EQ(list->rows->RowCount(), 30);
    // The rows start at 174 and are 594 high, so they end exactly at the bottom of the screen.
    EXPECT_EQ(list->rows->AbsolutePosition().y, 174);
    EXPECT_EQ(list->rows->h, 768 - 174);

    // The wheel over the list scrolls it two rows a notch.
    ui.MoveMouse(60, 300);
    ui.Frame();
    ui.Wheel(1);
    ui.Frame();
    EXPECT_EQ(list->rows->first, 2);

    // Hovering a row focuses its caravan; a click sends the row's caravan number.
    const UIRect* row = list->rows->Children()[4];
    ASSERT_TRUE(row->visible);
    const FloatPair at = row->AbsolutePosition();
    ui.ClearObservers();
    ui.Click(1, int(at.x + 40), int(at.y + 12));
    EXPECT_EQ(ui.game->selectedCaravan, 4);
    ASSERT_EQ(ui.commands.size(), 1u);
    EXPECT_EQ(ui.commands[0].command, (UICommand{CMD_CARAVAN_MENU, 4}));
    EXPECT_NE(NthCaravan(4), nullptr);
    ui.DrawnFrame();
    UiHarness::SavePng(ui.Capture(), "bars_world_bar_caravans.png");

    // Leaving the rows lets the caravan go: no focus, no "+" link, no route ribbon. The HUD's
    // drawing lets it go at the start of every frame.
    ui.hud->visible = true;
    // This point is to the right of the world bar and of the side bar, so no caravan row is under
    // the mouse.
    ui.MoveMouse(600, 400);
    ui.Frame(2);
    EXPECT_EQ(ui.game->selectedCaravan, -1);
}

} // namespace

namespace {

TEST_F(Bars, ThePanelDrawsEachPageWithItsCloseButtonInPlace) {
    Town* camp = AddCamp();
    ASSERT_TRUE(camp->PlaceBuilding(BT_TradePost, UnplacedCell, UnplacedCell, true));
    auto* panel = new BigPanel();
    // An 800 x 600 panel is centred on the screen: (1024 - 800) / 2 = 112 and (768 - 600) / 2 =
    // 84.
    panel->SetRect(112, 84, 800, 600);
    panel->hitTestable = true;
    ui.Root()->AddChild(panel);
    PlayerHuman* human = ui.game->GetHuman();
    ASSERT_NE(human, nullptr);
    // The chart on the cash-flow page needs at least two records to draw a line, so three give it
    // something to show in the saved picture.
    human->history = {{120, 900, 5000, 60}, {260, 2400, 9000, 75}, {410, 1800, 16000, 90}};
    GoalList* goals = GetGoalList();
    for (int id : {1, 2}) {
        auto* goal = new Goal;
        goal->id = id;
        goal->state = id == 1 ? GOAL_DONE : GOAL_OPEN;
        goal->title = id == 1 ? "Found a camp by the oasis" : "Grow to 200 people";
        goal->progress = id == 1 ? "" : "(150/200)";
        goals->goals.push_back(goal);
    }
    auto* group = new GoalGroup;
    group->date = "3/2/1696";
    group->message = "The road east is open. Settle the oasis and bring traders to it.";
    // A countdown of -1 marks a group as already opened; the orders page lists opened groups only.
    group->countdown = -1;
    group->goalIds = {1, 2};
    goals->groups.push_back(group);
    goals->selectedGroup = 0;

    struct Case {
        int page;
        float closeX, closeY; // absolute
        bool scrolling;
    };
    // The close button hangs over the panel's top right corner, at (893, 68) on the wide pages.
    // Pages 9 and 10 have it 150 further left and 10 higher, at (743, 58). Among these pages only
    // the cash-flow page, 3, shows the scrolling text and its bar.
    const Case cases[] = {
        {0, 112 + 800 - 36 + 17, 84 - 16, false},
        {2, 112 + 800 - 36 + 17, 84 - 16, false},
        {3, 112 + 800 - 36 + 17, 84 - 16, true},
        {9, 112 + 500 + 150 - 36 + 17, 84 - 26, false},
        {10, 112 + 500 + 150 - 36 + 17, 84 - 26, false},
    };
    for (const Case& c : cases) {
        ui.hud->panelPage = PanelPage(c.page);
        ui.DrawnFrame();
        // The button moves with the page, so its position is read after the frame that applied the
        // new page, and the click below follows it there.
        const FloatPair close = panel->closeButton->AbsolutePosition();
        EXPECT_EQ(close.x, c.closeX) << c.page;
        EXPECT_EQ(close.y, c.closeY) << c.page;
        EXPECT_EQ(panel->scrollingText->visible, c.scrolling) << c.page;
        EXPECT_EQ(panel->scrollBar->visible, c.scrolling) << c.page;
        UiHarness::SavePng(ui.Capture(), "bars_panel_page" + std::to_string(c.page) + ".png");
        ui.ClearObservers();
        ui.Click(1, int(close.x + 18), int(close.y + 18));
        ASSERT_EQ(ui.commands.size(), 1u) << c.page;
        EXPECT_EQ(ui.commands[0].command, (UICommand{CMD_CLOSE_PANEL, -1})) << c.page;
    }
    // The selected building's page: the demolish link above the texts, only with a selection.
    ui.hud->panelPage = PANEL_SELECTED_BUILDING;
    // Both rounds click the same spot, (512, 112), so only the selection can make the difference.
    // The cast gives both list entries the type Building*; a bare nullptr would leave the list
    // without a common type to deduce.
    for (Building* selected : {static_cast<Building*>(nullptr), camp->Buildings.back()}) {
        camp->SelectedBuilding = selected;
        ui.ClearObservers();
        ui.Click(1, 112 + 400, 84 + 28);
        ui.Frame();
        if (selected) {
            ASSERT_EQ(ui.commands.size(), 1u);
            EXPECT_EQ(ui.commands[0].command, (UICommand{CMD_DEMOLISH_BUILDING, 0}));
        } else {
            EXPECT_TRUE(ui.commands.empty());
        }
    }
    ui.DrawnFrame();
    UiHarness::SavePng(ui.Capture(), "bars_panel_page6.png");

    // The cash-flow report box keeps the panel's lower part.
    ui.hud->panelPage = PANEL_CASH_FLOW;
    ui.Frame();
    // These are positions inside the panel, not on the screen. The text box takes the lower 246 of
    // the 600 and stops at 752, short of the scroll bar at 774.
    EXPECT_EQ(panel->scrollingText->y, 354);
    EXPECT_EQ(panel->scrollingText->w, 800 - 48);
    EXPECT_EQ(panel->scrollingText->h, 600 - 354);
    EXPECT_EQ(panel->scrollBar->x, 800 - 26);
}

} // namespace

namespace {

// The HUD holds the bars and the panel and shows one of them by view and panel page.
class HudBars : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(ui.Open(1024, 768, &why)) << why;
        ui.SetDrawing(false); // no test of this fixture looks at pixels
        econtest::LoadGameTables(tables);
        oldScenario = GetCurrentScenario();
        // The recording scenario is a member of the fixture and dies with it, so TearDown puts the
        // old pointer back before the game could be left holding a dangling one.
        GetGame()->scenario = &scenario;
        ui.Frame();
    }
    void TearDown() override { GetGame()->scenario = oldScenario; }
    int Count(const std::vector<UiHarness::PlayedSound>& sounds, int id) {
        return int(
            std::count_if(sounds.begin(), sounds.end(), [&](const auto& s) { return s.id == id; }));
    }
    // Counts the exact pair, so an accounts event with an argument other than -1 is not found. The
    // scenario keeps its events for the whole test and ClearObservers does not empty them, which
    // is why the expected numbers run 1, 2, 3 while the sounds start over.
    int AccountsEvents() const {
        return int(std::count(scenario.events.begin(), scenario.events.end(),
                              std::pair<int, int>{EVENT_ACCOUNTS_OPENED, -1}));
    }
    UiHarness ui;
    CSLibrary tables{CSLibrary::Empty{}};
    econtest::RecordingScenario scenario;
    Scenario* oldScenario = nullptr;
};

TEST_F(HudBars, TheBarsAndThePanelSitInTheHudAndShowByViewAndPage) {
    HUD* hud = ui.hud;
    ASSERT_NE(hud->sideBar, nullptr);
    ASSERT_NE(hud->worldBar, nullptr);
    ASSERT_NE(hud->infoPanel, nullptr);
    struct Rect {
        const UIRect* widget;
        float x, y, w, h;
    };
    for (const Rect& r : {Rect{hud->sideBar, 0, 22, 190, 746}, Rect{hud->worldBar, 0, 22, 128, 746},
                          Rect{hud->infoPanel, 112, 84, 800, 600}}) {
        EXPECT_EQ(r.widget->x, r.x) << r.widget->ClassName();
        EXPECT_EQ(r.widget->y, r.y) << r.widget->ClassName();
        EXPECT_EQ(r.widget->w, r.w) << r.widget->ClassName();
        EXPECT_EQ(r.widget->h, r.h) << r.widget->ClassName();
    }
    // The HUD's own tabs pointer must be the side bar's widget itself and not a second set of
    // tabs.
    EXPECT_EQ(hud->categoryTabs, hud->sideBar->categoryTabs);

    struct Case {
        ViewMode view;
        int page;
        bool side, world, panel;
    };
    // Page -1 means no panel is open, and then the view picks the bar: the world bar on the map,
    // the side bar in a town. An open panel hides both bars in either view.
    const Case cases[] = {
        {VIEW_WORLDMAP, -1, false, true, false},
        {VIEW_LOCATION, -1, true, false, false},
        {VIEW_LOCATION, 1, false, false, true},
        {VIEW_WORLDMAP, 9, false, false, true},
    };
    for (const Case& c : cases) {
        ui.game->viewMode = c.view;
        hud->ShowPanel(static_cast<PanelPage>(c.page));
        ui.Frame();
        EXPECT_EQ(hud->sideBar->visible, c.side) << c.view << " " << c.page;
        EXPECT_EQ(hud->worldBar->visible, c.world) << c.view << " " << c.page;
        EXPECT_EQ(hud->infoPanel->visible, c.panel) << c.view << " " << c.page;
    }
}

TEST_F(HudBars, TheAccountsPageTellsTheMissionOnceWhenItOpens) {
    ui.ClearObservers();
    ui.hud->ShowPanel(PANEL_CASH_FLOW);
    // Several frames pass with the page open, so an event or opening sound sent per frame, and not
    // per opening, would be counted five times.
    ui.Frame(5);
    EXPECT_EQ(AccountsEvents(), 1);
    EXPECT_EQ(Count(ui.sounds, 15), 1);

    // Another tab and back: a new opening; closing plays the closing sound.
    ui.hud->ShowPanel(PANEL_BUILDING_INVENTORY);
    ui.Frame(2);
    EXPECT_EQ(AccountsEvents(), 1);
    ui.hud->ShowPanel(PANEL_CASH_FLOW);
    ui.Frame(2);
    EXPECT_EQ(AccountsEvents(), 2);
    ui.ClearObservers();
    ui.hud->ClosePanel();
    ui.Frame();
    EXPECT_EQ(Count(ui.sounds, 16), 1);
    ui.hud->ShowPanel(PANEL_CASH_FLOW);
    ui.Frame(3);
    EXPECT_EQ(AccountsEvents(), 3);
}

} // namespace
