#pragma once
// The full-screen menu pages (ui/menu.h) by number; the HUD shows at most one at a time.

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
