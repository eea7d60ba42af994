// The interface at three window sizes through the harness: 1024 x 768, 1280 x 1024, and a
// 1024 x 768 window resized to 900 x 640. Every title button carries its label and answers a click
// on it; golden frames of the title, a briefing, the world view with its bars and an open panel;
// the world bar's "Show Status" and "Profit/Loss"; a build button's tooltip and the help key; the
// Options video page of a window, and its size through a trip to full screen and back.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/data_table.h"
#include "core/random.h"
#include "core/ui_screen.h"
#include "economy/building_type.h"
#include "economy/goods.h"
#include "economy/town.h"
#include "missions/campaign.h"
#include "missions/scenario.h"
#include "missions/tech_tree.h"
#include "missions/temp_home.h"
#include "render/font.h"
#include "render/screen_text.h"
#include "shell/frame.h"
#include "shell/options_dialogs.h"
#include "ui/big_panel.h"
#include "ui/gui_draw.h"
#include "ui/help_library.h"
#include "ui/hud.h"
#include "ui/item_ref.h"
#include "ui/menu.h"
#include "ui/side_bar.h"
#include "ui/story.h"
#include "ui/tooltip.h"
#include "ui/top_bar.h"
#include "ui/ui_button.h"
#include "ui/ui_harness.h"
#include "ui/world_bar.h"
#include "world/command_type.h"
#include "world/game.h"
#include "world/player.h"
#include "world/sector.h"
#include "world/world_map.h"

namespace {

struct WindowSize {
    int w, h;
    bool resized; // opened at 1024 x 768, then resized to w x h
    const char* name;
};

const WindowSize kSizes[] = {
    {1024, 768, false, "1024x768"}, {1280, 1024, false, "1280x1024"}, {900, 640, true, "900x640"}};

class ScreenSizes : public ::testing::TestWithParam<WindowSize> {
protected:
    void SetUp() override {
        const WindowSize s = GetParam();
        std::string why;
        ASSERT_TRUE(ui.Open(s.resized ? 1024 : s.w, s.resized ? 768 : s.h, &why)) << why;
        ui.Frame();
        if (s.resized) {
            ui.Resize(s.w, s.h);
            ui.Frame();
        }
        CosmeticSrand(7);
        ASSERT_EQ(BackBufferSize.x, s.w);
        ASSERT_EQ(BackBufferSize.y, s.h);
    }
    void TearDown() override {
        GetOptionsDialogs().open = false;
        StorySequencer::Start(nullptr);
        MissionBriefingShown = false;
    }
    std::string Name(const std::string& what) const {
        return what + "_" + GetParam().name + ".png";
    }

    // UI pixels to window pixels (the shell scales window pixels by UIScale).
    static int Window(float ui) { return int(std::lround(ui / UIScale)); }
    void MoveTo(FloatPair p) { ui.MoveMouse(Window(p.x), Window(p.y)); }
    void ClickAt(FloatPair p) { ui.Click(1, Window(p.x), Window(p.y)); }
    static FloatPair Centre(const UIRect* w) {
        const FloatPair p = w->AbsolutePosition();
        return {p.x + w->w / 2, p.y + w->h / 2};
    }
    void ClickWidget(const UIRect* w) {
        ASSERT_NE(w, nullptr);
        ClickAt(Centre(w));
    }
    // The first visible widget labelled so, searched from the root.
    const UIRect* Visible(const std::string& label) const { return FindVisible(ui.Root(), label); }
    static const UIRect* FindVisible(const UIRect* r, const std::string& label) {
        if (!r || !r->visible) return nullptr;
        if (r->Label() == label) return r;
        for (const UIRect* child : r->Children())
            if (const UIRect* hit = FindVisible(child, label)) return hit;
        return nullptr;
    }

