#include <gtest/gtest.h>

#include "platform/app/framework.h"
#include "render/renderer.h"
#include "shell/callbacks.h"
#include "shell/settings.h"
#include "shell/ui_scale.h"

#include <filesystem>

namespace {

// The start the program makes: its callbacks and error handler, the framework and its window,
// and the options as a fresh store gives them.
void StartProgramWindow() {
    char program[] = "kelvarine";
    char* argv[] = {program, nullptr};
    FrameworkSetCallbacks(ProgramCallbacks());
    FrameworkSetErrorHandler(ReportFrameworkError);
    ASSERT_TRUE(FrameworkInit(1, argv, true, false, false));
    ASSERT_TRUE(FrameworkCreateWindow("Kelvarine"));
    ResetOptionsStore();
}

// Settings that pass the reader's checks but that the device still refuses
// (a back buffer larger than any the driver makes) must not lock the player
// out: one more try with the defaults.
TEST(DeviceCreation, FallsBackToTheDefaultsOnce) {
    ASSERT_NO_FATAL_FAILURE(StartProgramWindow());
    FrameworkOverrides().windowed = true;
    FrameworkOverrides().width = 1 << 20;
    FrameworkOverrides().height = 1 << 20;

    EXPECT_TRUE(CreateDeviceWithFallback());
    ASSERT_NE(FrameworkGetDevice(), nullptr);
    EXPECT_EQ(FrameworkGetBackBufferWidth(), 1024);
    EXPECT_EQ(FrameworkGetBackBufferHeight(), 768);
    EXPECT_EQ(FrameworkGetExitCode(), 0);
    EXPECT_EQ(BackBufferSize.x, 1024);
    EXPECT_EQ(GetAppDevice(), FrameworkGetDevice());

    FrameworkShutdown();
    EXPECT_EQ(GetAppDevice(), nullptr);
    ResetOptionsStore();
    ResetUIScale();
}

// Changing the display mode or multisampling from the options keeps the one
// device and the render context bound to it; only size-dependent state follows.
TEST(DeviceCreation, ModeChangesKeepTheRenderContext) {
    ASSERT_NO_FATAL_FAILURE(StartProgramWindow());
    FrameworkOverrides().windowed = true;
    ASSERT_TRUE(CreateDeviceWithFallback());
    Device* device = GetAppDevice();
    auto* renderer = new CRenderer();

    DeviceSettings settings = FrameworkGetDeviceSettings();
    settings.multisampleType = 4;
    settings.width = 800;
    settings.height = 600;
    EXPECT_TRUE(FrameworkCreateDeviceFromSettings(settings));
    EXPECT_EQ(GetAppDevice(), device);
    EXPECT_EQ(GetRenderer(), renderer);
    EXPECT_EQ(BackBufferSize.x, 800);
    EXPECT_NEAR(UIScale, 670.0f / 600.0f, 1e-5);

    FrameworkShutdown(); // destroying the device deletes the render context
    EXPECT_EQ(GetRenderer(), nullptr);
    ResetOptionsStore();
    ResetUIScale();
}

// Without a settings file the first device is full screen at the desktop's size, and the
// windowed switch still wins with the usual window.
TEST(DeviceCreation, FirstRunTakesTheDesktopSizeUnlessWindowed) {
    for (const bool windowedSwitch : {false, true}) {
        ASSERT_NO_FATAL_FAILURE(StartProgramWindow());
        LoadSettingsFrom(std::filesystem::path(KELV_BINARY_DIR) / "no-such-folder" /
                         "settings.ini");
        ASSERT_TRUE(IsFirstRun());
        FrameworkOverrides().windowed = windowedSwitch;
        int deskW = 0, deskH = 0;
        ASSERT_TRUE(GetAdapterDesktopSize(0, deskW, deskH));

        ASSERT_TRUE(CreateDeviceWithFallback());
        const DeviceSettings settings = FrameworkGetDeviceSettings();
        EXPECT_EQ(settings.windowed, windowedSwitch);
        EXPECT_EQ(settings.width, windowedSwitch ? 1024 : deskW);
        EXPECT_EQ(settings.height, windowedSwitch ? 768 : deskH);

        FrameworkShutdown();
        FrameworkOverrides().windowed = false;
        ResetOptionsStore();
        ResetUIScale();
    }
}

} // namespace
