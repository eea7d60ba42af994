// The framework's life cycle under SDL's offscreen driver: callbacks in order, the constant frame
// time and frame limit that scripted runs use, resize handling and the error routine.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/framework.h"

namespace {

// These tests drive the framework through its free functions and judge it by the order of the
// callbacks. A test installs callbacks that append to the shared g_log, then runs init, window and
// device creation in that order, either through Start or by hand. FrameworkStep or
// FrameworkMainLoop then processes events and frames, and the log or the getters are compared with
// what is expected. The fixture shuts the framework down after each test, while the FrameTimer
// test at the end needs no framework at all.
std::vector<std::string> g_log;

FrameworkCallbacks LoggingCallbacks() {
    FrameworkCallbacks cb;
    cb.deviceCreated = [](Device&, const BackBufferDesc& d) {
        g_log.push_back("created " + std::to_string(d.width) + "x" + std::to_string(d.height));
        return true;
    };
    cb.deviceReset = [](Device&, const BackBufferDesc& d) {
        g_log.push_back("reset " + std::to_string(d.width) + "x" + std::to_string(d.height));
        return true;
    };
    cb.deviceLost = [] { g_log.push_back("lost"); };
    cb.deviceDestroyed = [] { g_log.push_back("destroyed"); };
    cb.frameMove = [](double time, float elapsed) {
        // Two decimals keep the log text predictable: a step of 0.25 gives "move 0.25 0.25", then
        // "move 0.50 0.25".
        char buf[64];
        std::snprintf(buf, sizeof buf, "move %.2f %.2f", time, elapsed);
        g_log.push_back(buf);
    };
    cb.frameRender = [](Device& d, double, float) {
        d.Clear(ClearFlag::Target, 0xFF000000, 1.0f, 0);
        g_log.push_back("render");
    };
    return cb;
}

// The && chain stops at the first stage that fails, so a false result can mean that no window or
// device was tried. The log is cleared before anything runs, so after a successful start it begins
// with the creation entries.
bool Start(std::vector<const char*> args, int w = 320, int h = 240) {
    g_log.clear();
    FrameworkSetCallbacks(LoggingCallbacks());
    std::vector<char*> argv;
    std::vector<std::string> storage(args.begin(), args.end());
    storage.insert(storage.begin(), "test");
    // Pointers are taken only once storage is complete, because the insert at the front moves the
    // strings and would leave earlier pointers stale. They last until Start returns.
    for (auto& s : storage) argv.push_back(s.data());
    return FrameworkInit(int(argv.size()), argv.data(), true, true) &&
           FrameworkCreateWindow("Framework test") && FrameworkCreateDevice(-1, true, w, h);
}

class FrameworkTest : public ::testing::Test {
protected:
    // Shutdown comes first, while the logging callbacks are still installed. The handlers are then
    // emptied because some tests capture their own locals by reference, and those must not be
    // called in a later test.
    void TearDown() override {
        FrameworkShutdown();
        FrameworkSetErrorHandler({});
        FrameworkSetCallbacks({});
    }
};

TEST_F(FrameworkTest, RunsFramesWithAConstantTimeAndQuitsAfterFrameN) {
    ASSERT_TRUE(
        Start({"-windowed", "-noerrormsgboxes", "-constantframetime:0.25", "-quitafterframe:3"}));
    FrameworkMainLoop();
    EXPECT_EQ(FrameworkGetFrameCount(), 3u);
    // The clock advances before each move, so three frames of 0.25 end at 0.75 rather than 0.50.
    // The values are exact in binary.
    EXPECT_DOUBLE_EQ(FrameworkGetTime(), 0.75);
    EXPECT_EQ(FrameworkGetExitCode(), 0);
    // Shutting down here, not just in TearDown, puts "lost" and "destroyed" into the log before it
    // is compared.
    FrameworkShutdown();
    const std::vector<std::string> expected = {
        "created 320x240", "reset 320x240",  "move 0.25 0.25", "render", "move 0.50 0.25",
        "render",          "move 0.75 0.25", "render",         "lost",   "destroyed"};
    EXPECT_EQ(g_log, expected);
}

TEST_F(FrameworkTest, SizeSwitchesOverrideTheProgramsChoice) {
    // The program asks for 1024x768, so a back buffer of 200x150 can only come from the switches.
    ASSERT_TRUE(Start({"-fullscreen", "-windowed", "-width:200", "-height:150", "-noerrormsgboxes"},
                      1024, 768));
    EXPECT_TRUE(FrameworkIsWindowed()); // -windowed wins over -fullscreen
    EXPECT_EQ(FrameworkGetBackBufferWidth(), 200);
    EXPECT_EQ(FrameworkGetBackBufferHeight(), 150);
    EXPECT_EQ(FrameworkGetDevice()->GetViewport().width, 200);
}

TEST_F(FrameworkTest, FullScreenDefaultUnlessTheWindowedSwitchIsGiven) {
    // The settings code forces full screen when it finds no settings file (before the device).
    ForceFullScreenDefault();
    ASSERT_TRUE(Start({"-noerrormsgboxes"}, 0, 0));
    int deskW = 0, deskH = 0;
    ASSERT_TRUE(GetAdapterDesktopSize(0, deskW, deskH));
    EXPECT_FALSE(FrameworkIsWindowed());
    EXPECT_EQ(FrameworkGetBackBufferWidth(), deskW); // full screen without a size: the desktop's
    EXPECT_EQ(FrameworkGetBackBufferHeight(), deskH);
    FrameworkShutdown();

    // The full-screen default is set again so that the switch is tried against it, not against
    // whatever the first half left behind.
    ForceFullScreenDefault();
    ASSERT_TRUE(Start({"-windowed", "-noerrormsgboxes"}));
    EXPECT_TRUE(FrameworkIsWindowed());
}

TEST_F(FrameworkTest, ResizeRunsLostThenResetWithoutRecreating) {
    ASSERT_TRUE(Start({"-windowed", "-noerrormsgboxes", "-constantframetime"}));
    Device* before = FrameworkGetDevice();
    ASSERT_TRUE(FrameworkStep());
    // The first frame's entries are dropped, so that entry 0 must come from the resize.
    g_log.clear();
    SDL_SetWindowSize(FrameworkGetWindow(), 400, 300);
    ASSERT_TRUE(FrameworkStep());
    // The log is longer than two entries because the step also runs a frame. The assert guards the
    // indexing below.
    ASSERT_GE(g_log.size(), 2u);
    EXPECT_EQ(g_log[0], "lost");
    EXPECT_EQ(g_log[1], "reset 400x300");
    EXPECT_EQ(FrameworkGetDevice(), before);
    EXPECT_EQ(FrameworkGetBackBufferWidth(), 400);

    // A complete settings record does the same.
    g_log.clear();
    // Starting from the current settings leaves the size as the one difference.
    DeviceSettings s = FrameworkGetDeviceSettings();
    s.width = 256;
    s.height = 128;
    ASSERT_TRUE(FrameworkCreateDeviceFromSettings(s));
    // The whole log can be compared here, since no step runs and so no move or render entries
    // follow.
    EXPECT_EQ(g_log, (std::vector<std::string>{"lost", "reset 256x128"}));
    EXPECT_EQ(FrameworkGetDevice(), before);
    int x, y, w, h;
    FrameworkGetWindowClientRectAtModeChange(x, y, w, h);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 128);
}

