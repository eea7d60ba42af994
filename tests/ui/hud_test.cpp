// The HUD: its layout for the window size, the panel and menu pages it opens, the alert stack,
// and widgets that close themselves while their own input is being handled.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "ui/big_panel.h"
#include "ui/side_bar.h"
#include "ui/world_bar.h"
#include "ui/popup_menu.h"
#include "ui/top_bar.h"
#include "ui/ui_button.h"
#include "ui/ui_harness.h"
#include "core/random.h"
#include "economy/town.h"
#include "missions/scenario.h"
#include "render/render_map.h"
#include "ui/message_stream.h"
#include "world/battle.h"
#include "world/player.h"

namespace {

struct Box {
    float x, y, w, h;
    friend bool operator==(const Box&, const Box&) = default;
};
Box AbsRect(const UIRect* r) {
    const FloatPair p = r->AbsolutePosition();
    return {p.x, p.y, r->w, r->h};
}
std::ostream& operator<<(std::ostream& o, const Box& r) {
    return o << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
}

class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(ui.Open(1024, 768, &why)) << why;
        hud = ui.hud;
        ui.Frame();
    }
    UiHarness ui;
    HUD* hud = nullptr;
};

} // namespace

TEST_F(HudTest, LayoutFollowsTheWindowAndKeepsTheOpenMenu) {
    struct Size {
        int w, h;
    };
    hud->OpenMenu(MENU_INMISSION);
    for (const Size s : {Size{1024, 768}, Size{1280, 800}, Size{1024, 768}}) {
        if (s.w != UIVirtualSize.x || s.h != UIVirtualSize.y) {
            const Menu* before = hud->MenuAt(MENU_INMISSION);
            ui.Resize(s.w, s.h);
            ui.Frame();
            EXPECT_NE(hud->MenuAt(MENU_INMISSION), before) << "pages are rebuilt";
        }
        ASSERT_EQ(UIVirtualSize.x, s.w);
        ASSERT_EQ(UIVirtualSize.y, s.h);
        const float W = float(s.w), H = float(s.h);
        EXPECT_EQ(AbsRect(hud->topBar), (Box{0, 0, W, 22}));
        EXPECT_EQ(AbsRect(hud->sideBar), (Box{0, 22, 190, H - 22}));
        EXPECT_EQ(AbsRect(hud->worldBar), (Box{0, 22, 128, H - 22}));
        EXPECT_EQ(AbsRect(hud->alertStack), (Box{W - 64, 22, 64, 64}));
        EXPECT_EQ(AbsRect(hud->infoPanel),
                  (Box{float(s.w / 2 - 400), float(s.h / 2 - 300), 800, 600}));
        // The menu page stays open over a hidden own root; the other pages stay hidden.
        EXPECT_EQ(hud->GetMenuPage(), MENU_INMISSION);
        EXPECT_EQ(hud->OpenMenuPage(), hud->MenuAt(MENU_INMISSION));
        EXPECT_FALSE(hud->ownRoot->visible);
        for (int i = 0; i < HUD::kMenuPageCount; ++i)
            EXPECT_EQ(hud->MenuAt(i)->visible, i == MENU_INMISSION) << i;
        // Menu pages draw over the own root: they come after it among the HUD's children.
        EXPECT_EQ(hud->Children()[0], hud->ownRoot);
    }
    hud->OpenMenu(-1);
    EXPECT_TRUE(hud->ownRoot->visible);
    EXPECT_EQ(hud->backPage, MENU_INMISSION);
}