    // Where a widget's text lands: its drawing measured by the font, in UI pixels (x0, y0, x1, y1).
    static std::array<float, 4> TextBounds(UIRect* w) {
        float b[4] = {0, 0, 0, 0};
        Font::BoundsRect = b;
        w->Draw(w->AbsolutePosition());
        Font::BoundsRect = nullptr;
        const FloatPair a = UnitsToPixels({b[0], b[3]}), c = UnitsToPixels({b[2], b[1]});
        return {a.x, a.y, c.x, c.y};
    }

    // A new game of chapter 3 with its briefing faded in; through the briefing straight to the
    // world map when asked.
    void StartChapter(bool throughBriefing) {
        tables.emplace(); // the harness's game runs without the data tables
        ASSERT_TRUE(LoadGoods());
        ASSERT_TRUE(LoadBuildingTypes());
        BuildMissionTable();
        GetGame()->missionIndex = 3;
        ASSERT_TRUE(StartCurrentMission());
        if (throughBriefing) {
            StorySequencer::Start(nullptr);
            ui.hud->OpenMenu(MENU_NONE);
            ShowTheView();
            return;
        }
        ui.Frame(45); // the briefing fades in
        ASSERT_EQ(ui.hud->GetMenuPage(), MENU_STORY);
    }
    // The game view at full light at once, rather than after its fade-in.
    void ShowTheView() {
        ui.Frame(2);
        BlankFrameCount = 0;
        FadeInLevel = 1.0f;
        ui.Frame(2);
    }
    Town* HumanTown() const {
        for (Town* t : ui.game->towns)
            if (t->Owner == HUMAN_PLAYER) return t;
        return nullptr;
    }
    // The player's first camp, founded on the first free site (the chapter's marked one) as the
    // site menu's "Setup Camp" does.
    Town* FoundCamp() {
        const CWorldMap* map = GetWorldMap();
        for (int c = 0; map && !HumanTown() && c < map->CellCount(); ++c)
            if (IsSiteFree(c)) {
                ui.game->selectedCell = c;
                ui.game->SetUpCamp();
            }
        ui.game->UpdateCurrentTown();
        return HumanTown();
    }
    void ExpectGolden(const std::string& what) {
        // Smoke, clouds and sparks draw from the cosmetic generator: the same draws every run.
        CosmeticSrand(7);
        ui.Frame();
        const Image frame = ui.Capture();
        UiHarness::SavePng(frame, "sizes_" + Name(what));
        const UiHarness::GoldenResult g = UiHarness::CompareGolden(frame, "sizes_" + Name(what));
        if (g.rewritten) return;
        ASSERT_TRUE(g.found) << "no golden frame sizes_" << Name(what);
        EXPECT_TRUE(g.Within(2.0, frame.width * frame.height / 300))
            << what << ": mean " << g.mean << ", far " << g.far;
    }

    // The first visible build button of a town's list whose tooltip is the build item's.
    static const UIButton* FindBuildItem(const UIRect* r) {
        if (!r || !r->visible) return nullptr;
        if (const auto* b = dynamic_cast<const UIButton*>(r);
            b && b->command.command == CMD_BUILD_CURSOR && b->tooltip.kind == TOOLTIP_BUILD_ITEM)
            return b;
        for (const UIRect* child : r->Children())
            if (const UIButton* b = FindBuildItem(child)) return b;
        return nullptr;
    }