TEST_F(FrameworkTest, AltEnterTogglesFullScreenAndBack) {
    ASSERT_TRUE(Start({"-windowed", "-noerrormsgboxes"}, 300, 200));
    int deskW = 0, deskH = 0;
    ASSERT_TRUE(GetAdapterDesktopSize(0, deskW, deskH));
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_RETURN;
    key.key.keysym.mod = KMOD_LALT;
    g_log.clear();
    // SDL copies the event into its queue, so the same key can be pushed again below to toggle
    // back.
    SDL_PushEvent(&key);
    ASSERT_TRUE(FrameworkStep());
    EXPECT_FALSE(FrameworkIsWindowed());
    EXPECT_EQ(FrameworkGetBackBufferWidth(), deskW);
    ASSERT_GE(g_log.size(), 2u);
    EXPECT_EQ(g_log[0], "lost");
    EXPECT_EQ(g_log[1], "reset " + std::to_string(deskW) + "x" + std::to_string(deskH));

    SDL_PushEvent(&key);
    ASSERT_TRUE(FrameworkStep());
    EXPECT_TRUE(FrameworkIsWindowed());
    EXPECT_EQ(FrameworkGetBackBufferWidth(), 300); // the window's size before full screen
    EXPECT_EQ(FrameworkGetBackBufferHeight(), 200);
}

TEST_F(FrameworkTest, CloseAndQuitEventsEndTheLoop) {
    ASSERT_TRUE(Start({"-windowed", "-noerrormsgboxes"}));
    FrameworkCloseWindow();
    // A false result from a step is the signal that the loop should end.
    EXPECT_FALSE(FrameworkStep());
    FrameworkShutdown();

    ASSERT_TRUE(Start({"-windowed", "-noerrormsgboxes"}));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // No frame limit is set, so if the quit event were ignored this call would hang instead of
    // failing an expectation.
    FrameworkMainLoop(); // returns
    SUCCEED();
}

TEST_F(FrameworkTest, MessageCallbackSeesEventsFirstAndCanTakeThem) {
    ASSERT_TRUE(Start({"-windowed", "-noerrormsgboxes"}));
    int seen = 0;
    FrameworkCallbacks cb = LoggingCallbacks();
    cb.message = [&](const SDL_Event& e) {
        if (e.type == SDL_QUIT) {
            ++seen;
            return true; // taken: the framework does not close
        }
        return false;
    };
    // The callbacks are swapped while the device is already running, and the next step must use
    // the new set.
    FrameworkSetCallbacks(cb);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // The step still returns true, which shows that the taken quit event did not close the
    // framework.
    EXPECT_TRUE(FrameworkStep());
    EXPECT_EQ(seen, 1);
}