TEST_F(HudTest, PanelPagesSoundsAndBars) {
    ui.game->viewMode = VIEW_WORLDMAP;
    ui.Frame();
    EXPECT_TRUE(hud->worldBar->visible);
    EXPECT_FALSE(hud->sideBar->visible);
    ui.sounds.clear();

    hud->ShowPopupMenu("<!1,2>Go<!>");
    EXPECT_TRUE(hud->IsPopupMenuOpen());
    EXPECT_FALSE(hud->ShowPanel(PANEL_CASH_FLOW)) << "the world bar hides under the panel";
    EXPECT_FALSE(hud->IsPopupMenuOpen());
    EXPECT_FALSE(hud->worldBar->visible);
    ui.Frame(3);
    // Sound 15 once for the new page, not for the frames that re-apply it.
    ASSERT_EQ(ui.sounds.size(), 1u);
    EXPECT_EQ(ui.sounds[0].id, SOUND_PAGE_A);

    // While a panel is open the popup is hidden again on the next frame.
    hud->ShowPopupMenu("<!1,2>Go<!>");
    ui.Frame();
    EXPECT_FALSE(hud->IsPopupMenuOpen());

    ui.sounds.clear();
    EXPECT_TRUE(hud->ClosePanel());
    EXPECT_FALSE(hud->ClosePanel()) << "already closed";
    ui.Frame();
    ASSERT_EQ(ui.sounds.size(), 1u);
    EXPECT_EQ(ui.sounds[0].id, SOUND_PAGE_B);
    EXPECT_EQ(hud->panelPage, PANEL_NONE);
    EXPECT_TRUE(hud->worldBar->visible);

    // In the location view the side bar takes the world bar's place.
    ui.game->viewMode = VIEW_LOCATION;
    ui.Frame();
    EXPECT_TRUE(hud->sideBar->visible);
    EXPECT_FALSE(hud->worldBar->visible);
}

namespace {
// A scenario that notes the events it hears.
class EventLog : public Scenario {
public:
    void OnEvent(int event, int argument) override {
        Scenario::OnEvent(event, argument);
        events.push_back(event);
    }
    std::vector<int> events;
};
} // namespace

TEST_F(HudTest, TheAccountsPageReachesTheScenarioOnceWhenItOpens) {
    EventLog log;
    Scenario* before = GetCurrentScenario();
    GetGame()->scenario = &log;
    hud->ShowPanel(PANEL_CASH_FLOW);
    ui.Frame(3);
    hud->ShowPanel(PANEL_YEAR_ACCOUNTS);
    ui.Frame(2);
    hud->ShowPanel(PANEL_CASH_FLOW); // opened again: told again
    ui.Frame(1);
    GetGame()->scenario = before;
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), int(EVENT_ACCOUNTS_OPENED)), 2);
}

TEST_F(HudTest, ClosingTheOrdersOfAFinishedMissionGoesOnToItsStory) {
    struct Case {
        MissionState state;
        int menu;
        bool panelOpen;
    };
    ASSERT_TRUE(StartMission(2, true, true)); // its status page is the story shown
    for (const Case c : {Case{MISSION_RUNNING, -1, false}, Case{MISSION_WON, MENU_STORY, true},
                         Case{MISSION_LOST, MENU_STORY, true}}) {
        hud->OpenMenu(-1);
        ui.game->missionState = c.state;
        hud->ShowPanel(PANEL_GOALS);
        EXPECT_TRUE(hud->ClosePanel()) << c.state;
        EXPECT_EQ(hud->GetMenuPage(), c.menu) << c.state;
        EXPECT_EQ(hud->IsPanelOpen(), c.panelOpen) << c.state;
        if (c.menu != -1) {
            EXPECT_EQ(hud->backPage, MENU_TITLE);
        }
    }
    ui.game->missionState = MISSION_RUNNING;
}

TEST_F(HudTest, ARivalsTownHasNoCategoryTabsOrHazardView) {
    GetRenderMap()->SetSize(6, 6);
    auto* town = new Town;
    town->Level = TownLevelCamp;
    GetRenderMap()->AddLocation(town, LOC_TOWN, 8);
    ui.game->viewMode = VIEW_LOCATION;
    for (const int owner : {0, 3, 0}) {
        town->Owner = owner;
        ui.game->currentTown = 0;
        ui.game->selectedCell = 8;
        hud->SetSideBarPage(4);
        ui.Frame();
        ASSERT_EQ(ui.game->GetViewedTown(), town);
        EXPECT_EQ(hud->categoryTabs->visible, owner == 0) << owner;
        EXPECT_EQ(hud->hazardView->visible, owner == 0) << owner;
        EXPECT_EQ(hud->sideBarPage, owner == 0 ? 4 : -1) << owner;
    }
}

