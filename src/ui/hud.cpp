#include "ui/hud.h"

#include "ui/menu.h"
#include "ui/ui_root.h"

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

void HUD::Update() {}

int HUD::GetMenuPage() const { return menu ? menu->page : -1; }

void HUD::OpenMenu(int page) {
    backPage = menu ? menu->page : -1;
    delete menu;
    menu = nullptr;
    if (page >= 0 && page <= 7) menu = NewMenu(page);
    if (menu) {
        AddChild(menu);
        menu->Rebuild();
    }
}

void HUD::OpenMenuReturnTo(int page, int returnTo) {
    OpenMenu(page);
    backPage = returnTo;
}

void HUD::Draw(FloatPair) {
    if (menu) DrawMenuBackdrop();
}

void HUD::ShowPanel(int page) { PanelPage = page; }

bool HUD::IsPanelOpen() const { return PanelPage != -1; }

bool HUD::ClosePanel() {
    const bool wasOpen = IsPanelOpen();
    PanelPage = -1;
    return wasOpen;
}

void HUD::SetSideBarPage(int page) {
    sideBarPage = page;
    selectedCategoryTab = page;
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
