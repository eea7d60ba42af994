#include "ui/hud.h"

#include "economy/town.h"
#include "missions/scenario.h"
#include "sound/sound_type.h"
#include "ui/big_panel.h"
#include "ui/panel_type.h"
#include "ui/side_bar.h"
#include "ui/ui_root.h"
#include "ui/world_bar.h"
#include "world/game.h"

namespace {
HUD* g_hud = nullptr;
} // namespace

void TooltipTracker::SetSubject(int kind, int value) {
    subjectKind = kind;
    subjectValue = value;
}

// Tooltip drawing comes with the interface's own work.
void TooltipTracker::Draw() {}

HUD::HUD() {
    categoryTabs = new UIRect();
    for (int i = 0; i < 10; ++i) {
        UIRect* tab = new UIRect();
        tab->visible = false;
        categoryTabs->AddChild(tab);
    }
    AddChild(categoryTabs);
}

HUD::~HUD() {
    delete menu;
    if (g_hud == this) g_hud = nullptr;
}

void HUD::Layout() {
    delete sideBar;
    delete worldBar;
    delete infoPanel;
    constexpr float kLine = 22, kSideBarWidth = 190, kWorldBarWidth = 128;
    const float W = float(UIVirtualSize.x), H = float(UIVirtualSize.y);
    sideBar = new SideBar();
    sideBar->SetRect(0, kLine, kSideBarWidth, H - kLine);
    sideBar->hitTestable = true;
    AddChild(sideBar);
    sideBar->Build();
    worldBar = new WorldBar();
    worldBar->SetRect(0, kLine, kWorldBarWidth, H - kLine);
    worldBar->hitTestable = true;
    AddChild(worldBar);
    worldBar->Build();
    SetSideBarPage(sideBarPage);
    infoPanel = new BigPanel();
    infoPanel->SetRect(float(int(W) / 2 - 400), float(int(H) / 2 - 300), 800, 600);
    infoPanel->hitTestable = true;
    AddChild(infoPanel);
    ShowPanel(PanelPage);
}

void HUD::Update() {
    if (UIVirtualSize.x != m_seenSize.x || UIVirtualSize.y != m_seenSize.y) {
        m_seenSize = UIVirtualSize;
        Layout();
    }
    ShowPanel(PanelPage);
    const Game* game = GetGame();
    const Town* town = game ? game->GetViewedTown() : nullptr;
    const bool own = town && town->Owner == 0;
    if (town && !own) SetSideBarPage(-1);
    if (categoryTabs) categoryTabs->visible = own;
    if (hazardView) hazardView->visible = own;
    if (town) SetSideBarPage(sideBarPage);
    if (Scenario* s = GetCurrentScenario()) s->UpdateHudButtons();
}

int HUD::GetMenuPage() const { return menu ? menu->page : -1; }

void HUD::OpenMenu(int page) {
    if (menu && page != -1) backPage = menu->page;
    delete menu;
    menu = nullptr;
    if (page >= 0 && page <= 7) menu = NewMenu(page);
}

void HUD::OpenMenuReturnTo(int page, int returnTo) {
    delete menu;
    menu = nullptr;
    if (page >= 0 && page <= 7) menu = NewMenu(page);
    backPage = returnTo;
}

void HUD::ShowPanel(int page) {
    const bool wasOpen = IsPanelOpen();
    if (page == -1) {
        if (wasOpen) RequestUISound(SOUND_PAGE_B);
    } else {
        // The accounts page tells the mission once, when it opens (missions count the openings).
        const bool opening = !wasOpen || page != PanelPage;
        if (page != PanelPage) RequestUISound(SOUND_PAGE_A);
        HidePopupMenu();
        if (opening && page == PANEL_CASH_FLOW)
            if (Scenario* s = GetCurrentScenario()) s->OnEvent(EVENT_ACCOUNTS_OPENED, -1);
    }
    PanelPage = page;
    const Game* game = GetGame();
    const bool closed = page == -1;
    if (infoPanel) infoPanel->visible = !closed;
    if (sideBar) sideBar->visible = closed && game && game->viewMode == VIEW_LOCATION;
    if (worldBar) worldBar->visible = closed && game && game->viewMode == VIEW_WORLDMAP;
}

bool HUD::IsPanelOpen() const { return PanelPage != -1; }

bool HUD::ClosePanel() {
    const bool wasOpen = IsPanelOpen();
    ShowPanel(-1);
    return wasOpen;
}

void HUD::SetSideBarPage(int page) {
    sideBarPage = page;
    selectedCategoryTab = page;
    if (sideBar) sideBar->LayoutBuildList(page);
}

void HUD::ShowPopupMenu(const std::string& markup) {
    m_popupText = markup;
    m_popupOpen = true;
}

void HUD::HidePopupMenu() {
    m_popupOpen = false;
    m_popupText.clear();
}

bool HUD::IsPopupMenuOpen() const { return m_popupOpen; }

bool HUD::IsCategoryTabVisible(int page) const {
    if (!categoryTabs || page < 0 || page >= static_cast<int>(categoryTabs->Children().size()))
        return false;
    return categoryTabs->Children()[page]->visible;
}

HUD* GetHUD() { return g_hud; }

HUD* CreateGameAndHUD() {
    HUD* hud = new HUD();
    g_hud = hud;
    if (UIRoot* root = GetUIRoot(); root && root->Root()) root->Root()->AddChild(hud);
    return hud;
}

void ClearHUD() { g_hud = nullptr; }