    missiontest::TempHome home; // saves and profile of these tests stay apart
    std::optional<CSLibrary> tables;
    UiHarness ui;
};

TEST_P(ScreenSizes, EveryTitleButtonCarriesItsLabelAndAnswersAClickOnIt) {
    ui.hud->OpenMenu(MENU_TITLE);
    ui.Frame(2);
    ExpectGolden("title");

    const HelpTopic* credits =
        GetHelpLibrary() ? GetHelpLibrary()->FindTopic("12. Credits") : nullptr;
    struct Expected {
        const char* label;
        UICommand command;
    };
    std::vector<Expected> expected = {{"Start Game", {CMD_START_GAME, -1}},
                                      {"Load Game", {CMD_OPEN_MENU, MENU_LOAD}},
                                      {"Options", {CMD_OPTIONS, -1}},
                                      {"Help", {CMD_OPEN_MENU, MENU_HELP}}};
    if (credits) expected.push_back({"Credits", {CMD_HELP_TOPIC, credits->index}});
    expected.push_back({"Quit", {CMD_QUIT, -1}}); // last: the harness stops stepping after it

    for (const Expected& e : expected) {
        ui.hud->OpenMenu(MENU_TITLE);
        ui.Frame();
        auto* button = const_cast<UIRect*>(Visible(e.label));
        ASSERT_NE(button, nullptr) << e.label;
        const FloatPair at = button->AbsolutePosition();
        EXPECT_LE(at.y + button->h, float(UIVirtualSize.y)) << e.label << " off the screen";
        // The label's middle lies on its button.
        const std::array<float, 4> text = TextBounds(button);
        const float mx = (text[0] + text[2]) / 2, my = (text[1] + text[3]) / 2;
        EXPECT_GE(mx, at.x) << e.label;
        EXPECT_LE(mx, at.x + button->w) << e.label;
        EXPECT_GE(my, at.y - 4) << e.label;
        EXPECT_LE(my, at.y + button->h + 4) << e.label;
        // A click on the label sends the button's command.
        ui.ClearObservers();
        ClickAt({mx, my});
        ASSERT_EQ(ui.commands.size(), 1u) << e.label;
        EXPECT_EQ(ui.commands[0].command, e.command) << e.label;
        GetOptionsDialogs().open = false;
        StorySequencer::Start(nullptr);
    }
}

TEST_P(ScreenSizes, ABriefingTheWorldViewAndAnOpenPanelMatchTheirGoldenFrames) {
    StartChapter(false);
    ExpectGolden("briefing");
    ClickWidget(GetUIStory()->continueButton);
    for (int i = 0; i < 120 && ui.hud->GetMenuPage() != MENU_NONE; ++i) ui.Frame();
    ASSERT_EQ(ui.hud->GetMenuPage(), MENU_NONE);
    ShowTheView();
    ASSERT_EQ(ui.game->viewMode, VIEW_WORLDMAP);
    ExpectGolden("world");

    Town* town = FoundCamp();
    ASSERT_NE(town, nullptr);
    ui.game->selectedCell = town->cell;
    ui.game->UpdateCurrentTown();
    ui.hud->ShowPanel(PANEL_TOWN_OVERVIEW);
    ui.Frame(3);
    ExpectGolden("panel");
    // The frame keeps off the text: every line lies between the bands of its sides.
    BigPanel* panel = ui.hud->infoPanel;
    const std::array<float, 4> text = TextBounds(panel);
    const FloatPair edges = PanelFrameInnerEdges(panel->AbsolutePosition().x, panel->w);
    EXPECT_GE(text[0], edges.x);
    EXPECT_LE(text[2], edges.y);
}

// The longest place name the name list gives stays whole inside the window at every size: at its
// tab stop where there is room, pulled left where the window is narrow.
TEST_P(ScreenSizes, TheTopBarKeepsALongPlaceNameInsideTheWindow) {
    StartChapter(true);
    Town* town = FoundCamp();
    ASSERT_NE(town, nullptr);
    ui.game->selectedCell = town->cell;
    ui.game->UpdateCurrentTown();
    ASSERT_EQ(ui.game->GetViewedTown(), town);
    TopBar* bar = ui.hud->topBar;
    ASSERT_NE(bar, nullptr);
    const float right = float(UIVirtualSize.x) - 16;
    for (const std::string name : {"Oasis", "Saint-Aur\u00e8le-du-D\u00e9sert"}) {
        town->Name = name;
        ASSERT_EQ(TopBarPlaceName(), name);
        float b[4] = {0, 0, 0, 0};
        Font::BoundsRect = b;
        bar->DrawStatusLine(bar->AbsolutePosition());
        Font::BoundsRect = nullptr;
        EXPECT_LE(UnitsToPixels({b[2], b[1]}).x, right) << name;
        const TopBarPlace place =
            FitTopBarPlace(name, Font::Measure(TopBarStatusText()), (right - 16) / kUiTextPixels,
                           [](std::string_view t) { return Font::Measure(t); });
        EXPECT_EQ(place.text, name);
    }
}

// Every screen a player meets, at every size: its frame is written beside the build
// (screens_<screen>_<size>.png) for looking at, and its widget tree is checked. A labelled control
// keeps its label's middle on itself and a click there finds the control (or a part of it); no
// label leaves the screen; an open information panel keeps its text between its frame's rails
// and inside its height.
class EveryScreen : public ScreenSizes {
protected:
    static bool Within(const UIRect* w, const UIRect* ancestor) {
        for (; w; w = w->Parent())
            if (w == ancestor) return true;
        return false;
    }
    void ExpectLabelsOnTheirControls(const std::string& screen, const UIRect* r) {
        if (!r || !r->visible) return;
        const std::string label = r->Label();
        auto* widget = const_cast<UIRect*>(r);
        if (!label.empty()) {
            const std::array<float, 4> t = TextBounds(widget);
            const FloatPair abs = r->AbsolutePosition();
            const std::string what = screen + ": \"" + label + "\" (" + r->ClassName() + " at " +
                                     std::to_string(int(abs.x)) + ", " +
                                     std::to_string(int(abs.y)) + ", " + std::to_string(int(r->w)) +
                                     " x " + std::to_string(int(r->h)) + ")";
            if (t[2] > t[0]) {
                EXPECT_GE(t[0], -1.0f) << what << " leaves the screen";
                EXPECT_GE(t[1], -1.0f) << what << " leaves the screen";
                EXPECT_LE(t[2], float(UIVirtualSize.x) + 1) << what << " leaves the screen";
                EXPECT_LE(t[3], float(UIVirtualSize.y) + 1) << what << " leaves the screen";
                if (r->Command() && !r->Command()->IsNone() && r->hitTestable) {
                    const FloatPair at = r->AbsolutePosition();
                    const float mx = (t[0] + t[2]) / 2, my = (t[1] + t[3]) / 2;
                    EXPECT_TRUE(mx >= at.x - 4 && mx <= at.x + r->w + 4 && my >= at.y - 4 &&
                                my <= at.y + r->h + 4)
                        << what << " lies off its control";
                    UIRect* hit = nullptr;
                    ui.Root()->HitTest({mx, my}, {0, 0}, hit);
                    EXPECT_TRUE(Within(hit, r))
                        << what << ": a click on the label finds "
                        << (hit ? hit->ClassName() + std::string(" \"") + hit->Label() + "\""
                                : std::string("nothing"));
                }
            }
        }
        for (const UIRect* child : r->Children()) ExpectLabelsOnTheirControls(screen, child);
    }
    void ExpectPanelTextInside(const std::string& screen) {
        BigPanel* panel = ui.hud->infoPanel;
        if (!panel || !panel->visible) return;
        const std::array<float, 4> text = TextBounds(panel);
        if (text[2] <= text[0]) return;
        const FloatPair at = panel->AbsolutePosition();
        const FloatPair edges = PanelFrameInnerEdges(at.x, panel->w);
        EXPECT_GE(text[0], edges.x) << screen << ": panel text under the left rail";
        EXPECT_LE(text[2], edges.y) << screen << ": panel text under the right rail";
        EXPECT_LE(text[3], at.y + panel->h) << screen << ": panel text under the bottom rail";
    }
    void Look(const std::string& screen) {
        CosmeticSrand(7);
        ui.Frame(2);
        UiHarness::SavePng(ui.Capture(), "screens_" + Name(screen));
        ExpectLabelsOnTheirControls(screen, ui.Root());
        ExpectPanelTextInside(screen);
    }
    void Menu(int page, const std::string& screen) {
        ui.hud->OpenMenu(page);
        Look(screen);
    }
};

TEST_P(EveryScreen, TheFrontEndMenus) {
    Menu(MENU_TITLE, "title");
    Menu(MENU_CHAPTERS, "chapters");
    Menu(MENU_LOAD, "load");
    Menu(MENU_HELP, "help");
    ui.hud->OpenMenu(MENU_TITLE);
    ToggleOptionsDialog();
    ui.Frame(2);
    UiHarness::SavePng(ui.Capture(), "screens_" + Name("options"));
    // The dialog is laid out for 640 x 480 back-buffer pixels, centred.
    const CDialog& d = GetOptionsDialogs().optionsDialog;
    EXPECT_GE(d.X(), 0.0f);
    EXPECT_GE(d.Y(), 0.0f);
    EXPECT_LE(d.X() + 640, float(FrameworkGetBackBufferWidth()));
    EXPECT_LE(d.Y() + 480, float(FrameworkGetBackBufferHeight()));
}

TEST_P(EveryScreen, TheTutorialsStart) {
    tables.emplace();
    ASSERT_TRUE(LoadGoods());
    ASSERT_TRUE(LoadBuildingTypes());
    BuildMissionTable();
    GetGame()->missionIndex = 0;
    ASSERT_TRUE(StartCurrentMission());
    ui.Frame(45);
    ASSERT_EQ(ui.hud->GetMenuPage(), MENU_STORY);
    Look("tutorial_briefing");
    StorySequencer::Start(nullptr);
    ui.hud->OpenMenu(MENU_NONE);
    ShowTheView();
    Look("tutorial_view");
}

TEST_P(EveryScreen, TheGameItsPanelsAndItsEnd) {
    StartChapter(true);
    for (GoodType& g : GoodTypes()) g.Availability = 3;
    Look("world");
    ClickWidget(Visible("Show Status"));
    Look("world_goods");
    ClickWidget(Visible("Caravans"));
    Look("world_caravans");

    Town* town = FoundCamp();
    ASSERT_NE(town, nullptr);
    ui.game->selectedCell = town->cell;
    ui.game->UpdateCurrentTown();
    ui.game->SetViewMode(VIEW_LOCATION, false);
    ShowTheView();
    Look("town");
    const struct {
        PanelPage page;
        const char* name;
    } pages[] = {
        {PANEL_TOWN_OVERVIEW, "panel_overview"},      {PANEL_BUILDING_INVENTORY, "panel_inventory"},
        {PANEL_YEAR_ACCOUNTS, "panel_accounts"},      {PANEL_CASH_FLOW, "panel_cash_flow"},
        {PANEL_EMPTY_TOWN, "panel_empty_town"},       {PANEL_VICTORY, "panel_victory"},
        {PANEL_BATTLE_REPORT, "panel_battle_report"}, {PANEL_GOALS, "panel_orders"}};
    for (const auto& p : pages) {
        ui.hud->ShowPanel(p.page);
        Look(p.name);
    }
    ui.hud->ShowPanel(PANEL_NONE);
    for (int f = 1; f < 7; ++f)
        if (GetPlayer(f) && GetPlayer(f)->nameIndex >= 0) {
            ui.game->diplomacy.ShowMessageDialog(f, "Greetings from the east.");
            Look("panel_diplomacy");
            break;
        }
    ui.hud->ShowPanel(PANEL_NONE);

    Menu(MENU_INMISSION, "mission_menu");
    Menu(MENU_SAVE, "save");
    ASSERT_NE(GetTechTree(), nullptr);
    GetTechTree()->Load(); // the game's tree was made before the tables were read
    ASSERT_GT(GetTechTree()->NodeCount(), 0);
    Menu(MENU_TECHTREE, "tech_tree");
    ui.hud->OpenMenu(MENU_NONE);

    WinMission("The route is yours: every town of the valley trades under your flag.");
    Look("won_orders");
    RunEndOfMissionSequence();
    ui.Frame(45);
    Look("won_report");
}

INSTANTIATE_TEST_SUITE_P(Windows, EveryScreen, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.name); });

