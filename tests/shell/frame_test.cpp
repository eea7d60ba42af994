#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/recording_device.h"
#include "render/immediate_draw.h"
#include "render/render_flags.h"
#include "render/render_map.h"
#include "render/textures.h"

#include "shell/app_root.h"
#include "shell/frame.h"
#include "shell/game_main.h"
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
    // More than five lines: the stream ages them.
    for (const char* text : {"a", "b", "c", "d", "e", "still ageing"}) AddMessage(text);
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
    // Over an open page the pointer is over the interface; with the pages closed, over nothing.
    // (Without tables the first mission is over at once and keeps its goals on the panel, so the
    // pointer goes to the map's edge beside it.)
    Frames(1);
    EXPECT_TRUE(PointerOverUI);
    GetHUD()->OpenMenu(MENU_NONE);
    MousePosition = {30, 400}; // over the map, clear of the bars and the panel
    PointerOverUI = true;
    Frames(1);
    EXPECT_FALSE(PointerOverUI);
}

// The frame's steps as the recording device saw them: the named steps, the clears ("clear" of colour
// and depth, "depth clear") and, folded into one, each run of draws.
std::vector<std::string> Steps(const RecordingDevice& device) {
    std::vector<std::string> steps;
    for (const RecordedCall& call : device.Calls()) {
        switch (call.kind) {
            case CallKind::Marker: steps.emplace_back(call.name); break;
            case CallKind::Clear:
                steps.emplace_back(call.a & ClearFlag::Target ? "clear" : "depth clear");
                break;
            case CallKind::DrawPrimitive:
            case CallKind::DrawIndexedPrimitive:
            case CallKind::DrawPrimitiveUP:
            case CallKind::DrawIndexedPrimitiveUP:
                if (steps.empty() || steps.back() != "draws") steps.emplace_back("draws");
                break;
            default: break;
        }
    }
    return steps;
}

using Steps_ = std::vector<std::string>;

class FrameOrderTest : public GameUpdateTest {
protected:
    void SetUp() override {
        GameUpdateTest::SetUp();
        ImmediateDraw::ResetForTests();
        ImmediateDraw::SetDevice(&device);
        ImmediateDraw::Init();
        Texturehandler::SetInstance(&textures);
        GetRenderMap()->SetSize(4, 4);
        ShadersEnabled = true;
        UIHidden = false;
    }
    void TearDown() override {
        ImmediateDraw::EndHook = nullptr;
        ImmediateDraw::ResetForTests();
        Texturehandler::SetInstance(nullptr);
        ShadersEnabled = true;
        UIHidden = false;
        GameUpdateTest::TearDown();
        CancelUISound(); // the view changes asked for their sound; no later test should hear it
    }

    static void ShowMenuAndInterface(bool menuOpen, bool interfaceHidden) {
        if (menuOpen)
            GetHUD()->OpenMenu(MENU_INMISSION);
        else
            GetHUD()->OpenMenuReturnTo(-1, -1);
        UIHidden = interfaceHidden;
    }

    RecordingDevice device;
    Texturehandler textures{&device};
};

// The game update's steps in order; an open menu page leaves out the game, a hidden interface the
// pointer.
TEST_F(FrameOrderTest, GameUpdateRunsItsStepsInOrder) {
    const struct {
        bool menu, hidden;
        Steps_ steps;
    } cases[] = {
        {false, false, {"clock", "play time", "app root", "pointer", "game"}},
        {true, false, {"clock", "play time", "app root", "pointer"}},
        {false, true, {"clock", "play time", "app root", "game"}},
    };
    for (const auto& c : cases) {
        ShowMenuAndInterface(c.menu, c.hidden);
        device.ClearLog();
        GameUpdate();
        EXPECT_EQ(Steps(device), c.steps) << "menu " << c.menu << " hidden " << c.hidden;
    }
}

void TurnShadersOff() { ShadersEnabled = false; }

// The game frame: the sky is drawn before the depth clear and only in the location view; the light
// vectors are set only with shaders; bloom follows the shader switch as it stood when the scene
// began, even when the scene turns it off; a hidden interface is not drawn unless a menu page is
// open, and then the menu page is all there is.
TEST_F(FrameOrderTest, GameFrameRunsItsStepsInOrder) {
    const struct {
        const char* what;
        bool location, shaders, offDuringScene, menu, hidden;
        Steps_ steps;
    } cases[] = {
        {"location view",
         true,
         true,
         false,
         false,
         false,
         {"clear", "lhtDir", "sky", "draws", "depth clear", "gLgtWS", "shadow pass", "scene pass",
          "draws", "bloom", "interface", "tooltip"}},
        {"world map without shaders",
         false,
         false,
         false,
         false,
         false,
         {"clear", "depth clear", "shadow pass", "scene pass", "draws", "interface", "tooltip"}},
        {"shaders turned off by the scene",
         true,
         true,
         true,
         false,
         false,
         {"clear", "lhtDir", "sky", "depth clear", "shadow pass", "scene pass", "draws", "bloom",
          "interface", "tooltip"}},
        {"interface hidden",
         false,
         true,
         false,
         false,
         true,
         {"clear", "lhtDir", "depth clear", "gLgtWS", "shadow pass", "scene pass", "draws",
          "bloom"}},
        {"interface hidden under a menu page",
         true,
         true,
         false,
         true,
         true,
         {"clear", "interface", "tooltip"}},
    };
    Game* game = GetGame();
    for (const auto& c : cases) {
        game->viewMode = c.location ? VIEW_LOCATION : VIEW_WORLDMAP;
        game->selectedCell = 5;
        ShadersEnabled = c.shaders;
        // The sky's primitives go to the hook instead of the device, and the hook turns shaders off.
        ImmediateDraw::EndHook = c.offDuringScene ? &TurnShadersOff : nullptr;
        ShowMenuAndInterface(c.menu, c.hidden);
        device.ClearLog();
        ASSERT_TRUE(device.BeginScene());
        ImmediateDraw::DrawingEnabled = true;
        RenderGameFrame();
        ImmediateDraw::DrawingEnabled = false;
        device.EndScene();
        Steps_ steps = Steps(device);
        // Past the scene only the named steps count: what the interface draws is its own affair.
        const auto firstInterface = std::find(steps.begin(), steps.end(), "interface");
        steps.erase(std::remove(firstInterface, steps.end(), "draws"), steps.end());
        EXPECT_EQ(steps, c.steps) << c.what;
    }
}

} // namespace
