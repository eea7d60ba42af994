/*
 * Checks how framework errors become texts and exit codes, how saved options reach the device
 * settings, and how an SDL key event travels through the message procedure. The last two work on
 * state that outlives a single test: the options store, the once-only application of options, the
 * application state and the table of held keys. Each of them therefore runs the reset functions
 * before its first check and again at its end.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "shell/callbacks.h"
#include "shell/frame.h"
#include "shell/settings.h"

namespace {

TEST(FrameworkErrors, TextIdsAndExitCodes) {
    struct {
        FrameworkError error;
        int id;
        int exitCode;
    } cases[] = {
        {FrameworkError::NoGraphics, 10001, 2},
        {FrameworkError::NoCompatibleDeviceRemote, 10009, 3},
        {FrameworkError::NoCompatibleDevice, 10010, 3},
        {FrameworkError::MediaNotFound, 10003, 4},
        {FrameworkError::NonZeroRefCount, 10004, 5},
        {FrameworkError::CreatingDevice, 10005, 6},
        {FrameworkError::ResettingDevice, 10006, 7},
        {FrameworkError::CreatingDeviceObjects, 10007, 8},
        {FrameworkError::ResettingDeviceObjects, 10008, 9},
        {FrameworkError::IncorrectVersion, 10002, 10},
    };
    // The text id does not determine the exit code: 10009 and 10010 both end in 3, while 10002
    // ends in 10. Each pair is checked in the lookup and again in the report built for the same
    // error.
    for (const auto& c : cases) {
        const FrameworkErrorText entry = ErrorTextFor(c.error);
        EXPECT_EQ(entry.textId, c.id);
        EXPECT_EQ(entry.exitCode, c.exitCode);
        const FrameworkErrorReport report = ReportFrameworkError(c.error);
        EXPECT_EQ(report.exitCode, c.exitCode);
        EXPECT_EQ(report.text, entry.text);
        EXPECT_TRUE(report.showBox);
    }
    EXPECT_EQ(ErrorTextFor(FrameworkError::CreatingDevice).text,
              std::string("Failed creating the graphics device."));
    // Kept out of the table because the loop expects a message box for every entry, and this error
    // shows none.
    const FrameworkErrorReport other = ReportFrameworkError(FrameworkError::Other);
    EXPECT_EQ(other.exitCode, 1);
    EXPECT_FALSE(other.showBox);
    EXPECT_EQ(LookupText(10000, "Kelvarine"), "Kelvarine");
}

TEST(DeviceSettingsCall, AppliesTheSavedOptionsOnTheFirstCallOnly) {
    ResetOptionsStore();
    // Makes the next call count as the first, even if something earlier in the process has already
    // used it up.
    RearmModifyDeviceSettings();
    ASSERT_TRUE(ApplySettingsText("CLIPTOWINDOW 1\nREFRESHRATE 75\nMULTISAMPLE 4\n"));
    DeviceSettings settings;
    const DeviceCaps caps;
    EXPECT_TRUE(ModifyDeviceSettings(settings, caps));
    EXPECT_TRUE(settings.clipToWindow);
    EXPECT_EQ(settings.refreshRate, 75);
    EXPECT_EQ(settings.multisampleType, 4);

    // The store still holds 1, 75 and 4, but nothing has rearmed the call, so these settings keep
    // their own multisample value of 2.
    DeviceSettings later;
    later.multisampleType = 2;
    EXPECT_TRUE(ModifyDeviceSettings(later, caps));
    EXPECT_FALSE(later.clipToWindow);
    EXPECT_EQ(later.refreshRate, 0);
    EXPECT_EQ(later.multisampleType, 2);

    // -1 keeps what the settings hold.
    ResetOptionsStore();
    RearmModifyDeviceSettings();
    DeviceSettings kept;
    kept.clipToWindow = true;
    kept.refreshRate = 60;
    kept.multisampleType = 8;
    EXPECT_TRUE(ModifyDeviceSettings(kept, caps));
    EXPECT_TRUE(kept.clipToWindow);
    EXPECT_EQ(kept.refreshRate, 60);
    EXPECT_EQ(kept.multisampleType, 8);
    // Zero is a real choice, unlike -1, so it must turn the true left above into false once the
    // call is rearmed.
    ASSERT_TRUE(ApplySettingsText("CLIPTOWINDOW 0\n"));
    RearmModifyDeviceSettings();
    EXPECT_TRUE(ModifyDeviceSettings(kept, caps));
    EXPECT_FALSE(kept.clipToWindow);
    ResetOptionsStore();
    RearmModifyDeviceSettings();
}

} // namespace

#include <SDL.h>

#include "platform/app/keys.h"
#include "shell/input.h"
#include "shell/startup.h"

namespace {

std::vector<InputEvent> g_received;
// Copies the event, so it can be examined after the handler has returned.
void Receive(const InputEvent* e) { g_received.push_back(*e); }

SDL_Event KeyEvent(Uint32 type, SDL_Scancode scancode) {
    // Zeroes the fields the test does not set, such as modifiers and repeat.
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    return e;
}

TEST(MessageProcedure, KeysFeedTheHeldTableThenSkipOrGame) {
    ClearKeysHeld();
    ResetStartup();
    ResetInputState();
    g_received.clear();
    InputCallback = Receive;

    // Loading: a key only cuts the holds, and is held all the same.
    AppState = 3;
    EXPECT_FALSE(MsgProc(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LCTRL)));
    EXPECT_TRUE(StartupSkip);
    EXPECT_TRUE(IsKeyHeld(vk::Control));
    EXPECT_TRUE(g_received.empty());

    // Running: keys reach the game's handler.
    AppState = 7;
    EXPECT_FALSE(MsgProc(KeyEvent(SDL_KEYUP, SDL_SCANCODE_LCTRL)));
    EXPECT_FALSE(IsKeyHeld(vk::Control));
    // The list was still empty after the key press, so this one event is the release. It names the
    // left key, while the held table is asked for the general Control key.
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].kind, INPUT_KEY_RELEASED);
    EXPECT_EQ(g_received[0].key, KEY_LCONTROL);

    ResetStartup();
    ResetInputState();
    ClearKeysHeld();
}

} // namespace