// The controls that do not depend on the window's size, tried in one window.
class OneWindow : public ScreenSizes {};

TEST_P(OneWindow, ShowStatusAndProfitLossBringTheGoodsListAndTheirOverlay) {
    StartChapter(true);
    ASSERT_EQ(ui.game->viewMode, VIEW_WORLDMAP);
    // Every good on offer somewhere, so that the goods list has rows.
    for (GoodType& g : GoodTypes()) g.Availability = 3;
    ui.hud->Layout();
    ui.Frame();
    ASSERT_TRUE(ui.hud->worldBar->visible);
    ClickWidget(Visible("Caravans"));
    ASSERT_TRUE(ui.game->caravanListShown);
    EXPECT_FALSE(ui.hud->worldBar->goodsList->visible);

    ClickWidget(Visible("Show Status"));
    EXPECT_EQ(ui.game->tradeGood, -1);
    EXPECT_FALSE(ui.game->caravanListShown);
    ui.Frame();
    EXPECT_TRUE(ui.hud->worldBar->goodsList->visible);
    ASSERT_FALSE(ui.hud->worldBar->goodsList->Children().empty());
    const Image status = ui.Capture();

    ClickWidget(Visible("Profit/Loss"));
    EXPECT_EQ(ui.game->tradeGood, -2);
    ui.Frame();
    const Image profit = ui.Capture();
    // The overlay: the map's labels change over the towns, while the bar stays as it was.
    int changed = 0;
    for (int y = 0; y < profit.height; ++y)
        for (int x = profit.width / 5; x < profit.width; ++x)
            changed += status.Pixel(x, y) != profit.Pixel(x, y);
    EXPECT_GT(changed, 100) << "the profit and loss overlay drew nothing";
    UiHarness::SavePng(profit, "sizes_" + Name("profit"));

    // A good of the list shows its prices on the map and its price survey under the pointer.
    const UIRect* good = ui.hud->worldBar->goodsList->Children()[0];
    const auto* goodButton = static_cast<const UIButton*>(good);
    ClickWidget(good);
    EXPECT_EQ(ui.game->tradeGood, goodButton->command.value);
    ui.Frame(3);
    EXPECT_TRUE(ui.hud->tooltip.shown);
    EXPECT_EQ(ui.hud->tooltip.GetSubject(),
              (TooltipSubject{TOOLTIP_WORLD_BAR_GOOD, goodButton->command.value}));
    EXPECT_NE(ui.hud->tooltip.text.find("Price Survey"), std::string::npos) << ui.hud->tooltip.text;
}

