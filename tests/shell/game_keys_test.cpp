#include <gtest/gtest.h>

#include "missions/goal_list.h"
#include "platform/app/keys.h"
#include "render/camera.h"
#include "shell/frame.h"
#include "shell/game_keys.h"
#include "shell/key_press.h"
#include "shell/input.h"
#include "ui/help_library.h"
#include "ui/hud.h"
#include "ui/ui_root.h"
#include "world/game_clock.h"

namespace {

void Release(int key) {
    const InputEvent e{INPUT_KEY_RELEASED, 0, key};
    GameInputHandler(&e);
}

void Wheel(int value) {
    const InputEvent e{INPUT_WHEEL, value, 0};
    GameInputHandler(&e);
}

// A UI tree with a HUD, as state 5 leaves it, without a Game.
class GameKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameClockState();
        ClearKeysHeld();
        UIHidden = false;
        PointerOverUI = false;
        FrameWheelTotal = 0;
        root = new UIRoot();
        hud = CreateGameAndHUD();
        GetMapCam().ResetView();
        GetLocCam().Reset(false);
    }
    void TearDown() override {
        root->Destroy();
        delete root;
        ClearHUD();
        ClearKeysHeld();
        ResetGameClockState();
        UIHidden = false;
    }

    UIRoot* root = nullptr;
    HUD* hud = nullptr;
};

TEST_F(GameKeysTest, EscapeWalksTheMenus) {
    struct {
        int pageBefore;
        int backPage;
        int pageAfter;
    } cases[] = {
        {-1, -1, MENU_INMISSION},                    // nothing open: the in-mission menu
        {MENU_TITLE, -1, MENU_TITLE},                // the title stays
        {MENU_INMISSION, 4, -1},                     // the in-mission menu closes
        {MENU_SAVE, MENU_INMISSION, MENU_INMISSION}, // other pages go back
        {MENU_HELP, MENU_TITLE, MENU_TITLE},
    };
    for (const auto& c : cases) {
        hud->OpenMenuReturnTo(c.pageBefore, c.backPage);
        Press(KEY_ESCAPE);
        EXPECT_EQ(hud->GetMenuPage(), c.pageAfter) << "from page " << c.pageBefore;
        EXPECT_EQ(RequestedUISound(), 5);
    }
}

TEST_F(GameKeysTest, TabTogglesTheUIOnlyWithControl) {
    SetGameSpeed(0);
    SetKeyHeld(vk::LControl, true);
    Press(KEY_TAB);
    EXPECT_TRUE(UIHidden);
    EXPECT_EQ(GetChosenGameSpeed(), 0);
    Press(KEY_TAB);
    EXPECT_FALSE(UIHidden);
    SetKeyHeld(vk::LControl, false);
    // Tab alone sets speed 1, even when paused.
    Press(KEY_TAB);
    EXPECT_FALSE(UIHidden);
    EXPECT_EQ(GetChosenGameSpeed(), 1);
}

TEST_F(GameKeysTest, SpeedKeysAndPause) {
    struct {
        int key;
        int speed;
    } cases[] = {{KeyF(2), 2}, {KeyF(3), 3}, {KeyF(1), 1}};
    for (const auto& c : cases) {
        Press(c.key);
        EXPECT_EQ(GetChosenGameSpeed(), c.speed);
    }
    Press(KeyF(3));
    Press(KeyLetter('P'));
    EXPECT_EQ(GetGameSpeed(), 0);
    // P on a paused game resumes at speed 1, not at the previous speed.
    Press(KeyLetter('P'));
    EXPECT_EQ(GetGameSpeed(), 1);
}

