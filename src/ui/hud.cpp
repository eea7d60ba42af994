#include "ui/hud.h"

#include <memory>

#include "economy/town.h"
#include "missions/goal_list.h"
#include "missions/scenario.h"
#include "render/icon_atlas.h"
#include "render/icon_type.h"
#include "render/render_map.h"
#include "sound/sound_bank.h"
#include "ui/big_panel.h"
#include "ui/pointer_state.h"
#include "ui/popup_menu.h"
#include "ui/side_bar.h"
#include "ui/top_bar.h"
#include "ui/ui_button.h"
#include "ui/world_bar.h"
#include "ui/ui_root.h"
#include "world/game.h"
#include "world/game_type.h"
#include "world/player_commands.h"

namespace {
HUD* g_hud = nullptr;

constexpr int kLine = 22; // the top bar's height, one UI text line
constexpr int kTitleMusic = 10;
} // namespace

void AlertStack::Build() {
    auto* b = new UIButton("", CMD_GO_TO_BATTLE, 0);
    b->SetIcon(ICON_ALERT);
    button = AddChild(b);
}

void AlertStack::Draw(FloatPair) {
    // The area keeps left and middle clicks off the map; the button itself stays out of sight.
    if (button) button->visible = false;
}

HUD::HUD() {
    hitTestable = false;
    childrenHitTestable = true;
    g_hud = this;
    SetInformationPanel(this); // what the simulation sees of the panel
    SetGameHud(this);          // and of the rest of the HUD
    Layout();
}

HUD::~HUD() {
    if (g_hud == this) g_hud = nullptr;
    if (GetInformationPanel() == this) SetInformationPanel(nullptr);
    if (GetGameHud() == this) SetGameHud(nullptr);
}

void HUD::Layout() {
    const int page = GetMenuPage();
    openMenu = nullptr;
    // Closed, not deleted: a menu page may be laying out the HUD from its own button.
    DeleteChildren();

    const float W = float(UIVirtualSize.x), H = float(UIVirtualSize.y);
    ownRoot = AddChild(new UIRect());
    InitIconTable();

    for (int i = 0; i < kMenuPageCount; ++i) {
        menus[i] = AddChild(NewMenu(i));
        if (menus[i]) menus[i]->visible = false;
    }

    topBar = ownRoot->AddChild(new TopBar());
    topBar->SetRect(0, 0, W, kLine);
    topBar->hitTestable = true;

    // The side bar of a town: its build list, the category tabs and the hazard view.
    // The side bar registers its tab container and hazard view with the HUD as it builds them.
    sideBar = ownRoot->AddChild(new SideBar());
    sideBar->SetRect(0, kLine, kSideBarWidth, H - kLine);
    sideBar->hitTestable = true;
    sideBar->Build();

    // The world bar of the world map: goods and the caravans list.
    worldBar = ownRoot->AddChild(new WorldBar());
    worldBar->SetRect(0, kLine, kWorldBarWidth, H - kLine);
    worldBar->hitTestable = true;
    worldBar->Build();

    alertStack = ownRoot->AddChild(new AlertStack());
    alertStack->SetRect(W - kAlertSize, kLine, kAlertSize, kAlertSize);
    alertStack->hitTestable = true;
    alertStack->Build();

    SetSideBarPage(sideBarPage);

    // The information panel, centred.
    infoPanel = ownRoot->AddChild(new BigPanel());
    infoPanel->SetRect(float(int(W) / 2 - kPanelWidth / 2), float(int(H) / 2 - kPanelHeight / 2),
                       kPanelWidth, kPanelHeight);
    infoPanel->hitTestable = true;
    infoPanel->visible = panelPage != PANEL_NONE;

    popup = ownRoot->AddChild(new UIPopupMenu());
    popup->visible = false;

    OpenMenuReturnTo(page, backPage);
}

void HUD::Update() {
    if (UIVirtualSize.x != m_seenSize.x || UIVirtualSize.y != m_seenSize.y) {
        m_seenSize = UIVirtualSize;
        Layout();
    }
    ShowPanel(panelPage);
    tooltip.Update(float(MousePosition.x), float(MousePosition.y));

    const Game* game = GetGame();
    const Town* town = game ? game->GetViewedTown() : nullptr;
    const bool own = town && town->Owner == HUMAN_PLAYER;
    if (town && !own) SetSideBarPage(-1);
    if (categoryTabs) categoryTabs->visible = own;
    if (hazardView) hazardView->visible = own;
    if (town) SetSideBarPage(sideBarPage);

    // Last, so the mission's choices on the build buttons are what the frame draws.
    if (Scenario* s = GetCurrentScenario()) s->UpdateHudButtons();
}

