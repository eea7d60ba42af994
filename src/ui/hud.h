#pragma once
// The in-game interface root: menu pages, the information panel, the side bar,
// the popup menu and the tooltip tracker.

#include <string>

#include "core/pair_types.h"
#include "ui/menu.h"
#include "ui/ui_rect.h"

class SideBar;
class WorldBar;
class BigPanel;

class TooltipTracker {
public:
    // kind 5 map cell, 0 building, 3 town hazard, 4 hover area of a town text.
    void SetSubject(int kind, int value);
    void Draw();

    int subjectKind = -1;
    int subjectValue = -1;
    bool shown = false;               // a tooltip is on screen
    const HelpTopic* topic = nullptr; // play-guide topic of the shown tooltip
};

class HUD : public UIRect {
public:
    HUD();
    ~HUD() override;

    // The side bar, the world bar and the information panel for the current UI size.
    void Layout();
    void Update();

    // The page of the open menu, -1 when none.
    int GetMenuPage() const;
    // Opens menu page 0-7; -1 closes.
    void OpenMenu(int page);
    // Opens page and remembers where Back returns; (-1, -1) closes.
    void OpenMenuReturnTo(int page, int returnTo);

    // Information panel: -1 hides.
    void ShowPanel(int page);
    bool IsPanelOpen() const;
    // True when the panel was visible; closes it.
    bool ClosePanel();

    void SetSideBarPage(int page);
    void ShowPopupMenu(const std::string& markup);
    void HidePopupMenu();
    bool IsPopupMenuOpen() const;

    // Whether the side-bar tab of category page (0, 2, 4, 6, 8) is offered.
    bool IsCategoryTabVisible(int page) const;

    Menu* menu = nullptr;           // the open menu, null when none
    int backPage = -1;              // the page Back returns to
    int PanelPage = -1;             // the information panel's page, -1 none
    UIRect* categoryTabs = nullptr; // children 0, 2, 4, 6, 8: tabs of those category pages
    int selectedCategoryTab = -1;
    int sideBarPage = -1;
    unsigned char refresh = 0; // set to 1 by the game on every tick and daily pass
    // Set once a frame while the location view shows; the next button that would append " ? " to
    // its drawn label clears it instead.
    bool questionMark = false;
    TooltipTracker tooltip;
    SideBar* sideBar = nullptr;    // the town's side bar
    WorldBar* worldBar = nullptr;  // the world map's bar
    UIRect* hazardView = nullptr;  // inside the side bar
    BigPanel* infoPanel = nullptr; // the information panel

private:
    IntPair m_seenSize{-1, -1};
    bool m_popupOpen = false;
    std::string m_popupText;
};

// The HUD, or null before it exists.
HUD* GetHUD();
// Creates the HUD and adds it to the root widget.
HUD* CreateGameAndHUD();
// Forgets the HUD (the root widget owns and deletes it).
void ClearHUD();
