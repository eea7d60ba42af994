/*
 * Fills each menu page with its buttons and widgets. MakeMenuPage picks the class for a page
 * number; pages with fixed content add it in Build, while the slot and chapter pages make theirs
 * in Rebuild, so that it matches the state at each opening. Buttons hold a command and a value
 * instead of a callback, and the work is done by Menu::OnCommand or HandleMenuCommand. In the
 * pages with portraits the order is rows, layout, decoration, because the decoration is measured
 * from the first row and must not be stacked as rows itself.
 */
#include "ui/menu_pages.h"

#include <algorithm>

#include "core/ui_screen.h"
#include "missions/scenario.h"
#include "ui/gui_draw.h"
#include "ui/help_library.h"
#include "ui/menu_help.h"
#include "ui/story.h"
#include "ui/tech_screen.h"
#include "ui/ui_button.h"
#include "ui/ui_kit.h"
#include "world/command_type.h"
#include "world/game.h"
#include "world/game_clock.h"

namespace {

float ScreenW() { return float(UIVirtualSize.x); }
float ScreenH() { return float(UIVirtualSize.y); }

constexpr int kSandboxMission = 20; // listed in Act III whether or not it is unlocked

// A button of a chapter-page row, placed relative to the row's centre.
UIButton* RowButton(UIRect& row, const std::string& label, GameCommand command, int value, float x,
                    bool panel) {
    auto* b = new UIButton(label, command, value);
    b->SetRect(x, 0, 120, 48);
    b->largeText = true;
    b->centred = true;
    b->panel = panel;
    row.AddChild(b);
    return b;
}

UIRect* ChoiceRow(Menu& page) {
    // The row's x is the screen's middle, so a button at -410 lies left of it: at W = 1000 it
    // starts at x = 90. The y comes from LayoutStacked.
    auto* row = new UIRect(ScreenW() / 2, 0, 360, 48);
    page.AddChild(row);
    return row;
}

} // namespace

std::string ChoiceLabel(const std::string& name, bool chosen) {
    return chosen ? name : "<#567>" + name + "<#>";
}

// Numbers count from 1, so mission 0 reads "1)". A locked chapter shows its number but not its
// name, and a mission without a scenario shows the number alone.
std::string ChapterLabel(int mission, bool playable) {
    const std::string number = "    " + std::to_string(mission + 1) + ") ";
    if (!playable) return number + "<#888>--- ??? ---<#>";
    const Scenario* scenario = GetMission(mission);
    return number + (scenario ? scenario->Name() : std::string());
}

// Missions 0 to 6 are the first act, 7 to 13 the second and the rest the third, which is where
// kSandboxMission, 20, falls.
int ChapterAct(int mission) { return mission < 7 ? 0 : mission < 14 ? 1 : 2; }

// The smoke moves on by the frame's time, so its speed does not depend on the frame rate.
void FrontMenu::Draw(FloatPair) { DrawMenuSmoke(GetFrameSeconds()); }

void FrontMenu::AddDecoration() {
    const float W = ScreenW(), H = ScreenH();
    const float y0 = Children().empty() ? H / 2 : Children().front()->y;
    // The title image is twice as wide as high and centred in the space above the first row. With
    // y0 = 204 and W = 800 it is 612 wide and 306 high, centred on y = 102; a narrow screen limits
    // it to W.
    const float e = std::min(3 * y0, W);
    auto* title = new UIImage("GUI/titleimage3.png");
    title->SetRect(W / 2 - e / 2, y0 / 2 - e / 4, e, e / 2);
    AddChild(title);
    // The same 0.8 H that DrawMenuSmoke uses for its bands, so the wisps rise around the
    // portraits.
    const float s = 0.8f * H;
    auto* trader = new UIImage("Heads/Trader.BMP");
    trader->SetRect(0.15f * W - s / 2, H - s + 0.15f * s, s, s);
    AddChild(trader);
    auto* soldier = new UIImage("Heads/Soldier.BMP");
    // The negative width makes the rectangle run leftwards from its right edge at 0.85 W + s / 2,
    // which flips the image.
    soldier->SetRect(0.85f * W + s / 2, H - s, -s, s); // mirrored: it faces the trader
    AddChild(soldier);
    // Grey at half opacity.
    auto* version =
        new InterfaceCentreAlignedText(std::string("<#8888>") + kGameVersionText + "<#>");
    version->SetRect(W / 2, H - 18, 400, 24);
    AddChild(version);
}