TEST_P(OneWindow, ABuildButtonsTooltipNamesItsGuideTopicAndTheHelpKeyOpensIt) {
    StartChapter(true);
    Town* town = FoundCamp();
    ASSERT_NE(town, nullptr);
    ui.game->selectedCell = town->cell;
    ui.game->UpdateCurrentTown();
    ui.game->SetViewMode(VIEW_LOCATION, false);
    ui.Frame(3);
    ui.TapKey(SDL_SCANCODE_1); // the housing tab
    ui.Frame(2);
    const UIButton* item = FindBuildItem(ui.hud->sideBar);
    ASSERT_NE(item, nullptr) << "no build button in the housing list";
    const BuildingType* type = GetBuildingType(ItemRef(item->command.value).BuildingType());
    ASSERT_NE(type, nullptr);
    const HelpTopic* topic = GetHelpLibrary()->FindTopic(type->Name);
    ASSERT_NE(topic, nullptr) << type->Name << " has no guide topic";

    MoveTo(Centre(item));
    ui.Frame(4);
    ASSERT_TRUE(ui.hud->tooltip.shown);
    const std::string& text = ui.hud->tooltip.text;
    EXPECT_NE(text.find("(Press i for more Info)"), std::string::npos) << text;
    EXPECT_NE(text.find(topic->summary), std::string::npos) << text;
    UiHarness::SavePng(ui.Capture(), "sizes_" + Name("build_tooltip"));

    ui.TapKey(SDL_SCANCODE_I);
    ui.Frame();
    EXPECT_EQ(ui.hud->GetMenuPage(), MENU_HELP);
    EXPECT_EQ(GetHelpLibrary()->CurrentTopic(), topic->index);
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreenSizes, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Windows, OneWindow, ::testing::Values(kSizes[0]),
                         [](const auto& info) { return std::string(info.param.name); });

