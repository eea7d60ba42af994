#include <gtest/gtest.h>

#include <cstdint>

#include "shell/app_root.h"
#include "shell/frame.h"
#include "shell/startup.h"
#include "ui/hud.h"
#include "ui/message_stream.h"
#include "ui/ui_root.h"
#include "world/game.h"
#include "world/game_clock.h"

namespace {

uint32_t g_nowMs = 0;
uint32_t FakeTimer() { return g_nowMs; }

// The running game as state 7 leaves it: application root, UI tree, Main.
class GameUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameClockState();
        SetGameClockTimer(FakeTimer);
        g_nowMs = 1000;
        appRoot = new CAppRoot();
        uiRoot = new UIRoot();
        main = new Main();
        AppState = 7;
    }
    void TearDown() override {
        delete main;
        uiRoot->Destroy();
        delete uiRoot;
        delete appRoot;
        SetGameClockTimer(nullptr);
        ResetGameClockState();
        ResetStartup();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            g_nowMs += 100;
            GameUpdate();
        }
    }

    CAppRoot* appRoot = nullptr;
    UIRoot* uiRoot = nullptr;
    Main* main = nullptr;
};

TEST_F(GameUpdateTest, AnOpenMenuStopsGameTimeButNotTheRest) {
    Game* game = GetGame();
    HUD* hud = GetHUD();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(hud, nullptr);
    game->missionState = MISSION_RUNNING;
    SetGameSpeed(1);

    hud->OpenMenu(MENU_INMISSION);
    AddMessage("still ageing");
    const double day = game->dayClock;
    Frames(20);
    EXPECT_EQ(game->dayClock, day);
    // The real-time side goes on: the message stream ages.
    ASSERT_FALSE(GetMessageStream()->Lines().empty());
    EXPECT_GT(GetMessageStream()->Lines().back().age, 1.0f);

    hud->OpenMenuReturnTo(-1, -1);
    Frames(20);
    EXPECT_GT(game->dayClock, day);
}

TEST_F(GameUpdateTest, PointerOverUIIsClearedEveryFrame) {
    PointerOverUI = true;
    Frames(1);
    EXPECT_FALSE(PointerOverUI);
}

} // namespace
