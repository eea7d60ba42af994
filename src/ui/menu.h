#pragma once
// The full-screen menu pages (title, in-mission, load, save, play guide, chapters, story, tech
// tree), the quick save and autosave behind them, and the tiled backdrop they draw on.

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

// A full-screen menu page object.
class Menu {
public:
    explicit Menu(int page) : page(page) {}
    virtual ~Menu() = default;
    // Commands 35-39, 77 and 78 act on the open page.
    virtual void OnCommand(int command, int button);
    int page;
};

// Slot-0 quick save and load, and the autosave timer.
void QuickSave();
void QuickLoad();
void AutosaveTick(float frameSeconds);

// Draws the menu pages' background.
void DrawMenuBackdrop();
