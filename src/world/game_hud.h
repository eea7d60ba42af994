#pragma once
// The HUD as the simulation sees it, beside the information panel (world/information_panel.h):
// the side bar's building category, the popup menu a map click opens, the menu pages, the
// tooltip's subject under the pointer and the refresh the passes ask for. The simulation knows
// nothing of the widgets: the HUD registers itself here while it exists, so without an interface
// (tools, most tests) no menu, popup or category is open, the pointer is over no widget, and the
// requests change nothing.

#include <string>

#include "ui/tooltip_type.h"

class GameHud {
public:
    // The side bar's selected building category, -1 none; setting it lays out the build list.
    virtual int SideBarPage() const = 0;
    virtual void SetSideBarPage(int page) = 0;
    // The category of the side-bar tab under the pointer, -1 none.
    virtual int SelectedCategoryTab() const = 0;

    // The popup text box at the pointer, with its markup (lines of text links).
    virtual bool IsPopupMenuOpen() const = 0;
    virtual void ShowPopupMenu(const std::string& markup) = 0;
    virtual void ClosePopupMenu() = 0;

    // The open full-screen menu page (a MenuPage), -1 when none.
    virtual int GetMenuPage() const = 0;
    // Offers a command to the open menu page, which acts on its own commands (it may close).
    virtual void OfferCommandToMenu(int command, int button) = 0;

    // Whether the pointer is over a hit-testable widget this frame.
    virtual bool PointerOverWidget() const = 0;
    // What the tooltip explains while nothing of the interface is under the pointer.
    virtual void SetTooltipSubject(TooltipKind kind, int value) = 0;
    // The game changed this tick: the HUD rebuilds its texts.
    virtual void RequestRefresh() = 0;

protected:
    virtual ~GameHud() = default;
};

// The registered HUD, or null; SetGameHud(nullptr) forgets it.
void SetGameHud(GameHud* hud);
GameHud* GetGameHud();

// Whether the pointer is over a widget of the registered HUD (false without one).
bool IsPointerOverWidget();
