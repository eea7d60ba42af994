/*
 * Gathers the current page's texts from the game and draws them in one of two framed forms, the
 * dialog for orders and diplomacy and the page form for the rest. Text is measured before it is
 * drawn, so that the line step can shrink until the body fits its frame. Font::LineSpacing and
 * Font::BoundsRect are globals shared by these steps: both forms leave the spacing at
 * kLineSpacing, and the bounds pointer returns to null after each measurement. The year accounts
 * page also turns the human player's history into four polylines.
 */
#include "ui/big_panel.h"

#include <algorithm>

#include "core/text_format.h"
#include "economy/building.h"
#include "economy/markup.h"
#include "economy/town.h"
#include "economy/town_texts.h"
#include "missions/goal_list.h"
#include "missions/scenario.h"
#include "render/font.h"
#include "render/immediate_draw.h"
#include "render/screen_text.h"
#include "ui/gui_draw.h"
#include "ui/hud.h"
#include "ui/panel_type.h"
#include "ui/ui_button.h"
#include "ui/ui_kit.h"
#include "ui/ui_root.h"
#include "world/battle.h"
#include "world/command_type.h"
#include "world/game.h"
#include "world/game_stats.h"
#include "world/player.h"

// Indexed like the lines of CashFlowChartLines: population blue, income orange, wealth yellow,
// popularity green. Reordering one without the other would swap colours between lines.
const std::array<uint32_t, 4> kCashFlowColours = {0xFF0088FFu, 0xFFFF8800u, 0xFFFFFF00u,
                                                  0xFF00FF00u};

