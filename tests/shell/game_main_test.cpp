/*
 * Constructing a Main sets up the game, the HUD on its title page and the first mission as
 * scenario, reached through global getters, and its destruction empties the main, game and
 * scenario getters again.
 */
#include "shell/game_main.h"

#include <gtest/gtest.h>

#include "missions/scenario.h"
#include "sound/sound_type.h"
#include "sound/ui_sound.h"
#include "ui/hud.h"
#include "ui/ui_root.h"
#include "world/game.h"
#include "world/game_clock.h"

namespace {

TEST(MainHolder, CreatesTheGameBehindTheTitleMenuAndDeletesIt) {
    ResetGameClockState();
    UIRoot root;
    RequestUISound(SOUND_GOAL); // asked for before the world exists: never played
    {
        // The inner scope ends Main's life before that of the UI root, so the getters can be read
        // after the destructor ran.
        Main main;
        EXPECT_EQ(RequestedUISound(), -1);
        EXPECT_EQ(GetMain(), &main);
        ASSERT_NE(GetGame(), nullptr);
        EXPECT_EQ(GetGame()->missionState, MISSION_LOST);
        EXPECT_EQ(GetGame()->players.size(), 7u);
        ASSERT_NE(GetHUD(), nullptr);
        EXPECT_EQ(GetHUD()->GetMenuPage(), MENU_TITLE);
        EXPECT_EQ(GetCurrentScenario(), GetMission(0));
    }
    EXPECT_EQ(GetMain(), nullptr);
    EXPECT_EQ(GetGame(), nullptr);
    EXPECT_EQ(GetCurrentScenario(), nullptr);
}

} // namespace
