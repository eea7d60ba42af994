#pragma once
// The full-screen menu pages (title, in-mission, load, save, play guide, chapters, story, tech
// tree), the quick save and autosave behind them, and the tiled backdrop they draw on.

#include "ui/ui_rect.h"

// Full-screen menu pages.
enum MenuPage {
    MENU_NONE = -1,
    MENU_TITLE = 0,
    MENU_INMISSION = 1,
    MENU_LOAD = 2,
    MENU_SAVE = 3,
    MENU_HELP = 4,
    MENU_CHAPTERS = 5,
    MENU_STORY = 6,
    MENU_TECHTREE = 7,
};

// A play-guide topic as the tooltips link to it.
struct HelpTopic {
    int index = -1;
};

// A full-screen menu page: a widget the HUD holds as its child, shown while it is the open page.
class Menu : public UIRect {
public:
    explicit Menu(int page) : page(page) {}
    const char* ClassName() const override { return "Menu"; }
    // Builds the page's widgets afresh for the current state (slots, topics, chapters).
    virtual void Rebuild() {}
    // Commands 35-39, 77 and 78 act on the open page.
    virtual void OnCommand(int command, int button);
    int page;
};

// Creates the menu page object of page 0-7.
Menu* NewMenu(int page);

// Slot-0 quick save and load, and the autosave timer.
void QuickSave();
void QuickLoad();
void AutosaveTick(float frameSeconds);

// Draws the menu pages' background.
void DrawMenuBackdrop();
