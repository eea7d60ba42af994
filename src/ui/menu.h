#pragma once
// The full-screen menu pages: title, in-mission, load, save, play guide, chapter select, story and
// tech tree. The HUD holds one object per page as its child and shows at most one at a time; while
// a page is open the game step is skipped. A page builds its fixed content once when created
// (Build) and its lists each time it is opened (Rebuild). Every command that reaches the game is
// first offered to the open page (OnCommand), which acts on the page commands: back, next topic,
// the tech tree's buy and refund, the web site and the story pages.
//
// Buttons are 200 x 48 rows at the screen's middle; a page stacks its rows with one of three
// layouts. The title and in-mission pages draw drifting smoke behind their portraits.

#include <string>

#include "ui/menu_type.h"
#include "ui/save_pages.h"
#include "ui/ui_rect.h"

class UIButton;
class UILevelButton;
struct HelpTopic;

// Our web site, opened by the title page's address button (command 39).
inline constexpr const char* kGameWebAddress = "https://www.tollbeck.example/kelvarine";
// The version line under the title and in-mission pages.
inline constexpr const char* kGameVersionText = "Kelvarine  1.0";

// A full-screen menu page: a widget the HUD holds as its child, shown while it is the open page.
class Menu : public UIRect {
public:
    explicit Menu(int page);
    const char* ClassName() const override { return "Menu"; }

    // Fixed content, once when the page is made.
    virtual void Build() {}
    // List content, every time the page opens.
    virtual void Rebuild() {}
    // Commands 35-39, 77 and 78 act on the open page. The page may close (and be deleted) here:
    // nothing may touch it after a back.
    virtual void OnCommand(int command, int button);

    // A 200 x 48 button at the middle of the screen, large centred text, appended to the page.
    UIButton* AddButton(const std::string& label, GameCommand command, int value);
    // The same geometry as a list entry with left-aligned large text.
    UILevelButton* AddLevelButton(const std::string& label, GameCommand command, int value);
    // An empty row 24 pixels high.
    UIRect* AddSpacer();

    // Vertical positions of the children (x and sizes untouched):
    // centred: y(i) = (i - n/2) x 48 + H/2 for n children;
    void LayoutCentred();
    // from a third: y(i) = (i - k/3) x 48 + H/2;
    void LayoutFromThird(int k);
    // stacked: from H/2 - 311 down, each child below the one before by its own height.
    void LayoutStacked();

    int page;
};

// Creates the page object of page 0-7 and builds its fixed content; null for other numbers.
Menu* NewMenu(int page);

// The menu commands the dispatcher hands over after the open page had its turn: start game (29),
// open a page (30), mission status (31), options (32), play-guide topic (33), save and load a slot
// (43, 44), start a chapter (45), act and difficulty (46, 47) and quit (76). False for any other.
bool HandleMenuCommand(int command, int value, int button);

// Draws the menu pages' background: the woven backdrop, dimmed, over the whole screen.
void DrawMenuBackdrop();

// The drifting smoke of the title and in-mission pages, one step of frameSeconds.
void DrawMenuSmoke(float frameSeconds);
// The smoke starts afresh the next time it is drawn, as in a new session.
void ForgetMenuSmoke();
