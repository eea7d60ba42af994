/*
 * Runs the interface's scrolling lists, their scroll bar and the text rows. A list keeps the index
 * of its top row in first, and its Draw turns that into row positions and visibility; the wheel
 * and the scroll bar both move it through Scroll, which holds the limits. Rows with a command draw
 * a panel behind their text, and a caravan row rebuilds its text from the caravan at each draw.
 * The scrolling text makes one row per wrapped line.
 */
#include "ui/ui_kit.h"

#include <algorithm>
#include <cmath>

#include "render/font.h"
#include "render/icon_type.h"
#include "render/immediate_draw.h"
#include "render/screen_text.h"
#include "shell/frame.h"
#include "shell/input.h"
#include "ui/gui_draw.h"
#include "ui/ui_root.h"
#include "economy/building_type.h"
#include "economy/markup.h"
#include "ui/hud.h"
#include "ui/tooltip_type.h"
#include "world/caravan_list.h"
#include "world/command_type.h"
#include "world/game.h"
#include "world/player.h"
#include "world/unit.h"
#include "world/game_type.h"

namespace {
constexpr uint32_t kTrackColour = 0xFF404040u, kThumbColour = 0xFF808080u;
constexpr uint32_t kRowColour = 0x80AAAAAAu;
// A load is a fraction here, and anything above 0.95 already counts as full.
constexpr float kFullLoad = 0.95f;
} // namespace

// Moves by n rows, negative towards the top. With h = 100 and rowHeight = 24, 4 rows fit, so 10
// rows stop at first = 6. The clamp to 0 must come last, because a list of 3 rows gives 3 - 4 =
// -1.
void InterfaceScrollList::Scroll(int n) {
    if (n == 0) return;
    first += n;
    const int shown = rowHeight > 0 ? int(std::trunc(h / rowHeight)) : 0;
    if (first >= RowCount() - shown) first = RowCount() - shown;
    first = std::max(first, 0);
}

// Only lays out the rows and paints nothing itself. Each row's rectangle is overwritten here, so a
// size set on a row elsewhere does not last.
void InterfaceScrollList::Draw(FloatPair) {
    if (hovered) Scroll(2 * FrameWheelTotal);
    float y = -rowHeight * float(first);
    for (UIRect* row : Children()) {
        row->SetRect(0, y, w, rowHeight);
        // A row shows when at least half of it lies inside the list: with h = 100 and rowHeight =
        // 24 the row at y = 72 is visible and the one at 96 is hidden, as 96 > 88.
        row->visible = y >= -rowHeight / 2 && y <= h - rowHeight / 2;
        y += rowHeight;
    }
}

// The bar keeps a bare pointer and reads it at each draw, so the list must live as long as the bar
// is drawn; null draws nothing.
InterfaceScrollBar::InterfaceScrollBar(InterfaceScrollList* list) : target(list) {
    hitTestable = true;
}

void InterfaceScrollBar::Draw(FloatPair p) {
    if (!target) return;
    InterfaceScrollList& list = *target;
    if (hovered) list.Scroll(2 * FrameWheelTotal);
    const float rows = float(list.RowCount());
    const UIRoot* root = GetUIRoot();
    if (root && root->PressedWidget() == this && (MouseButtonState & 1) && rows > 0 && list.h > 0) {
        const float size = std::min(list.VisibleRows() / rows, 1.0f);
        // Taking off half the thumb's size centres it under the pointer. With list.h = 200, 20
        // rows and 5 visible, a pointer 100 below the top gives 0.5 - 0.125 = 0.375, and 20 *
        // 0.375 = 7.5 makes row 7 the top one.
        float pos = (float(MousePosition.y) - p.y) / list.h - size / 2;
        if (pos + size / 2 > 1) pos = 1 - size / 2;
        // Starting from 0 turns the relative Scroll into an absolute jump, and Scroll then applies
        // the list's limits, also to a negative position.
        list.first = 0;
        list.Scroll(int(std::trunc(rows * pos)));
    }
    ImmediateDraw::ColourARGB(kTrackColour);
    DrawRoundedBox(p.x, p.y, w, h);
    const float frac = rows > 0 ? std::clamp(float(list.first) / rows, 0.0f, 1.0f) : 0.0f;
    const float size = rows > 0 ? std::clamp(list.VisibleRows() / rows, 0.0f, 1.0f) : 1.0f;
    ImmediateDraw::ColourARGB(kThumbColour);
    // The thumb is held inside the track: frac 0.8 with size 0.25 would pass the end, so it starts
    // at 0.75. A list without rows gets a thumb as long as the track.
    DrawRoundedBox(p.x, p.y + h * (frac + size <= 1 ? frac : 1 - size), w, h * size);
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
}

InterfaceLeftAlignedText::InterfaceLeftAlignedText() { hitTestable = true; }

InterfaceLeftAlignedText::InterfaceLeftAlignedText(std::string t, UICommand c)
    : UIText(std::move(t)), command(c) {
    hitTestable = true;
}