TEST_F(HudTest, ClosingTheBattleReportDropsOnlyACompleteBattle) {
    struct Case {
        int state;
        bool dropped;
    };
    for (const Case c :
         {Case{BATTLE_PENDING, false}, Case{BATTLE_RESOLVED, false}, Case{BATTLE_COMPLETE, true}}) {
        ui.game->battles[0].clear();
        // only its state matters here
        Battle* b = ui.game->battles[0].push_back(std::make_unique<Battle>());
        b->state = c.state;
        hud->ShowPanel(PANEL_BATTLE_REPORT);
        hud->ClosePanel();
        EXPECT_EQ(ui.game->battles[0].empty(), c.dropped) << c.state;
    }
}

TEST_F(HudTest, TheAlertAreaKeepsLeftClicksOffTheMap) {
    ui.game->viewMode = VIEW_WORLDMAP;
    ui.Frame();
    ui.mapClicks.clear();
    // Below the top-right notices' lines, inside the 64 x 64 area.
    ui.commands.clear();
    ui.Click(1, 1000, 80);
    EXPECT_TRUE(ui.mapClicks.empty());
    EXPECT_TRUE(ui.commands.empty()) << "the hidden alert button takes no click";
    ui.Click(4, 1000, 80);
    EXPECT_EQ(ui.mapClicks, (std::vector<int>{4}));
    // Outside the bars and the alert area the map gets the click.
    ui.mapClicks.clear();
    ui.Click(1, 600, 400);
    EXPECT_EQ(ui.mapClicks, (std::vector<int>{1}));
}

namespace {
// A page with a Back button whose command lays the whole HUD out again and closes the menu, and
// then still touches the page: the page and its button must outlive the call.
class SelfClosingPage : public Menu {
public:
    SelfClosingPage() : Menu(MENU_INMISSION) {
        hitTestable = true;
        back = AddChild(new UIButton("Close this page", CMD_MENU_BACK, 0));
        back->SetRect(100, 100, 120, 30);
    }
    void OnCommand(int command, int) override {
        if (command != 35) return;
        GetHUD()->Layout();
        GetHUD()->OpenMenu(-1);
        Close();
        DeleteChildren();
        ++handled; // the object is still alive here
        back->label = "gone";
    }
    UIButton* back = nullptr;
    int handled = 0;
};
} // namespace

TEST_F(HudTest, AMenuClosesItselfFromItsOwnButton) {
    auto* page = new SelfClosingPage();
    page->SetRect(0, 0, 1024, 768);
    ui.Root()->AddChild(page);
    SetUICommandObserver([page](UICommand c, int button) { page->OnCommand(c.command, button); });
    const HUD* before = GetHUD();
    ui.Click(1, 150, 110);
    // Layout closed the HUD's old children; the page closed itself; all freed after the frame.
    EXPECT_EQ(ClosedWidgetCount(), 0u);
    EXPECT_EQ(GetHUD(), before);
    EXPECT_EQ(ui.FindLabel("Close this page"), nullptr);
    EXPECT_EQ(ui.root->PressedWidget(), nullptr);
    SetUICommandObserver(nullptr);
}

// The game reaches the HUD only through the two interfaces it registers as: the pointer, the
// panel page and the popup the game asks about are the HUD's own; with no HUD, nothing is open and
// the pointer is over no widget, whatever the interface's flag says.
TEST_F(HudTest, TheGameReachesItThroughTheInterfacesItRegisters) {
    ASSERT_EQ(GetGameHud(), hud);
    ASSERT_EQ(GetInformationPanel(), hud);
    for (bool over : {true, false}) {
        PointerOverUI = over;
        EXPECT_EQ(IsPointerOverWidget(), over);
    }
    ShowInformationPanel(PANEL_EMPTY_TOWN);
    EXPECT_EQ(CurrentInformationPanelPage(), PANEL_EMPTY_TOWN);
    CloseInformationPanel();
    EXPECT_EQ(CurrentInformationPanelPage(), PANEL_NONE);
    GetGameHud()->ShowPopupMenu("<!1,0>Visit");
    EXPECT_TRUE(hud->IsPopupMenuOpen());
    GetGameHud()->ClosePopupMenu();
    EXPECT_FALSE(hud->IsPopupMenuOpen());
}