// The Options video page as a player meets it, in a window whose size is not the desktop's (the
// harness's desktop is 1024 x 768) and was set by the window system's resize event. The page shows
// the window's size; full screen, entered and left either by the page or by Alt+Enter, gives the
// window back that size, and the page offers it before the window is back.
struct FullScreenTrip {
    const char* name;
    int openW, openH;     // the window as opened
    int resizeW, resizeH; // then resized by the window system (0: not resized)
    bool enterByPage;     // full screen by the Options page (else Alt+Enter)
    bool leaveByPage;     // and back to a window by the Options page (else Alt+Enter)
};

class WindowOptions : public ::testing::TestWithParam<FullScreenTrip> {
protected:
    // The size a window shows on the video page: the resolution list's shown item.
    static std::string ShownResolution() {
        const DialogControl* list = GetOptionsDialogs().optionsDialog.Control(IDC_RESOLUTION);
        if (!list || list->selected < 0 || list->selected >= int(list->items.size())) return "";
        return list->items[size_t(list->selected)].text;
    }
    // A click on a control of the Options page, on its label (radio buttons) or its middle.
    void ClickControl(int id) {
        CDialog& d = GetOptionsDialogs().optionsDialog;
        const DialogControl* c = d.Control(id);
        ASSERT_NE(c, nullptr);
        const bool radio = c->type == ControlType::RadioButton;
        ui.Click(1, int(d.X() + c->x + (radio ? 30 : c->w / 2)), int(d.Y() + c->y + c->h / 2));
    }
    void OpenOptions() {
        ToggleOptionsDialog(); // the title menu's "Options"
        ui.Frame();
        ASSERT_TRUE(GetOptionsDialogs().open);
    }
    // Alt+Enter through the window system's event queue, as a player's key press arrives.
    void AltEnter() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_RETURN;
        e.key.keysym.scancode = SDL_SCANCODE_RETURN;
        e.key.keysym.mod = KMOD_LALT;
        SDL_PushEvent(&e);
        ui.Frame();
    }
    void ExpectWindow(int w, int h, const char* when) {
        EXPECT_TRUE(FrameworkIsWindowed()) << when;
        EXPECT_EQ(FrameworkGetBackBufferWidth(), w) << when;
        EXPECT_EQ(FrameworkGetBackBufferHeight(), h) << when;
        int sw = 0, sh = 0;
        SDL_GetWindowSize(FrameworkGetWindow(), &sw, &sh);
        EXPECT_EQ(sw, w) << when;
        EXPECT_EQ(sh, h) << when;
    }
    void TearDown() override { GetOptionsDialogs().open = false; }

    missiontest::TempHome home;
    UiHarness ui;
};

