// The keys that act on the world: the view switch, the cursor rotation and the building steps.

#include <gtest/gtest.h>

#include "economy/money_fixture.h"

#include "shell/game_keys.h"
#include "shell/key_press.h"
#include "shell/input.h"
#include "ui/hud.h"
#include "ui/ui_root.h"

namespace {

// Gives every test the same start: the world map, no current town and no selected cell, both as
// -1. The UI root is created before the game and HUD, and it is destroyed and deleted before the
// HUD is cleared.
class WorldKeys : public moneytest::MoneyGame {
protected:
    WorldKeys() {
        root = new UIRoot();
        hud = CreateGameAndHUD();
        game.viewMode = VIEW_WORLDMAP;
        game.currentTown = -1;
        game.selectedCell = -1;
    }
    ~WorldKeys() override {
        root->Destroy();
        delete root;
        ClearHUD();
    }
    UIRoot* root = nullptr;
    HUD* hud = nullptr;
};

TEST_F(WorldKeys, SpaceEntersTheFirstOwnCampOrStaysOnTheMap) {
    struct Case {
        const char* what;
        int owner;
        int level;
        int view;
    } cases[] = {
        {"own camp", 0, TownLevelCamp, VIEW_LOCATION},
        {"own site below camp level", 0, 0, VIEW_WORLDMAP},
        {"another faction's camp", 2, TownLevelCamp, VIEW_WORLDMAP},
    };
    // One town serves all three rows, so the view, the selection and the order go back first. The
    // first row ends in the location view, and without the reset the second row would start there.
    for (const Case& c : cases) {
        town->Owner = c.owner;
        town->Level = c.level;
        game.viewMode = VIEW_WORLDMAP;
        game.selectedCell = -1;
        // A pending order is planted so that the check for ORDER_NONE proves a clearing and not
        // just a start value.
        game.orderMode = ORDER_CARAVAN_ROUTE;
        Press(KEY_SPACE);
        EXPECT_EQ(game.viewMode, c.view) << c.what;
        EXPECT_EQ(game.orderMode, ORDER_NONE) << c.what; // cleared in every case
        if (c.view == VIEW_LOCATION)
            EXPECT_EQ(game.selectedCell, town->cell) << c.what;
        else
            EXPECT_EQ(game.selectedCell, -1) << c.what;
    }
}

TEST_F(WorldKeys, SpaceClosesAnOpenPanelFirstAndLeavesMenusAlone) {
    game.viewMode = VIEW_LOCATION;
    hud->ShowPanel(PanelPage(6));
    game.orderMode = ORDER_PLACE_CAMP;
    Press(KEY_SPACE);
    EXPECT_FALSE(hud->IsPanelOpen());
    EXPECT_EQ(game.viewMode, VIEW_LOCATION); // the panel took the press
    EXPECT_EQ(game.orderMode, ORDER_NONE);

    // With the panel gone, the same key now reaches the view switch and leads out to the map.
    Press(KEY_SPACE);
    EXPECT_EQ(game.viewMode, VIEW_WORLDMAP);

    hud->OpenMenu(MENU_INMISSION);
    // Set again because the first press cleared it, otherwise the last check could not tell kept
    // from cleared.
    game.orderMode = ORDER_PLACE_CAMP;
    Press(KEY_SPACE);
    EXPECT_EQ(game.viewMode, VIEW_WORLDMAP);
    EXPECT_EQ(game.orderMode, ORDER_PLACE_CAMP); // an open menu takes nothing
}

TEST_F(WorldKeys, RotationTurnsBackAQuarterAndWraps) {
    game.cursorRotation = 1;
    // A press takes one off and wraps below 0 to 3, so from 1 the values run 0, 3, 2, 1 and back
    // to 0.
    const int expected[] = {0, 3, 2, 1, 0};
    for (const int r : expected) {
        Press(KeyLetter('R'));
        EXPECT_EQ(game.cursorRotation, r);
    }
}

TEST_F(WorldKeys, BuildingStepKeysWalkTheTownByType) {
    game.currentTown = 0;
    game.selectedCell = town->cell;
    Building* farmA = Add(town, BT_Farm);
    Building* mine = Add(town, BT_Mine);
    // Added after the mine, so the step from the first farm must pass over a building of another
    // type.
    Building* farmB = Add(town, BT_Farm);
    town->SelectedBuilding = farmA;
    Press(KeyLetter('V')); // next of the same type
    EXPECT_EQ(town->SelectedBuilding, farmB);
    EXPECT_EQ(game.viewMode, VIEW_LOCATION);
    Press(KeyLetter('G')); // next of another type
    EXPECT_EQ(town->SelectedBuilding, mine);
    Press(KeyLetter('C')); // previous of the same type: the only mine again
    EXPECT_EQ(town->SelectedBuilding, mine);
    Press(KeyLetter('F')); // previous of another type
    // Only the type is checked, since either farm would be a building of another type than the
    // mine.
    EXPECT_EQ(town->SelectedBuilding->Type, BT_Farm);
}

} // namespace