// A row of the caravans list: the caravan's route, a mark when it travels full, and while it is
// the focused caravan a link that buys it ten more camels.
void InterfaceLeftAlignedText::DrawCaravanRow(FloatPair p, float size) {
    Game* game = GetGame();
    HUD* hud = GetHUD();
    const uint32_t m = highlighted && highlightColour != 0 ? highlightColour : kRowColour;
    uint32_t panelColour = m;
    // Hovering selects the caravan before selected is worked out below, so the row reacts in the
    // same draw. While a popup menu is open, passing over rows changes neither the selection nor
    // the tooltip.
    if (hovered && !(hud && hud->IsPopupMenuOpen())) {
        if (game) game->selectedCaravan = command.value;
        if (hud) hud->tooltip.SetSubject(TOOLTIP_CARAVAN_ROW, command.value);
        panelColour = m | 0x80FFFFFFu;
    }
    ImmediateDraw::ColourARGB(panelColour);
    DrawPanel(p.x, p.y, w, h);
    const bool selected = game && game->selectedCaravan == command.value && highlightColour != 0;
    const float lineY = p.y + h / 2 + 0.3f * size;
    if (const Unit* caravan = NthCaravan(command.value)) {
        // The leading spaces leave room for the trade icon, which is drawn at the same p.x.
        text = "   " + caravan->DestinationCellText(true) + "/" + caravan->HomeCellText(true);
        ImmediateDraw::ColourARGB(0xFFFFFFFFu);
        if (std::max(caravan->loadAtDestination, caravan->loadAtHome) > kFullLoad)
            DrawTextAtPixel("%s", p.x, lineY, size, w, IconTag(ICON_TRADE).c_str());
        if (selected) {
            const BuildingType* post = GetBuildingType(BT_TradePost);
            const Player* human = GetPlayer(HUMAN_PLAYER);
            // The price tested is that of a trade post; when cash falls short the plus is plain
            // grey text without a link.
            const bool affordable = human && post && human->GetCash() >= post->Cost;
            const std::string plus =
                affordable ? "</" + std::to_string(CMD_LIST_CARAVAN_CAMELS_MORE) + ">+ <!>"
                           : std::string("<#888>+ <#>");
            DrawTextAtPixel("%s", p.x + w - 16, lineY, size, w, plus.c_str());
        }
    }
    ImmediateDraw::ColourARGB(selected ? highlightColour : 0xFFFFFFFFu);
    DrawTextAtPixel("%s", p.x, lineY, size, w, text.c_str());
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
}

void InterfaceLeftAlignedText::Draw(FloatPair p) {
    const float size = scale * UIFontHeight;
    // This must precede the test for empty text, because a caravan row gets its text only inside
    // DrawCaravanRow.
    if (command.command == CMD_CARAVAN_MENU) {
        DrawCaravanRow(p, size);
        return;
    }
    if (text.empty()) return;
    const bool selected = highlighted && highlightColour != 0;
    uint32_t textColour = 0xFFFFFFFFu;
    // A row without a command is plain white text: no panel and no highlight, even when
    // highlighted is set.
    if (!command.IsNone()) {
        const uint32_t m = selected ? highlightColour : kRowColour;
        ImmediateDraw::ColourARGB(hovered ? (m | 0x80FFFFFFu) : m);
        DrawPanel(p.x, p.y, w, h);
        if (selected) textColour = highlightColour;
    }
    ImmediateDraw::ColourARGB(textColour);
    DrawTextAtPixel("%s", p.x, p.y + h / 2 + 0.3f * size, size, w, text.c_str());
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
}

void InterfaceLeftAlignedText::OnMouseButton(int button) {
    if (command.command > 0) SendUICommand(command, button);
}

void InterfaceLeftAlignedText::OnHover() {
    if (command.command > 0) SetHoverItem(HOVER_WIDGET, command);
}

void InterfaceCentreAlignedText::Draw(FloatPair p) {
    if (text.empty()) return;
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
    // Here p.x is the middle of the text, not its left edge.
    DrawCentredTextAtPixel(text, p.x, p.y, UIFontHeight);
}

void InterfaceCornerAlignedText::Draw(FloatPair p) {
    if (text.empty()) return;
    ImmediateDraw::ColourARGB(0xFFFFFFFFu);
    // The line spacing is shared by all text, so it must go back to 0.75 after this draw or later
    // text would be spaced wider.
    Font::LineSpacing = 0.875f;
    DrawTextAtPixel("%s", p.x, p.y, UIFontHeight, w, text.c_str());
    Font::LineSpacing = 0.75f;
}

InterfaceScrollingText::InterfaceScrollingText() { rowHeight = UIFontHeight; }

// Call this again after text or w changes, since the rows are built only here. With w below 1 it
// returns early and keeps the old rows and scroll position; otherwise the view goes back to the
// top.
void InterfaceScrollingText::Reflow() {
    if (w < 1) return;
    first = 0;
    DeleteChildren();
    Font::LayoutWrapped(text, 0, 0, PixelSizeToUnits(UIFontHeight), PixelSizeToUnits(w),
                        [this](const std::string& line, double, double, double) {
                            AddChild(new InterfaceLeftAlignedText(line));
                        });
}
