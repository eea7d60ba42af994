#pragma once
// The in-game interface root.
//
// The HUD is one widget under the UIRoot's root that owns every on-screen element of play except
// the 3D views. Its children are two layers:
//
//   own root        a plain widget holding the bars, the alert stack, the information panel and the
//                   popup: the top bar (W x 22 at the top), the side bar of a town (190 wide, left,
//                   below the top bar), the world bar of the world map (128 wide, in the same place),
//                   the alert stack (64 x 64, top right below the top bar), the information panel
//                   (800 x 600, centred) and the popup text box;
//   menu pages 0-7  the full-screen pages, over the own root.
//
// Every change of the UI virtual size lays the whole set out again (Layout): the children are
// closed and rebuilt for the new size, and an open menu page is reopened, rebuilt. The rest of the
// program never shows or hides these widgets itself; it opens pages through the HUD (OpenMenu,
// ShowPanel, ClosePanel, ShowPopupMenu), and the HUD works out each frame which bars are visible
// from the view mode, the open menu and the open panel.
//
// The pointer fields only refer to widgets the tree owns; Layout replaces them all.

#include <array>
#include <string>

#include "core/pair_types.h"
#include "ui/menu.h"
#include "ui/panel_type.h"
#include "ui/tooltip.h"
#include "ui/ui_rect.h"
#include "world/game_hud.h"
#include "world/information_panel.h"

class TopBar;
class UIPopupMenu;
class SideBar;
class WorldBar;
class BigPanel;

// The invisible 64 x 64 area at the top right that keeps clicks off the map. It holds one button
// (command 64, icon 0) that it hides every frame, so the button is never drawn nor clicked.
class AlertStack : public UIRect {
public:
    const char* ClassName() const override { return "AlertStack"; }
    void Build();
    void Draw(FloatPair p) override;
    UIRect* button = nullptr;
};

class HUD : public UIRect, public InformationPanel, public GameHud {
public:
    static constexpr int kMenuPageCount = 8;
    static constexpr int kSideBarWidth = 190;
    static constexpr int kWorldBarWidth = 128;
    static constexpr int kAlertSize = 64;
    static constexpr int kPanelWidth = 800;
    static constexpr int kPanelHeight = 600;

    // Registers itself as the global HUD and lays out its children.
    HUD();
    ~HUD() override;
    const char* ClassName() const override { return "HUD"; }

    // Rebuilds every child for the current UI virtual size, keeping the open menu page open.
    void Layout();
    // Once a frame before the widget tree's update: layout on a size change, panel state, tooltip,
    // the town's tabs, the mission's build-button rules.
    void Update();
    // Before the children: the frame's marks, and the menu backdrop or the world map's overlay.
    void Draw(FloatPair p) override;

    // The page kind of the open menu, -1 when none.
    int GetMenuPage() const override;
    Menu* OpenMenuPage() const { return openMenu; }
    void OfferCommandToMenu(int command, int button) override;
    // The menu page object of page 0-7, or null.
    Menu* MenuAt(int page) const;
    // Opens menu page 0-7 (rebuilt), or closes the menu with -1. Back returns to the page that was
    // open before.
    void OpenMenu(int page);
    // Opens page, then sets the page Back returns to.
    void OpenMenuReturnTo(int page, int returnTo);

    // Shows panel page (PANEL_NONE closes); returns whether the world bar is now visible.
    bool ShowPanel(PanelPage page) override;
    bool IsPanelOpen() const override;
    PanelPage CurrentPanelPage() const override { return panelPage; }
    // The action of the panel's close button and the right click: closes the panel (or, with the
    // orders page open after the mission ended, goes on to the story or the chapter list). Returns
    // whether the panel was visible.
    bool ClosePanel() override;

    // The popup text box at the pointer, with its markup (lines of text links).
    void ShowPopupMenu(const std::string& markup) override;
    // Hides the popup and returns it.
    UIPopupMenu* HidePopupMenu();
    void ClosePopupMenu() override { HidePopupMenu(); }
    bool IsPopupMenuOpen() const override;

    // Stores the side bar's selected building category (-1 none) and lays out its build list.
    void SetSideBarPage(int page) override;
    int SideBarPage() const override { return sideBarPage; }
    int SelectedCategoryTab() const override { return selectedCategoryTab; }
    // Whether the side-bar tab of category page (0, 2, 4, 6, 8) is offered.
    bool IsCategoryTabVisible(int page) const;

    // What the game asks of the pointer, the tooltip and the texts (world/game_hud.h).
    bool PointerOverWidget() const override;
    void SetTooltipSubject(TooltipKind kind, int value) override {
        tooltip.SetSubject(kind, value);
    }
    void RequestRefresh() override { refresh = 1; }

    // --- children (owned by the tree; Layout replaces them)
    TopBar* topBar = nullptr;
    SideBar* sideBar = nullptr;   // the side bar of a town
    WorldBar* worldBar = nullptr; // the world bar of the world map
    AlertStack* alertStack = nullptr;
    UIRect* categoryTabs = nullptr; // inside the side bar: the ten category tab buttons
    UIRect* hazardView = nullptr;   // inside the side bar: the hazard backdrop and lights
    UIPopupMenu* popup = nullptr;
    TooltipTracker tooltip;
    int sideBarPage = -1; // selected building category 0-11, -1 none
    std::array<Menu*, kMenuPageCount> menus{};
    int backPage = -1; // the MenuPage Back returns to, -1 closes the menu
    PanelPage panelPage = PANEL_NONE;
    BigPanel* infoPanel = nullptr; // the information panel
    Menu* openMenu = nullptr;      // the page on screen, or null
    UIRect* ownRoot = nullptr;     // holds the bars, the panel and the popup

    int selectedCategoryTab = -1;
    unsigned char refresh = 0; // set to 1 by the game on every tick and daily pass
    // Set once a frame while the location view shows; the next button that would append " ? " to
    // its drawn label clears it instead.
    bool questionMark = false;

private:
    IntPair m_seenSize{-1, -1};
};

// The HUD, or null before it exists.
HUD* GetHUD();
// Creates the HUD and adds it to the root widget.
HUD* CreateGameAndHUD();
// Forgets the HUD (the root widget owns and deletes it).
void ClearHUD();