TEST_F(FrameworkTest, DeviceFailuresGoThroughTheErrorRoutine) {
    std::vector<FrameworkError> errors;
    FrameworkSetErrorHandler([&](FrameworkError e) {
        errors.push_back(e);
        // The report's text is looked for on stderr below, and its 3 becomes the exit code.
        return FrameworkErrorReport{"Could not find a device.", 3, true};
    });
    g_log.clear();
    FrameworkSetCallbacks(LoggingCallbacks());
    char prog[] = "test", nb[] = "-noerrormsgboxes";
    char* argv[] = {prog, nb};
    ASSERT_TRUE(FrameworkInit(2, argv, true, true));
    ASSERT_TRUE(FrameworkCreateWindow("t"));
    testing::internal::CaptureStderr();
    // The callback turns down every device it is offered, which leads to NoCompatibleDevice.
    const bool ok = FrameworkCreateDevice(
        -1, true, 100, 100, [](const DeviceCaps&, Format, Format, bool) { return false; });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    EXPECT_EQ(FrameworkGetDevice(), nullptr);
    EXPECT_EQ(errors, std::vector<FrameworkError>{FrameworkError::NoCompatibleDevice});
    EXPECT_EQ(FrameworkGetExitCode(), 3);
    EXPECT_NE(err.find("Could not find a device."), std::string::npos);
    EXPECT_TRUE(g_log.empty()); // no device callbacks for a device that never was

    // A created callback that fails: the objects error, and the device is released again.
    errors.clear();
    FrameworkCallbacks cb = LoggingCallbacks();
    cb.deviceCreated = [](Device&, const BackBufferDesc&) { return false; };
    FrameworkSetCallbacks(cb);
    testing::internal::CaptureStderr();
    // Init and the window from the first half still stand, so creation can be tried again after a
    // failure.
    EXPECT_FALSE(FrameworkCreateDevice(-1, true, 100, 100));
    // The text is discarded, but the call is needed to end the capture and restore stderr.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, std::vector<FrameworkError>{FrameworkError::CreatingDeviceObjects});
    EXPECT_EQ(FrameworkGetDevice(), nullptr);
}

TEST_F(FrameworkTest, SettingsCallbackCanChangeTheMode) {
    g_log.clear();
    FrameworkSetCallbacks(LoggingCallbacks());
    char prog[] = "test", nb[] = "-noerrormsgboxes";
    char* argv[] = {prog, nb};
    ASSERT_TRUE(FrameworkInit(2, argv, true, true));
    ASSERT_TRUE(FrameworkCreateWindow("t"));
    // The callback edits the settings before the device is made, so the requested 100x100 becomes
    // 160x90.
    ASSERT_TRUE(FrameworkCreateDevice(-1, true, 100, 100, {},
                                      [](DeviceSettings& s, const DeviceCaps& caps) {
                                          EXPECT_GE(caps.pixelShaderMajor, 2);
                                          s.width = 160;
                                          s.height = 90;
                                          return true;
                                      }));
    EXPECT_EQ(FrameworkGetBackBufferWidth(), 160);
    EXPECT_EQ(FrameworkGetBackBufferHeight(), 90);
}

TEST_F(FrameworkTest, DisplaysAreEnumerated) {
    ASSERT_TRUE(Start({"-windowed", "-noerrormsgboxes"}));
    const auto adapters = EnumerateAdapters();
    ASSERT_FALSE(adapters.empty());
    EXPECT_FALSE(adapters[0].modes.empty());
    EXPECT_GT(adapters[0].desktop.width, 0);
    // A mode without a size (the headless display reports one) would be an empty line of the
    // Options resolution list; such a display lists its desktop instead.
    for (const DisplayMode& mode : adapters[0].modes) {
        EXPECT_GT(mode.width, 0);
        EXPECT_GT(mode.height, 0);
    }
    int w = 0, h = 0;
    EXPECT_TRUE(GetAdapterDesktopSize(0, w, h));
    EXPECT_EQ(w, adapters[0].desktop.width);
    // An adapter index out of range gives false here and an empty list below, not an error.
    EXPECT_FALSE(GetAdapterDesktopSize(99, w, h));
    EXPECT_FALSE(EnumerateDeviceCombos(0).empty());
    EXPECT_TRUE(EnumerateDeviceCombos(99).empty());
}

TEST(FrameTimer, StoppedTimeStandsStillAndAdvanceMovesOn) {
    FrameTimer t;
    EXPECT_EQ(t.GetTime(), 0.0);
    t.Reset();
    t.Stop();
    const double a = t.GetTime();
    SDL_Delay(5);
    // The equality is exact although 5 ms have passed, because a stopped timer keeps returning the
    // moment it was stopped.
    EXPECT_EQ(t.GetTime(), a);
    EXPECT_EQ(t.GetElapsedTime(), 0.0);
    t.Advance(2.0);
    EXPECT_NEAR(t.GetTime(), a + 2.0, 1e-6);
    t.Start();
    // The timer is running again, so only a lower bound can be checked: stopped at 0.5, it reads
    // at least 2.5.
    EXPECT_GE(t.GetTime(), a + 2.0);
    EXPECT_GT(GetPerformanceFrequency(), 0u);
}

} // namespace