namespace {

constexpr float kText = 22.0f;  // the interface's text size
constexpr float kTitle = 44.0f; // the town pages' title
constexpr float kLineSpacing = 0.75f;
constexpr float kDialogLineSpacing = 0.875f;
// A dialog text too long for its frame closes its lines up, down to this step.
constexpr float kTightestLineSpacing = 0.6f;
// Symbols of the orders page: the group pointer, and the open, done and failed goal marks.
constexpr int kSymbolGroup = 20, kSymbolOpen = 25, kSymbolDone = 26, kSymbolFailed = 27;
// The chart's starting scales: population and popularity never scale below 200.
constexpr float kPopulationScaleFloor = 200.0f, kPopularityScaleFloor = 200.0f;

// The line step at which a text drawn from top within width ends above bottom: the step asked for
// where it fits, else the widest step that does (the tightest where none does).
float FittingLineSpacing(float spacing, const std::string& text, float x, float top, float width,
                         float bottom) {
    // From 0.75 the trials run 0.75, 0.725, 0.7 and so on. Each trial overwrites Font::LineSpacing
    // and nothing restores it, so callers set the spacing themselves afterwards.
    for (; spacing > kTightestLineSpacing; spacing -= 0.025f) {
        Font::LineSpacing = spacing;
        float b[4] = {0, 0, 0, 0};
        Font::BoundsRect = b; // measures only
        DrawTextAtPixel("%s", x, top, kText, width, text.c_str());
        Font::BoundsRect = nullptr;
        // A text without width needs no squeezing and keeps the step asked for. The bounds are in
        // units with y pointing up, so b[1] is the lower edge, which becomes the largest pixel y.
        if (b[2] <= b[0] || UnitsToPixels({b[2], b[1]}).y <= bottom) break;
    }
    return spacing;
}

int HudPanelPage() {
    const HUD* hud = GetHUD();
    return hud ? hud->panelPage : PANEL_NONE;
}

void AppendGoalTexts(BigPanelTexts& t) {
    GoalList* goals = GetGoalList();
    if (!goals) return;
    GoalGroup* shown = goals->CurrentGroup();
    if (shown) {
        // Building the texts has this side effect: the group counts as viewed once its page has
        // been built, so this function is not a pure query.
        shown->viewed = true;
        t.title = shown->date;
    }
    // Both count opened groups only, from 1, while the links carry the raw index. With groups 0, 2
    // and 3 opened and group 2 selected, the side text is "Page 2 of 3" but the link still carries
    // 2.
    int n = 0, current = 0;
    for (size_t i = 0; i < goals->groups.size(); ++i) {
        const GoalGroup* group = goals->groups[i];
        if (!group->IsOpened()) continue;
        ++n;
        const std::string line = "</" + std::to_string(CMD_GOAL_GROUP) + "," + std::to_string(i) +
                                 ">" + AtTag(kSymbolGroup) + "   " + group->date + "   <!>";
        if (int(i) == goals->selectedGroup) {
            current = n;
            t.list += "<#ED7>" + line + "<#>\n";
        } else {
            t.list += "<#AAA>" + line + "<#>\n";
        }
    }
    // current stays 0 when the selected group is absent or not opened; the page number is then
    // left out.
    if (current != 0) t.side = "Page " + std::to_string(current) + " of " + std::to_string(n);
    // The list and page number are complete by now, so the player can still pick a group when none
    // is current.
    if (!shown) return;
    t.body += shown->message + "\n\n";
    if (shown->goalIds.empty()) return;
    t.body += "Objectives:\n\n";
    for (int id : shown->goalIds) {
        const Goal* goal = goals->FindGoal(id);
        // An id without a matching goal is skipped and leaves no blank row.
        if (!goal) continue;
        if (goal->state == GOAL_DONE)
            t.body += " " + AtTag(kSymbolDone) + " <#080>";
        else if (goal->state == GOAL_FAILED)
            t.body += " " + AtTag(kSymbolFailed) + " <#800>";
        else
            t.body += " " + AtTag(kSymbolOpen) + " <#fff>";
        t.body += goal->title;
        if (!goal->progress.empty()) t.body += " " + goal->progress;
        t.body += "<#>\n\n";
    }
}

// The open dialog: its text, then each option as a link carrying its command and value.
void AppendDiplomacyTexts(BigPanelTexts& t) {
    const Game* game = GetGame();
    if (!game) return;
    const Diplomacy& d = game->diplomacy;
    t.title = d.title;
    t.side = d.dateText;
    t.body = d.text + "\n\n";
    for (const DialogOption& o : d.options)
        t.body += "\t<!" + std::to_string(o.command) + "," + std::to_string(o.value) + ">   " +
                  o.label + "<!>\n\n";
}

// The report pages of the town and the game: the tab line's pages read the current town.
void AppendReportTexts(BigPanelTexts& t, int page) {
    const Game* game = GetGame();
    if (!game) return;
    switch (page) {
        case PANEL_EMPTY: return;
        case PANEL_VICTORY: t.body += game->GetVictoryText(); return;
        case PANEL_YEAR_ACCOUNTS: t.body += game->GetYearSummaryText(); return;
        case PANEL_BATTLE_REPORT:
            // Written as a loop so that an empty battle list simply leaves the body as it was.
            for (const Battle* battle : game->battles[0]) {
                t.body += battle->GetReportText();
                break; // the first battle's report
            }
            return;
        default: break;
    }
    // The body may already hold the tab line, so title and body are handed to the town and taken
    // back afterwards. Without a current town the tab line stays alone on the page.
    if (const Town* town = game->GetCurrentTown()) {
        PanelTexts texts;
        texts.title = t.title;
        texts.body = t.body;
        town->PanelText(texts, page);
        t.title = texts.title;
        t.body = texts.body;
        if (!texts.footer.empty()) t.side = texts.footer;
    }
}

} // namespace

// The trailing spaces follow the link's closing tag, so the gaps between tabs are not part of any
// link.
std::string PanelTabLink(int current, int target, const std::string& label) {
    std::string link = "<!" + std::to_string(CMD_SHOW_PANEL) + "," + std::to_string(target) + ">" +
                       label + "<!>       ";
    return current == target ? "<#ED7>" + link + "<#>" : link;
}

void BuildPanelTexts(BigPanelTexts& t, int page) {
    if (page == PANEL_DIPLOMACY) {
        AppendDiplomacyTexts(t);
        return;
    }
    if (page == PANEL_GOALS) {
        AppendGoalTexts(t);
        return;
    }
    // Relies on the order of the page ids: a page gets the tab line when its id is not above
    // PANEL_EMPTY_TOWN. A new page id placed below that one would show the tabs too.
    if (page <= PANEL_EMPTY_TOWN)
        t.body += "\n   " + PanelTabLink(page, PANEL_BUILDING_INVENTORY, "Buildings") +
                  PanelTabLink(page, PANEL_CASH_FLOW, "Cash Flow") +
                  PanelTabLink(page, PANEL_YEAR_ACCOUNTS, "Year Accounts") + "\n\n";
    AppendReportTexts(t, page);
}

