#pragma once
// The world bar: the 128-pixel column on the left of the world map.
//
// From the top: "Setup Camp", a blank row, the two overlay choices ("Show Status", "Profit/Loss"),
// "Caravans", a blank row, and below them either the goods list (one button per good the supply
// points trade in this mission; a click shows that good's prices on the map) or the caravans
// list, a scrolling list with one row per caravan of the player. The game's caravan-list flag
// decides which of the two shows; the buttons only send commands.
//
// The caravans list and the commands that act on "the n-th caravan" (the rows, their tooltip, the
// camel links) count the same caravans (world/caravan_list.h).

#include "ui/ui_rect.h"
#include "world/caravan_list.h"

class InterfaceScrollList;
class InterfaceScrollBar;

// The rows of the player's caravans with a scroll bar at their left; rebuilt when a unit came or
// went (CaravanListChanged) or the screen size changed, and only while the list is on screen.
class CaravanList : public UIRect {
public:
    CaravanList(float x, float y, float w, float h) : UIRect(x, y, w, h) {}
    // Creates the rows and the scroll bar.
    void CreateList();
    // Deletes the rows and adds one per listed caravan (command 34 with its number).
    static void Refresh(InterfaceScrollList* rows);
    void Draw(FloatPair p) override;
    const char* ClassName() const override { return "CaravanList"; }

    InterfaceScrollList* rows = nullptr;
    InterfaceScrollBar* scrollBar = nullptr;
    int seenWidth = 0; // the UI size the rows were last fitted to
    int seenHeight = 0;
};

class WorldBar : public UIRect {
public:
    WorldBar() = default;
    // Deletes and rebuilds every child; the goods offered follow the mission at this moment.
    void Build();
    // Shows the caravans list or the goods list after the game's caravan-list flag.
    void Draw(FloatPair p) override;
    const char* ClassName() const override { return "WorldBar"; }

    UIRect* goodsList = nullptr;
    CaravanList* caravans = nullptr;
};
