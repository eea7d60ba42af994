#pragma once
// The information panel: the large framed report window over the game.
//
// One panel page (ui/panel_type.h, chosen through HUD::ShowPanel) decides what it shows: the town
// pages with their tab line (overview, building inventory, year accounts with the cash-flow chart,
// the cash-flow report in a scrolling box, an empty town page), the victory sheet, the selected
// building with its demolish link, the battle report, the orders (goal groups and objectives) and
// the diplomacy dialog. The orders and the diplomacy dialog use a narrower, taller form.
//
// The panel keeps no text between frames: every frame it builds the page's four texts afresh from
// the game (BuildPanelTexts) and draws them, so a page always shows the current state. The only
// copy kept is the cash-flow report inside the scrolling box, so that its scroll position survives
// while the report stays the same. Clicks reach the game through the text links inside the texts
// (tabs, goal groups, diplomacy options, the demolish link) and the close button.

#include <array>
#include <string>
#include <vector>

#include "ui/ui_rect.h"

class InterfaceScrollingText;
class InterfaceScrollBar;
class UICloseButton;
struct PlayerStats;

// The four texts of a panel page, built anew for every frame.
struct BigPanelTexts {
    std::string title;
    std::string body;
    std::string side; // the side text; the detailed report of the cash-flow page
    std::string list; // the orders page's list of goal groups
};

// One tab of the town pages' tab line: a link to target, in gold when it is the current page.
std::string PanelTabLink(int current, int target, const std::string& label);
// Fills texts for panel page `page`.
void BuildPanelTexts(BigPanelTexts& texts, int page);
// The same for the HUD's current panel page.
void BuildPanelTexts(BigPanelTexts& texts);

// The four line graphs of the cash-flow chart (population, income, wealth, popularity) through
// the records of a yearly history, in screen pixels within the rectangle; empty below two
// records. topScale, when given, is the scale of income and wealth a mission sets.
using CashFlowLines = std::array<std::vector<FloatPair>, 4>;
CashFlowLines CashFlowChartLines(const std::vector<PlayerStats>& history, FloatPair pos,
                                 FloatPair size, const float* topScale = nullptr);
// The colours of the four lines (ARGB), as the year summary colours its figures.
extern const std::array<uint32_t, 4> kCashFlowColours;
// The chart of the human player's history over a shaded area, with the first and current years.
void DrawCashFlowChart(FloatPair pos, FloatPair size);

class BigPanel : public UIRect {
public:
    BigPanel();
    void Draw(FloatPair p) override;
    const char* ClassName() const override { return "BigPanel"; }

    InterfaceScrollingText* scrollingText = nullptr; // the cash-flow page's report
    InterfaceScrollBar* scrollBar = nullptr;
    UICloseButton* closeButton = nullptr;

private:
    void DrawDialogForm(FloatPair p, int page, const BigPanelTexts& texts);
    void DrawPageForm(FloatPair p, int page, const BigPanelTexts& texts);
};
