#pragma once
// The eight menu pages as classes: the factory NewMenu (ui/menu.h) makes them.

#include "ui/menu.h"

// The title and in-mission pages: a column of buttons under the title picture, the two portraits
// with smoke drifting behind them, and the version line.
class FrontMenu : public Menu {
public:
    using Menu::Menu;
    void Draw(FloatPair p) override;

protected:
    // The picture, the portraits and the version line, placed from the first button's y.
    void AddDecoration();
};

class TitleMenu : public FrontMenu {
public:
    TitleMenu() : FrontMenu(MENU_TITLE) {}
    void Build() override;
};

class InMissionMenu : public FrontMenu {
public:
    InMissionMenu() : FrontMenu(MENU_INMISSION) {}
    void Build() override;
};

// The load and save pages: the slot lists, made afresh on every open.
class SlotMenu : public Menu {
public:
    using Menu::Menu;
    void Rebuild() override;
};

class HelpMenu : public Menu {
public:
    HelpMenu() : Menu(MENU_HELP) {}
    void Build() override;
};

class ChapterMenu : public Menu {
public:
    ChapterMenu() : Menu(MENU_CHAPTERS) {}
    void Rebuild() override;
};

// The story page holds the story pages (ui/story.h), the tech-tree page the upgrade screen
// (ui/tech_screen.h).
class StoryMenu : public Menu {
public:
    StoryMenu() : Menu(MENU_STORY) {}
    void Build() override;
};

class TechTreeMenu : public Menu {
public:
    TechTreeMenu() : Menu(MENU_TECHTREE) {}
    void Build() override;
};

// The page object of page 0-7 before its Build; null for other numbers.
Menu* MakeMenuPage(int page);

// The label of a chapter-page choice: the name as it stands when chosen, dimmed otherwise.
std::string ChoiceLabel(const std::string& name, bool chosen);
// The chapter-page row of mission k: its number and name, or "--- ??? ---" while it is locked.
std::string ChapterLabel(int mission, bool playable);
// The act a mission belongs to: 0 for 0-6, 1 for 7-13, 2 from 14 on.
int ChapterAct(int mission);