void BuildPanelTexts(BigPanelTexts& texts) { BuildPanelTexts(texts, HudPanelPage()); }

CashFlowLines CashFlowChartLines(const std::vector<PlayerStats>& history, FloatPair pos,
                                 FloatPair size, const float* topScale) {
    CashFlowLines lines;
    const size_t n = history.size();
    // The x step divides by n - 1, which a single record would make zero.
    if (n < 2) return lines;
    std::array<float, 4> scale = {kPopulationScaleFloor, 0.0f, 0.0f, kPopularityScaleFloor};
    for (const PlayerStats& r : history) {
        scale[0] = std::max(scale[0], float(r.population));
        scale[1] = std::max(scale[1], float(r.income));
        scale[2] = std::max(scale[2], float(r.wealth));
        scale[3] = std::max(scale[3], float(r.popularity));
    }
    // Income and wealth share the larger of their two peaks, so their lines can be compared by
    // height. Population and popularity keep scales of their own.
    scale[1] = scale[2] = std::max(scale[1], scale[2]);
    // The given scale replaces the measured peak even when it is lower; values above it are then
    // held at the top edge by the clamp.
    if (topScale) scale[1] = scale[2] = *topScale;
    for (size_t j = 0; j < n; ++j) {
        const PlayerStats& r = history[j];
        const std::array<float, 4> value = {float(r.population), float(r.income), float(r.wealth),
                                            float(r.popularity)};
        // The first record lies on the left edge and the last on the right: five records across
        // 400 pixels stand 100 apart.
        const float x = pos.x + float(j) * size.x / float(n - 1);
        for (size_t k = 0; k < 4; ++k) {
            // A scale of 0 or less (income and wealth never above 0): the line runs along the
            // bottom of the chart.
            const float ratio = scale[k] > 0 ? std::clamp(value[k] / scale[k], 0.0f, 1.0f) : 0.0f;
            // Pixel y grows downwards, hence 1 - ratio. A population of 150 on the scale of 200
            // gives 0.75, so in a chart 100 pixels high the point lies 25 below the top.
            lines[k].push_back({x, pos.y + size.y * (1 - ratio)});
        }
    }
    return lines;
}

void DrawCashFlowChart(FloatPair pos, FloatPair size) {
    // Drawn before the history check, so a player with fewer than two records sees an empty chart
    // area.
    DrawShadedRect(pos, size);
    const PlayerHuman* human = GetHumanPlayer();
    if (!human || human->history.size() < 2) return;
    float top = 0.0f;
    const Scenario* scenario = GetCurrentScenario();
    // The scenario fills top and reports whether it sets a scale. Only then is the pointer passed
    // on; otherwise the history's own peak decides.
    const bool fixedTop = scenario && scenario->CashFlowChartScale(top);
    const CashFlowLines lines =
        CashFlowChartLines(human->history, pos, size, fixedTop ? &top : nullptr);
    ImmediateDraw::Disable(IM_TEXTURE);
    for (size_t k = 0; k < lines.size(); ++k) {
        ImmediateDraw::ColourARGB(kCashFlowColours[k]);
        ImmediateDraw::Begin(IM_LINE_STRIP);
        for (const FloatPair& point : lines[k]) {
            const FloatPair u = PixelsToUnits(point);
            ImmediateDraw::Vertex2(u.x, u.y);
        }
        ImmediateDraw::End();
    }
    // Back to white, or the year labels would take the colour of the last line.
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
    const Game* game = GetGame();
    const std::string year = "<r>" + std::to_string(game ? game->GetYear() : 0);
    // Each mission starts three years after the one before: mission index 2 gives 3 * 2 + 1696 =
    // 1702.
    const std::string firstYear = std::to_string(3 * CurrentMissionIndex() + 1696);
    DrawTextAtPixel("%s", pos.x + size.x, pos.y + size.y + 12, kText, 100, year.c_str());
    DrawTextAtPixel("%s", pos.x, pos.y + size.y + 12, kText, 100, firstYear.c_str());
}