void TitleMenu::Build() {
    AddButton("Start Game", CMD_START_GAME, -1);
    AddButton("Load Game", CMD_OPEN_MENU, MENU_LOAD);
    AddButton("Options", CMD_OPTIONS, -1);
    AddButton("Help", CMD_OPEN_MENU, MENU_HELP);
    if (const HelpLibrary* help = GetHelpLibrary())
        if (const HelpTopic* credits = help->FindTopic(kCreditsTopicTitle))
            AddButton("Credits", CMD_HELP_TOPIC, credits->index);
    AddButton("Quit", CMD_QUIT, -1);
    // The 6 is fixed although the "Credits" row may be absent: without it "Quit" moves up one row
    // and those above stay put.
    LayoutFromThird(6);
    AddDecoration();
    const float W = ScreenW(), H = ScreenH();
    std::string address = kGameWebAddress;
    // Only the label loses the scheme; CMD_WEB_SITE opens the full address.
    if (const size_t scheme = address.find("://"); scheme != std::string::npos)
        address.erase(0, scheme + 3);
    // Added after LayoutFromThird, so it is not stacked with the rows and keeps the place near the
    // bottom set here.
    UIButton* site = AddButton(address, CMD_WEB_SITE, -1);
    site->panel = false;
    site->SetRect(W / 2 - 200, H - 82, 400, 48);
}

void InMissionMenu::Build() {
    AddButton("Continue", CMD_OPEN_MENU, MENU_NONE);
    AddButton("Mission Status", CMD_MISSION_STATUS, -1);
    AddButton("Load Game", CMD_OPEN_MENU, MENU_LOAD);
    AddButton("Save Game", CMD_OPEN_MENU, MENU_SAVE);
    AddButton("Options", CMD_OPTIONS, -1);
    AddButton("Help", CMD_OPEN_MENU, MENU_HELP);
    AddButton("Exit Mission", CMD_OPEN_MENU, MENU_TITLE);
    LayoutFromThird(6);
    AddDecoration();
}

void SlotMenu::Rebuild() {
    // One class serves both slot pages, and the page number given at creation tells them apart.
    if (page == MENU_LOAD)
        BuildLoadPage(*this);
    else
        BuildSavePage(*this);
}

void HelpMenu::Build() {
    InterfaceHelp* viewer = NewInterfaceHelp();
    viewer->SetRect(0, 0, ScreenW(), ScreenH());
    AddChild(viewer);
}

void ChapterMenu::Rebuild() {
    // Rebuild runs at every opening, so without this the rows would pile up. Pointers to the old
    // rows are invalid from here on.
    DeleteChildren();
    const Game* game = GetGame();
    const int act = game ? game->chapterAct : 0;

    UIRect* difficulty = ChoiceRow(*this);
    // A button with CMD_INERT and no panel serves as a caption, keeping the size and text style of
    // the choices beside it.
    RowButton(*difficulty, "Difficulty:", CMD_INERT, -1, -410, false);
    RowButton(*difficulty, ChoiceLabel("Normal", CurrentDifficulty() == 0), CMD_CHOOSE_DIFFICULTY,
              0, -235, true);
    RowButton(*difficulty, ChoiceLabel("Hard", CurrentDifficulty() == 1), CMD_CHOOSE_DIFFICULTY, 1,
              -60, true);
    AddSpacer();
    UIRect* acts = ChoiceRow(*this);
    RowButton(*acts, "Act:", CMD_INERT, -1, -410, false);
    static const char* const kActs[3] = {"Act I", "Act II", "Act III"};
    // The offsets come to -235, -60 and 115, so the first two acts line up with "Normal" and
    // "Hard" above.
    for (int a = 0; a < 3; ++a)
        RowButton(*acts, ChoiceLabel(kActs[a], a == act), CMD_CHOOSE_ACT, a, -235 + 175 * a, true);

    AddSpacer();
    AddButton("Choose a Chapter", CMD_INERT, -1)->panel = false;
    AddSpacer();
    for (int k = 0; k < MissionCount(); ++k) {
        if (ChapterAct(k) != act) continue;
        // The same flag picks label, command and value, so a chapter shown as locked also carries
        // CMD_INERT and -1 and cannot be started by a click.
        const bool playable = IsMissionUnlocked(k) || k == kSandboxMission;
        UILevelButton* b = AddLevelButton(
            ChapterLabel(k, playable), playable ? CMD_START_CHAPTER : CMD_INERT, playable ? k : -1);
        // Widens the entry to 600 pixels around the middle. The height must be kept, as
        // LayoutStacked advances by it.
        b->SetRect(ScreenW() / 2 - 300, b->y, 600, b->h);
    }
    AddSpacer();
    AddButton("Back", CMD_OPEN_MENU, MENU_TITLE);
    // Comes last, because it places only the children already added.
    LayoutStacked();
}

void StoryMenu::Build() { AddChild(NewUIStory()); }

void TechTreeMenu::Build() { AddChild(NewUITechTree()); }

Menu* MakeMenuPage(int page) {
    switch (page) {
        case MENU_TITLE: return new TitleMenu();
        case MENU_INMISSION: return new InMissionMenu();
        case MENU_LOAD:
        case MENU_SAVE: return new SlotMenu(page);
        case MENU_HELP: return new HelpMenu();
        case MENU_CHAPTERS: return new ChapterMenu();
        case MENU_STORY: return new StoryMenu();
        case MENU_TECHTREE: return new TechTreeMenu();
        // An unknown number gives null, which NewMenu passes on without calling Build.
        default: return nullptr;
    }
}