void HUD::Draw(FloatPair) {
    Game* game = GetGame();
    questionMark = game && game->viewMode == VIEW_LOCATION;
    // A caravan row takes the focus again while it is hovered; the last one hovered lets it go.
    if (game) game->selectedCaravan = -1;
    if (openMenu) {
        DrawMenuBackdrop();
    } else if (game && game->viewMode == VIEW_WORLDMAP) {
        if (CRenderMap* map = GetRenderMap()) map->RenderOverlay();
    }
}

int HUD::GetMenuPage() const { return openMenu ? openMenu->page : -1; }

void HUD::OfferCommandToMenu(int command, int button) {
    if (openMenu) openMenu->OnCommand(command, button);
}

bool HUD::PointerOverWidget() const { return PointerOverUI; }

Menu* HUD::MenuAt(int page) const {
    return page >= 0 && page < kMenuPageCount ? menus[page] : nullptr;
}

void HUD::OpenMenu(int page) {
    backPage = GetMenuPage();
    openMenu = MenuAt(page);
    if (openMenu) openMenu->Rebuild();
    for (Menu* m : menus)
        if (m) m->visible = m == openMenu;
    if (ownRoot) ownRoot->visible = !openMenu;

    if (!openMenu)
        if (GoalList* goals = GetGoalList(); goals && goals->showOnMenuClose) {
            goals->showOnMenuClose = false;
            goals->OpenLastGroup();
        }
    if (page == MENU_TITLE)
        if (CSoundBank* bank = GetSoundBank()) bank->PlayMusic(kTitleMusic, false);
}

void HUD::OpenMenuReturnTo(int page, int returnTo) {
    OpenMenu(page);
    backPage = returnTo;
}

bool HUD::ShowPanel(PanelPage page) {
    const bool wasVisible = IsPanelOpen();
    if (page == PANEL_NONE) {
        if (wasVisible) RequestUISound(SOUND_PAGE_B);
        if (infoPanel) infoPanel->visible = false;
        // A finished battle's report goes once it has been read.
        if (panelPage == PANEL_BATTLE_REPORT)
            if (Game* game = GetGame()) {
                DismissBattleReportCommand dismiss;
                Run(*game, dismiss);
            }
    } else {
        // The accounts page tells the mission once, when it opens (missions count the openings).
        const bool opening = !wasVisible || page != panelPage;
        if (page != panelPage) RequestUISound(SOUND_PAGE_A);
        HidePopupMenu();
        if (infoPanel) infoPanel->visible = true;
        if (opening && page == PANEL_CASH_FLOW)
            if (Scenario* s = GetCurrentScenario()) s->OnEvent(EVENT_ACCOUNTS_OPENED, -1);
    }
    panelPage = page;

    const Game* game = GetGame();
    const bool panelHidden = page == PANEL_NONE;
    const int mode = game ? int(game->viewMode) : -1;
    if (sideBar) sideBar->visible = panelHidden && mode == VIEW_LOCATION;
    if (worldBar) worldBar->visible = panelHidden && mode == VIEW_WORLDMAP;
    return worldBar && worldBar->visible;
}

bool HUD::IsPanelOpen() const { return infoPanel && infoPanel->visible; }

bool HUD::ClosePanel() {
    const bool wasOpen = IsPanelOpen();
    const Game* game = GetGame();
    if (panelPage == PANEL_GOALS && game && game->missionState != MISSION_RUNNING) {
        // The orders of a finished mission lead on to its report; the panel stays under the menu.
        RunEndOfMissionSequence();
        backPage = MENU_TITLE;
        return wasOpen;
    }
    ShowPanel(PANEL_NONE);
    return wasOpen;
}

void HUD::ShowPopupMenu(const std::string& markup) {
    if (!popup) return;
    popup->visible = true;
    popup->x = float(MousePosition.x);
    popup->y = float(MousePosition.y);
    popup->text = markup;
    RequestUISound(SOUND_COMMAND);
}

UIPopupMenu* HUD::HidePopupMenu() {
    if (popup) popup->visible = false;
    return popup;
}

bool HUD::IsPopupMenuOpen() const { return popup && popup->visible; }

void HUD::SetSideBarPage(int page) {
    sideBarPage = page;
    selectedCategoryTab = page;
    if (sideBar) sideBar->LayoutBuildList(page);
}

bool HUD::IsCategoryTabVisible(int page) const {
    if (!categoryTabs || page < 0 || page >= int(categoryTabs->Children().size())) return false;
    return categoryTabs->Children()[page]->visible;
}

HUD* GetHUD() { return g_hud; }

HUD* CreateGameAndHUD() {
    HUD* hud = new HUD();
    if (UIRoot* root = GetUIRoot(); root && root->Root()) root->Root()->AddChild(hud);
    return hud;
}

void ClearHUD() {
    if (g_hud && GetInformationPanel() == g_hud) SetInformationPanel(nullptr);
    if (g_hud && GetGameHud() == g_hud) SetGameHud(nullptr);
    g_hud = nullptr;
}