TEST_F(GameKeysTest, CategoryKeysOnlyForVisibleTabs) {
    // The side bar's tab buttons stand in the HUD's tab container, hidden until offered.
    ASSERT_NE(hud->categoryTabs, nullptr);
    ASSERT_GE(hud->categoryTabs->Children().size(), 10u);
    for (UIRect* tab : hud->categoryTabs->Children()) tab->visible = false;
    Press(KeyDigit(2));
    EXPECT_EQ(hud->sideBarPage, -1);
    hud->categoryTabs->Children()[2]->visible = true;
    Press(KeyDigit(2));
    EXPECT_EQ(hud->sideBarPage, 2);
    Press(KeyDigit(6)); // not a category key
    EXPECT_EQ(hud->sideBarPage, 2);
}

TEST_F(GameKeysTest, WheelZoomsUnlessOverTheUIButAlwaysCounts) {
    const Matrix mapView = GetMapCam().targetView;
    Wheel(WHEEL_AWAY);
    EXPECT_EQ(GetMapCam().targetView, mapView); // the map view zooms, not the camera
    EXPECT_EQ(FrameWheelTotal, -1);

    PointerOverUI = true;
    Wheel(WHEEL_TOWARD);
    Wheel(WHEEL_TOWARD);
    EXPECT_EQ(FrameWheelTotal, 1);

    // Page Up and Page Down are wheel steps too.
    PointerOverUI = false;
    Press(KEY_PAGEUP);
    EXPECT_EQ(FrameWheelTotal, 0);
    Press(KEY_PAGEDOWN);
    EXPECT_EQ(FrameWheelTotal, 1);
}

TEST_F(GameKeysTest, WheelStepsTheGoalGroupsOnTheGoalsPage) {
    GoalList goals;
    goals.AddGroup("first", -1, -1, -1, -1);
    goals.AddGroup("second", -1, -1, -1, -1);
    goals.AddGroup("waiting", -1, -1, -1, -1)->countdown = 30;
    goals.Tick(); // the first two open
    goals.selectedGroup = 0;
    hud->ShowPanel(PanelPage(9));
    Wheel(WHEEL_TOWARD);
    EXPECT_EQ(goals.selectedGroup, 1);
    Wheel(WHEEL_TOWARD);
    EXPECT_EQ(goals.selectedGroup, 0) << "past the waiting group, round to the first";
    Wheel(WHEEL_AWAY);
    EXPECT_EQ(goals.selectedGroup, 1);
}

TEST_F(GameKeysTest, GoalsKeyOpensAndClosesThePanel) {
    Press(KeyLetter('Q'));
    EXPECT_EQ(hud->panelPage, -1); // no goal list at all
    GoalList goals;
    goals.AddGroup("only", -1, -1, -1, -1);
    Press(KeyLetter('Q'));
    EXPECT_EQ(hud->panelPage, -1) << "a group that has not opened yet is not shown";
    goals.Tick();
    Press(KeyLetter('Q'));
    EXPECT_EQ(hud->panelPage, 9);
    EXPECT_EQ(goals.selectedGroup, 0);
    hud->OpenMenu(MENU_INMISSION);
    hud->ShowPanel(PANEL_NONE);
    Press(KeyLetter('Q')); // a menu page is open: nothing
    EXPECT_EQ(hud->panelPage, -1);
}

TEST_F(GameKeysTest, InfoKeyOpensTheTopicOfTheShownTooltip) {
    HelpLibrary help;
    HelpTopic topic;
    topic.index = 7;
    hud->tooltip.shown = true;
    hud->tooltip.topic = &topic;

    SetKeyHeld(vk::RControl, true);
    Release(KeyLetter('I'));
    EXPECT_EQ(hud->GetMenuPage(), -1);
    SetKeyHeld(vk::RControl, false);

    Release(KeyLetter('I'));
    EXPECT_EQ(hud->GetMenuPage(), MENU_HELP);
    EXPECT_EQ(help.CurrentTopic(), 7);
    // Again on the help page: back to the remembered page (none here: closed).
    Release(KeyLetter('I'));
    EXPECT_EQ(hud->GetMenuPage(), -1);
    // Pressing I does nothing; only the release acts.
    Press(KeyLetter('I'));
    EXPECT_EQ(hud->GetMenuPage(), -1);
}

} // namespace
