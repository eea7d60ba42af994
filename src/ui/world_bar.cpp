/*
 * Builds the button column of the world map and swaps its lower part between goods buttons and
 * caravan rows. WorldBar::Draw runs before its children are drawn and sets which part shows.
 * CaravanList::Draw therefore runs only while its list is visible, and a change flagged in the
 * meantime waits in CaravanListChanged until then.
 */
#include "ui/world_bar.h"

#include "economy/goods.h"
#include "missions/tech_tree.h"
#include "ui/side_bar.h"
#include "ui/tooltip_type.h"
#include "ui/ui_button.h"
#include "ui/ui_kit.h"
#include "world/command_type.h"
#include "world/game.h"
#include "world/unit.h"

namespace {
constexpr uint32_t kRowHighlight = 0xFFEFDF70u;
} // namespace

void CaravanList::CreateList() {
    rows = new InterfaceScrollList();
    AddChild(rows);
    scrollBar = new InterfaceScrollBar(rows);
    AddChild(scrollBar);
    // Any non-zero UI size differs from this, so the first Draw fits the list and fills its rows.
    seenWidth = seenHeight = 0;
    hitTestable = false;
    childrenHitTestable = true;
}

void CaravanList::Refresh(InterfaceScrollList* list) {
    if (!list) return;
    // The old rows are freed later, so a row whose click led here can still finish.
    list->DeleteChildren();
    const int count = ListedCaravanCount();
    for (int n = 0; n < count; ++n) {
        // A row knows its caravan only by number, 0 to count - 1. The numbers can shift when one
        // comes or goes, hence the full rebuild.
        auto* row = new InterfaceLeftAlignedText("...", {CMD_CARAVAN_MENU, n});
        row->highlightColour = kRowHighlight;
        list->AddChild(row);
    }
}

void CaravanList::Draw(FloatPair p) {
    if (UIVirtualSize.x != seenWidth || UIVirtualSize.y != seenHeight) {
        seenWidth = UIVirtualSize.x;
        seenHeight = UIVirtualSize.y;
        // The list reaches the bottom of the screen: at p.y = 200 with a UI height of 768 it is
        // 568 high.
        const float height = float(UIVirtualSize.y) - p.y;
        // The bar covers x from -4 to 16, exactly where the rows begin.
        if (scrollBar) scrollBar->SetRect(-4, 0, 20, height);
        if (rows) rows->SetRect(16, 0, 138, height);
        CaravanListChanged = true;
    }
    if (CaravanListChanged) {
        Refresh(rows);
        CaravanListChanged = false;
    }
}

void WorldBar::Build() {
    DeleteChildren();
    goodsList = nullptr;
    caravans = nullptr;
    AddChild(new UIButton("Setup Camp", CMD_ORDER_PLACE_CAMP, 0));
    AddChild(new UIButton("", CMD_INERT, -1));
    AddChild(new UIButton("Show Status", CMD_TRADE_GOOD, -1));
    AddChild(new UIButton("Profit/Loss", CMD_TRADE_GOOD, -2));
    AddChild(new UIButton("Caravans", CMD_CARAVAN_LIST, 0));
    AddChild(new UIButton("", CMD_INERT, -1));
    goodsList = new UIRect();
    AddChild(goodsList);
    // This comes before the caravans list exists, so that list takes no place in the column and
    // can copy the rectangle of goodsList below.
    LayoutColumn(this);

    for (int g = 0; g < GoodCount; ++g) {
        if (!IsGoodSupplied(g)) continue;
        auto* button = new UIButton(GoodName(g) ? GoodName(g) : "", CMD_TRADE_GOOD, g);
        button->SetTooltip(TOOLTIP_WORLD_BAR_GOOD, g);
        goodsList->AddChild(button);
    }
    LayoutColumn(goodsList);

    caravans = new CaravanList(goodsList->x, goodsList->y, goodsList->w, goodsList->h);
    AddChild(caravans);
    // Exactly one list must start visible, because Draw leaves the pair alone when both are
    // hidden.
    caravans->visible = false;
    caravans->CreateList();
    hitTestable = false;
    childrenHitTestable = true;
}

void WorldBar::Draw(FloatPair) {
    // Both lists hidden by the mission's HUD rule this frame (the first tutorial) stay hidden;
    // otherwise exactly one of them shows.
    if (caravans && goodsList && !caravans->visible && !goodsList->visible) return;
    const Game* game = GetGame();
    // Without a game the goods list shows.
    const bool showCaravans = game && game->caravanListShown;
    if (caravans) caravans->visible = showCaravans;
    if (goodsList) goodsList->visible = !showCaravans;
}
