/*
 * Drives the game clock from a hand-set millisecond counter and a pretend Tab key, so every step
 * length is exact and no test waits on real time. The tests advance the counter, update the clock
 * once per frame and read the frame, game, animation and second deltas. Clock state and hooks are
 * global, so each test resets them before and after. A second fixture adds a game and a HUD and
 * lets the interface hold the clock; it also covers play time and idling.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "missions/scenario.h"
#include "platform/app/keys.h"
#include "shell/frame.h"
#include "ui/hud.h"
#include "ui/ui_root.h"
#include "world/game.h"
#include "world/game_clock.h"

namespace {

// Milliseconds, unsigned 32-bit, so the count wraps to zero past the top as the wrap test needs.
uint32_t g_now = 0;
bool g_tabHeld = false;

uint32_t FakeTimer() { return g_now; }
bool FakeKeys(int vk) { return vk == vk::Tab && g_tabHeld; }

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameClockState();
        SetGameClockTimer(FakeTimer);
        SetGameClockKeyQuery(FakeKeys);
        g_now = 1000;
        g_tabHeld = false;
    }
    void TearDown() override {
        // The hooks are cleared as well as the state, or the next user of the clock would still
        // read these fakes.
        ResetGameClockState();
        SetGameClockTimer(nullptr);
        SetGameClockKeyQuery(nullptr);
    }
    // One frame of ms milliseconds; returns the eased game factor of the frame.
    static float Frame(uint32_t ms) {
        g_now += ms;
        UpdateGameClock();
        // Dividing by the clamped frame time gives the speed factor itself; a frame of zero length
        // returns 0 instead of dividing by zero.
        return GetFrameSeconds() > 0.0f ? GetGameDelta() / GetFrameSeconds() : 0.0f;
    }
};

TEST_F(ClockTest, FirstFrameIsZeroAndLongFramesAreClampedToTenSeconds) {
    // The first update after a reset has no earlier reading to measure from, so it gives zero and
    // only sets the starting point. Tests that measure a step call it first for that reason.
    UpdateGameClock();
    EXPECT_EQ(GetFrameSeconds(), 0.0f);
    EXPECT_EQ(GetGameDelta(), 0.0f);
    Frame(12000);
    EXPECT_FLOAT_EQ(GetFrameSeconds(), 10.0f);
    // After a reset the speed factor is 0.5, that of level 1: 12 s is cut to 10 s, which makes 5
    // game seconds.
    EXPECT_FLOAT_EQ(GetGameDelta(), 10.0f * 0.5f);
    Frame(250);
    EXPECT_FLOAT_EQ(GetFrameSeconds(), 0.25f);
}

TEST_F(ClockTest, TimerWrapStillGivesTheTrueStep) {
    // 256 ms before the counter wraps, so the next reading is smaller than this one.
    g_now = 0xFFFFFF00u;
    UpdateGameClock();
    g_now = 0x00000064u; // 0x100 + 0x64 = 356 ms later
    UpdateGameClock();
    EXPECT_NEAR(GetFrameSeconds(), 0.356f, 1e-6f);
}

TEST_F(ClockTest, FactorsOfEachLevelAndTheEasedClimbToLevelThree) {
    UpdateGameClock();
    struct Case {
        int level;
        float game, anim, second;
    };
    const Case cases[] = {{1, 0.5f, 1.0f, 0.1f}, {2, 5.0f, 1.5f, 1.0f}, {0, 0.0f, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SetGameSpeed(c.level);
        Frame(100);
        EXPECT_FLOAT_EQ(GetGameDelta(), c.game * 0.1f) << c.level;
        EXPECT_FLOAT_EQ(GetAnimDelta(), c.anim * 0.1f) << c.level;
        EXPECT_FLOAT_EQ(GetSecondDelta(), c.second * 0.1f) << c.level;
    }

    // The loop above ended on level 0; one frame at level 1 has the clock running again before the
    // climb.
    SetGameSpeed(1);
    Frame(100);
    SetGameSpeed(3);
    // The first fast frame starts at a fifth of 150, then grows 10 % per real second.
    EXPECT_NEAR(Frame(100), 30.0f * std::pow(1.1f, 0.1f), 1e-3f);
    float factor = 0.0f;
    for (int i = 0; i < 10; ++i) factor = Frame(100);
    EXPECT_NEAR(factor, 30.0f * std::pow(1.1f, 1.1f), 1e-2f); // about 33 after a second
    EXPECT_FLOAT_EQ(GetAnimDelta(), 2.0f * 0.1f);             // the others are taken at once
    // Reaching 150 from 30 takes ln 5 / ln 1.1, about 16.9 s. These frames bring the climb to 16.1
    // s, a factor near 139, and the next twenty to 18.1 s.
    for (int i = 0; i < 150; ++i) factor = Frame(100);
    EXPECT_LT(factor, 150.0f); // still climbing at 16 s
    for (int i = 0; i < 20; ++i) factor = Frame(100);
    EXPECT_FLOAT_EQ(factor, 150.0f); // there by 18 s
    SetGameSpeed(2);
    EXPECT_FLOAT_EQ(Frame(100), 5.0f); // going down is immediate
}

TEST_F(ClockTest, HeldTabGivesLevelThreeWithoutChangingTheChosenLevel) {
    UpdateGameClock();
    SetGameSpeed(1);
    g_tabHeld = true;
    EXPECT_EQ(GetGameSpeed(), 3);
    EXPECT_EQ(GetChosenGameSpeed(), 1);
    // Tab eases in like a chosen level 3, starting from 30; letting go drops straight back to 0.5.
    EXPECT_NEAR(Frame(100), 30.0f * std::pow(1.1f, 0.1f), 1e-3f);
    g_tabHeld = false;
    EXPECT_EQ(GetGameSpeed(), 1);
    EXPECT_FLOAT_EQ(Frame(100), 0.5f);
}

TEST_F(ClockTest, FreezeStopsOnlyTheGameClock) {
    UpdateGameClock();
    SetGameSpeed(1);
    FreezeGameTime();
    Frame(50);
    EXPECT_EQ(GetGameDelta(), 0.0f);
    EXPECT_GT(GetAnimDelta(), 0.0f);
    EXPECT_GT(GetSecondDelta(), 0.0f);
    Frame(50);
    EXPECT_EQ(GetGameDelta(), 0.0f); // 0.1 s of freeze used up by this frame
    Frame(50);
    EXPECT_GT(GetGameDelta(), 0.0f);
}

TEST_F(ClockTest, OneShotFastForwardEndsOnTheScenarioEvent) {
    Scenario scenario;
    Game game; // the scenario hears the game's events
    game.scenario = &scenario;
    // Level 4 is stored as level 3 that falls back to 1 at the event. A plain level 3, set below,
    // ignores the same event.
    SetGameSpeed(4);
    EXPECT_EQ(GetChosenGameSpeed(), 3);
    RaiseScenarioEvent(EVENT_BUILDING_FINISHED, 3);
    EXPECT_EQ(GetChosenGameSpeed(), 1);
    SetGameSpeed(3);
    RaiseScenarioEvent(EVENT_BUILDING_FINISHED, 3);
    EXPECT_EQ(GetChosenGameSpeed(), 3);
}

TEST_F(ClockTest, AnimationClockWrapsAndReportsPhaseChanges) {
    UpdateGameClock();
    SetGameSpeed(1);
    Frame(10000);
    EXPECT_NEAR(GetAnimTime(), 10.0, 1e-4);
    // 10 s at 50 a second is 500, which leaves 140 after one full turn of 360.
    EXPECT_EQ(GetAnimPhase(), int(std::fmod(10.0 * 50.0, 360.0)));
    EXPECT_TRUE(IsAnimPhaseChanged());
    SetGameSpeed(0);
    Frame(100);
    EXPECT_FALSE(IsAnimPhaseChanged());
    SetGameSpeed(3);
    for (int i = 0; i < 901; ++i) Frame(10000); // 2 x 10 s x 901 is past 18000
    EXPECT_LT(GetAnimTime(), 18000.0);
}

TEST(MissionStart, StartDaysOfChapters) {
    for (int chapter = 0; chapter <= 20; ++chapter)
        EXPECT_EQ(MissionStartDay(chapter), (chapter * 47) % 360) << chapter;
    // Fixed values check the formula independently: 8 x 47 = 376 wraps to 16, and 20 x 47 = 940 to
    // 220.
    EXPECT_EQ(MissionStartDay(1), 47);
    EXPECT_EQ(MissionStartDay(2), 94);
    EXPECT_EQ(MissionStartDay(8), 16);
    EXPECT_EQ(MissionStartDay(20), 220);
}

// The pause conditions that live in the game and the HUD.
class PauseTest : public ClockTest {
protected:
    void SetUp() override {
        ClockTest::SetUp();
        root = new UIRoot;
        game = new Game;
        hud = CreateGameAndHUD();
        SetInterfaceHoldQuery(InterfaceHoldsGameTime);
    }
    void TearDown() override {
        delete game;
        delete root;
        ClearHUD();
        // Removed so that later clock tests don't ask about a HUD that is gone.
        SetInterfaceHoldQuery(nullptr);
        ClockTest::TearDown();
    }
    UIRoot* root = nullptr;
    Game* game = nullptr;
    HUD* hud = nullptr;
};

TEST_F(PauseTest, PanelsPopupAndOrderModesStopEveryClock) {
    UpdateGameClock();
    SetGameSpeed(2);
    Frame(100);
    ASSERT_GT(GetGameDelta(), 0.0f);
    for (int which = 0; which < 3; ++which) {
        if (which == 0) hud->ShowPanel(PanelPage(3));
        if (which == 1) hud->ShowPopupMenu("menu");
        if (which == 2) game->orderMode = ORDER_CARAVAN_ROUTE;
        EXPECT_TRUE(IsGamePaused()) << which;
        EXPECT_EQ(GetGameSpeed(), 0) << which;
        Frame(100);
        EXPECT_EQ(GetGameDelta(), 0.0f) << which;
        EXPECT_EQ(GetAnimDelta(), 0.0f) << which;
        EXPECT_EQ(GetSecondDelta(), 0.0f) << which;
        // All three holds are lifted after each pass, so each one is shown to stop the clocks by
        // itself.
        hud->ShowPanel(PANEL_NONE);
        hud->HidePopupMenu();
        game->orderMode = ORDER_NONE;
        EXPECT_FALSE(IsGamePaused()) << which;
        EXPECT_EQ(GetChosenGameSpeed(), 2);
    }
}

TEST_F(PauseTest, PlayTimeCountsWholeSecondsUntilIdleFor300Seconds) {
    game->missionState = MISSION_RUNNING;
    game->UpdatePlayTime(0.6f);
    game->UpdatePlayTime(0.6f);
    EXPECT_EQ(game->playSeconds, 1u);
    EXPECT_NEAR(game->playFraction, 0.2f, 1e-5f);
    // The 0.2 s left over joins in: 298.2 gives 298 whole seconds on top of the first one.
    game->UpdatePlayTime(298.0f); // idle reaches 299.2
    EXPECT_EQ(game->playSeconds, 299u);
    game->UpdatePlayTime(1.0f); // idle 300.2: nothing counts, the fraction is dropped
    EXPECT_EQ(game->playSeconds, 299u);
    EXPECT_EQ(game->playFraction, 0.0f);
    // Without this the idle count would stay above 300 and the next 1.5 s would add nothing.
    game->ResetIdleTime();
    game->UpdatePlayTime(1.5f);
    EXPECT_EQ(game->playSeconds, 300u);
    game->missionState = MISSION_LOST; // the title screen counts nothing
    game->UpdatePlayTime(5.0f);
    EXPECT_EQ(game->playSeconds, 300u);
}

} // namespace