TEST_P(WindowOptions, TheVideoPageShowsTheWindowsSizeAndFullScreenGivesItBack) {
    const FullScreenTrip& t = GetParam();
    std::string why;
    ASSERT_TRUE(ui.Open(t.openW, t.openH, &why)) << why;
    InitOptionDialogs();
    ui.Frame();
    if (t.resizeW > 0) ui.Resize(t.resizeW, t.resizeH);
    const int w = t.resizeW > 0 ? t.resizeW : t.openW, h = t.resizeW > 0 ? t.resizeH : t.openH;
    ExpectWindow(w, h, "before full screen");
    const std::string windowSize = ResolutionText(w, h);

    OpenOptions();
    CDialog& d = GetOptionsDialogs().optionsDialog;
    EXPECT_TRUE(d.IsChecked(IDC_WINDOWED));
    EXPECT_EQ(ShownResolution(), windowSize);
    UiHarness::SavePng(ui.Capture(), std::string("sizes_options_") + t.name + ".png");
    if (t.enterByPage) {
        ClickControl(IDC_FULLSCREEN);
        EXPECT_TRUE(d.IsChecked(IDC_FULLSCREEN));
        ClickControl(IDC_OK);
    } else {
        ClickControl(IDC_CANCEL);
        AltEnter();
    }
    ASSERT_FALSE(GetOptionsDialogs().open);
    ASSERT_FALSE(FrameworkIsWindowed()) << "full screen was not entered";
    ASSERT_NE(std::make_pair(FrameworkGetBackBufferWidth(), FrameworkGetBackBufferHeight()),
              std::make_pair(w, h))
        << "full screen at the window's size shows nothing";

    if (t.leaveByPage) {
        OpenOptions();
        EXPECT_TRUE(d.IsChecked(IDC_FULLSCREEN));
        ClickControl(IDC_WINDOWED);
        EXPECT_TRUE(d.IsChecked(IDC_WINDOWED));
        EXPECT_EQ(ShownResolution(), windowSize) << "the page offers another size for the window";
        ClickControl(IDC_OK);
        ASSERT_FALSE(GetOptionsDialogs().open);
    } else {
        AltEnter();
    }
    ui.Frame();
    ExpectWindow(w, h, "after full screen");
    OpenOptions();
    EXPECT_EQ(ShownResolution(), windowSize) << "after full screen";
}