TEST(NoHud, NothingIsOpenAndThePointerIsOverNoWidget) {
    ASSERT_EQ(GetGameHud(), nullptr);
    PointerOverUI = true;
    EXPECT_FALSE(IsPointerOverWidget());
    PointerOverUI = false;
    EXPECT_EQ(CurrentInformationPanelPage(), PANEL_NONE);
}

TEST(WidgetLifetime, RemoveCloseAndDelete) {
    UIRect parent;
    auto* a = parent.AddChild(new UIRect(1, 0, 0, 0));
    auto* b = parent.AddChild(std::make_unique<UIRect>(2, 0, 0, 0));
    auto* c = parent.AddChild(new UIRect(3, 0, 0, 0));
    c->AddChild(new UIRect());

    // Removal hands the child back alive and parentless.
    std::unique_ptr<UIRect> taken = parent.RemoveChild(a);
    ASSERT_EQ(taken.get(), a);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(parent.RemoveChild(a), nullptr) << "no longer a child";
    ASSERT_EQ(parent.Children().size(), 2u);

    // Closing leaves the tree at once and frees at the flush.
    b->Close();
    ASSERT_EQ(parent.Children().size(), 1u);
    EXPECT_EQ(parent.Children()[0], c);
    EXPECT_EQ(ClosedWidgetCount(), 1u);
    b->x = 5; // still valid until the flush
    FlushClosedWidgets();
    EXPECT_EQ(ClosedWidgetCount(), 0u);

    // Re-parenting moves a widget; deleting one outright detaches it.
    UIRect other;
    other.AddChild(taken.release());
    parent.AddChild(a);
    EXPECT_TRUE(other.Children().empty());
    EXPECT_EQ(a->Parent(), &parent);
    delete c;
    ASSERT_EQ(parent.Children().size(), 1u);
    EXPECT_EQ(parent.Children()[0], a);

    parent.DeleteChildren();
    EXPECT_TRUE(parent.Children().empty());
    EXPECT_EQ(ClosedWidgetCount(), 1u);
    FlushClosedWidgets();
}

// The HUD over the world map's place: the backdrop and status line of the top bar, three
// messages at the bottom, and the tooltip of the speed control under the pointer.
TEST_F(HudTest, HudFrameMatchesItsGoldenFrame) {
    ui.game->CreatePlayers();
    ui.game->viewMode = VIEW_WORLDMAP;
    ui.game->dayClock = 400;
    ui.game->GetHuman()->cash = 15250;
    ui.game->GetHuman()->population = 840;
    SetGameSpeed(2);
    CosmeticSrand(7);
    for (const char* m : {"New Year 1697", "Raid Successful +120 Gold!", "Game Saved"})
        AddMessage(m);
    ui.Frame();
    // The pointer onto the normal-speed mark of the status line.
    const TextRect* speed = nullptr;
    for (const TextHoverArea& area : ui.root->Hotspots().HoverAreas())
        if (area.subject == TooltipSubject{TOOLTIP_GAME_SPEED, 2}) speed = &area.rect;
    ASSERT_NE(speed, nullptr);
    const float H = float(UIVirtualSize.y);
    const int px = int((0.5f * (speed->x0 + speed->x1)) * H / 2 + UIVirtualSize.x / 2.0f);
    const int py = int((1.0f - 0.5f * (speed->y0 + speed->y1)) * H / 2);
    ui.MoveMouse(px, py);
    ui.Frame(4);
    EXPECT_TRUE(ui.hud->tooltip.shown);
    EXPECT_EQ(ui.hud->tooltip.GetSubject(), (TooltipSubject{TOOLTIP_GAME_SPEED, 2}));

    const Image frame = ui.Capture();
    UiHarness::SavePng(frame, "ui_hud_frame.png");
    const UiHarness::GoldenResult g = UiHarness::CompareGolden(frame, "hud_golden.png");
    if (g.rewritten) GTEST_SKIP() << "golden frame rewritten";
    ASSERT_TRUE(g.found) << "no golden frame hud_golden.png of this size";
    EXPECT_TRUE(g.Within(2.0, frame.width * frame.height / 300))
        << "mean " << g.mean << ", far " << g.far;
}