// The scroll bar is constructed with the scrolling text it serves, so the text has to be created
// first.
BigPanel::BigPanel() {
    scrollingText = new InterfaceScrollingText();
    AddChild(scrollingText);
    scrollBar = new InterfaceScrollBar(scrollingText);
    AddChild(scrollBar);
    closeButton = new UICloseButton();
    AddChild(closeButton);
}

void BigPanel::Draw(FloatPair p) {
    ImmediateDraw::Enable(IM_BLEND);
    ImmediateDraw::BlendFunc(IM_SRC_ALPHA, IM_INV_SRC_ALPHA);
    // Both start hidden every frame and only the cash-flow branch of DrawPageForm shows them
    // again, so leaving that page needs no clean-up.
    scrollingText->visible = false;
    scrollBar->visible = false;
    const int page = HudPanelPage();
    BigPanelTexts texts;
    BuildPanelTexts(texts, page);
    if (page == PANEL_DIPLOMACY || page == PANEL_GOALS)
        DrawDialogForm(p, page, texts);
    else
        DrawPageForm(p, page, texts);
}

void BigPanel::DrawDialogForm(FloatPair p, int page, const BigPanelTexts& texts) {
    // The dialog is 150 pixels narrower on either side and 10 taller at top and bottom. A panel of
    // 900 by 600 gives a dialog of 600 by 620.
    const float x = p.x + 150, y = p.y - 10, dw = w - 300, dh = h + 20;
    DrawShadedRect({x - 6, y - 6}, {dw + 12, dh + 14});
    DrawPanelFrame(x, y, dw, dh);
    if (page == PANEL_GOALS) DrawPanelEmblem(x + dw / 2, y + 48);
    if (const Game* game = GetGame(); game && page == PANEL_DIPLOMACY) {
        // The faction's emblem, upright whichever way its rectangle runs in the atlas.
        const Diplomacy& d = game->diplomacy;
        // Texture v grows upwards in this atlas, so the larger value is the top edge. Sorting the
        // two also keeps the height computed by DrawGuiRegionCentred from going negative.
        const float top = std::max(d.iconMin[1], d.iconMax[1]);
        const float bottom = std::min(d.iconMin[1], d.iconMax[1]);
        DrawGuiRegionCentred({x + dw / 2, y + 48}, {d.iconMin[0], top}, {d.iconMax[0], bottom});
    }
    // Child positions are relative to the panel, not to the dialog: dw + 150 is the dialog's right
    // edge, and the button sticks out 17 pixels beyond it.
    closeButton->x = dw + 150 - closeButton->w + 17;
    closeButton->y = -26;
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
    // The body ends above the bottom rail; a long one (a won chapter's upgrades) closes up.
    Font::LineSpacing =
        FittingLineSpacing(kDialogLineSpacing, texts.body, x + 32, y + 134, dw - 64, y + dh - 24);
    DrawTextAtPixel("%s", x + 32, y + 134, kText, dw - 64, texts.body.c_str());
    // Only the body is squeezed; the side text and the title keep the dialog's normal step.
    Font::LineSpacing = kDialogLineSpacing;
    DrawTextAtPixel("%s", x + 32, y + 32, kText, dw - 64, texts.side.c_str());
    DrawRightTextAtPixel(texts.title, x + dw - 32, y + 32, kText);
    if (page == PANEL_GOALS && !texts.list.empty()) {
        // The orders list stands beside the dialog over the game: on a shaded ground of its own.
        const float lx = x + dw + 22, ly = p.y + 4;
        // The list is laid out twice: first to measure it, then for real, because the shade has to
        // lie beneath the text and its size depends on the text.
        float bounds[4] = {0, 0, 0, 0};
        Font::BoundsRect = bounds;
        DrawTextAtPixel("%s", lx, ly, kText, dw - 64, texts.list.c_str());
        // Must be cleared before the next text, which would otherwise be measured and not drawn.
        Font::BoundsRect = nullptr;
        // The upper left corner pairs the smallest x with the largest y, since units point up; the
        // lower right corner is the reverse. The shade then adds 8 pixels at the sides and 6 above
        // and below.
        const FloatPair a = UnitsToPixels({bounds[0], bounds[3]});
        const FloatPair b = UnitsToPixels({bounds[2], bounds[1]});
        DrawShadedRect({a.x - 8, a.y - 6}, {b.x - a.x + 16, b.y - a.y + 12});
        ImmediateDraw::ColourARGB(0xFFFFFFFFu);
        DrawTextAtPixel("%s", lx, ly, kText, dw - 64, texts.list.c_str());
    }
    // The spacing is global, so it goes back to the interface's usual step for whatever text is
    // drawn next.
    Font::LineSpacing = kLineSpacing;
}