const FullScreenTrip kTrips[] = {
    {"ResizedPageThenAltEnter", 1024, 768, 900, 640, true, false},
    {"ResizedAltEnterThenPage", 1024, 768, 900, 640, false, true},
    {"ResizedPageBothWays", 1024, 768, 1280, 1024, true, true},
    {"LargeWindowAltEnterBothWays", 1280, 1024, 0, 0, false, false},
};
INSTANTIATE_TEST_SUITE_P(Windows, WindowOptions, ::testing::ValuesIn(kTrips),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The diplomacy page shows the emblem of the faction it speaks with above its text, where the
// dialog is otherwise a plain dark ground; every faction of the mission has one.
TEST(DiplomacyPage, ShowsTheFactionsEmblem) {
    missiontest::TempHome home;
    UiHarness ui;
    std::string why;
    ASSERT_TRUE(ui.Open(1024, 768, &why)) << why;
    CSLibrary tables;
    BuildMissionTable();
    GetGame()->missionIndex = 3;
    ASSERT_TRUE(StartCurrentMission());
    StorySequencer::Start(nullptr);
    ui.hud->OpenMenu(MENU_NONE);
    int shown = 0;
    for (int f = 1; f < 7; ++f) {
        if (!GetPlayer(f) || GetPlayer(f)->nameIndex < 0) continue; // no such faction here
        ++shown;
        ui.game->diplomacy.ShowMessageDialog(f, "Greetings from the east.");
        ui.Frame(2);
        ASSERT_EQ(ui.hud->panelPage, PANEL_DIPLOMACY);
        const Image frame = ui.Capture();
        if (f == 1) UiHarness::SavePng(frame, "sizes_diplomacy.png");
        // The dialog: x' = panel x + 150, width 500; the emblem centred 48 pixels below its top.
        const FloatPair p = ui.hud->infoPanel->AbsolutePosition();
        const int cx = int(p.x + 150 + 250), cy = int(p.y - 10 + 48);
        int lit = 0;
        for (int y = cy - 24; y < cy + 24; ++y)
            for (int x = cx - 24; x < cx + 24; ++x) {
                const uint32_t c = frame.Pixel(x, y);
                lit += int(c & 255) + int(c >> 8 & 255) + int(c >> 16 & 255) > 200;
            }
        EXPECT_GT(lit, 200) << "no emblem for faction " << f;
    }
    EXPECT_GT(shown, 0);
    GetGame()->missionIndex = 0;
}