void BigPanel::DrawPageForm(FloatPair p, int page, const BigPanelTexts& texts) {
    DrawShadedRect({p.x - 6, p.y - 6}, {w + 12, h + 14});
    DrawPanelFrame(p.x, p.y, w, h);
    closeButton->x = w - closeButton->w + 17;
    closeButton->y = -16;
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
    DrawTextAtPixel("%s", p.x + 16, p.y + 38, kTitle, w - 32, texts.title.c_str());
    // A page too long for its frame (a town trading every good) closes its lines up to end above
    // the bottom rail; its side column keeps the same step, so that their rows stay level.
    const float bottom = p.y + h - 8;
    float spacing =
        FittingLineSpacing(kLineSpacing, texts.body, p.x + 16, p.y + 16, w - 32, bottom);
    // The smaller of the two steps wins, so the longer column decides for both.
    if (page != PANEL_CASH_FLOW) // its side text is the report in the scrolling box below
        spacing = std::min(spacing, FittingLineSpacing(kLineSpacing, texts.side, p.x + 2 * w / 3,
                                                       p.y + 16, w / 2 - 32, bottom));
    Font::LineSpacing = spacing;
    DrawTextAtPixel("%s", p.x + 16, p.y + 16, kText, w - 32, texts.body.c_str());
    // Restored here already because the cash-flow branch returns early and its scrolling text
    // should not inherit a squeezed step.
    Font::LineSpacing = kLineSpacing;
    if (page == PANEL_CASH_FLOW) {
        // Below the summary: 2 lines of tabs, the title's line and the summary's 272 pixels.
        constexpr float kReportTop = 2 * kText + 38 + 272;
        scrollingText->visible = true;
        // The top comes to 2 * 22 + 38 + 272 = 354 pixels below the panel's upper edge, so a panel
        // 600 high leaves 246 for the report.
        scrollingText->SetRect(16, kReportTop, w - 48, h - kReportTop);
        scrollBar->visible = true;
        scrollBar->SetRect(w - 26, kReportTop, 16, h - kReportTop);
        // The layout is redone only when the report differs from the copy in the box; unchanged
        // frames skip the reflow.
        if (scrollingText->text != texts.side) {
            scrollingText->text = texts.side;
            scrollingText->Reflow();
        }
        // The side text is already in the box; going on would print it a second time as a side
        // column.
        return;
    }
    Font::LineSpacing = spacing;
    DrawTextAtPixel("%s", p.x + 2 * w / 3, p.y + 16, kText, w / 2 - 32, texts.side.c_str());
    Font::LineSpacing = kLineSpacing;
    // The chart ends 32 pixels above the panel's lower edge, which leaves room for the year labels
    // drawn 12 pixels below it.
    if (page == PANEL_YEAR_ACCOUNTS) DrawCashFlowChart({p.x + 32, p.y + 272}, {w - 64, h - 304});
    if (page == PANEL_SELECTED_BUILDING) {
        const Game* game = GetGame();
        if (const Building* b = game ? game->GetSelectedBuilding() : nullptr) {
            // Unlike the tab links, this one carries a command without a value, so nothing in the
            // text says which building was selected when it was built.
            const std::string link = "<!" + std::to_string(CMD_DEMOLISH_BUILDING) + "> Destroy $" +
                                     MoneyText(b->SalvageValue()) + " <!>";
            DrawCentredTextAtPixel(link, p.x + w / 2, p.y + 32, kText);
        }
    }
}
