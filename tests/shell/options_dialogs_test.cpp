// The Options and Sandbox Setup dialogs: messages while open, F2, the settings file on closing,
// sound applied at once, the resolution filter, the sandbox choices, and the texts from numbers.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "missions/scenario.h"
#include "world/game.h"
#include "missions/temp_home.h"
#include "shell/options_dialogs.h"
#include "shell/settings.h"
#include "sound/sound_options.h"

namespace {

SDL_Event Key(SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    return e;
}

SDL_Event Button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

class OptionsDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        ResetOptionsStore();
        InitOptionDialogs();
        OptionDialogsResetDevice(1024, 768);
        std::filesystem::remove(SettingsFilePath());
    }
    void TearDown() override {
        GetOptionsDialogs().open = false;
        ResetOptionsStore();
    }
    // A settings file of this test's own: tests running side by side write theirs elsewhere.
    missiontest::TempHome home;
    // A left click at a point of the 640 x 480 layout.
    void Click(int x, int y) {
        const int left = 1024 / 2 - 320, top = 768 / 2 - 240;
        OptionDialogsMsgProc(Button(SDL_MOUSEBUTTONDOWN, left + x, top + y));
        OptionDialogsMsgProc(Button(SDL_MOUSEBUTTONUP, left + x, top + y));
    }
};

TEST_F(OptionsDialogs, AnOpenDialogTakesEveryInputMessageAndF2ClosesIt) {
    EXPECT_TRUE(OptionDialogsMsgProc(Key(SDLK_SPACE))); // nothing open: the game's
    ToggleSandboxSetupDialog();
    ASSERT_TRUE(GetOptionsDialogs().open);
    EXPECT_FALSE(OptionDialogsMsgProc(Key(SDLK_SPACE)));
    EXPECT_FALSE(OptionDialogsMsgProc(Button(SDL_MOUSEBUTTONDOWN, 5, 5)));
    EXPECT_FALSE(std::filesystem::exists(SettingsFilePath()));
    EXPECT_FALSE(OptionDialogsMsgProc(Key(SDLK_F2)));
    EXPECT_FALSE(GetOptionsDialogs().open);
    EXPECT_TRUE(std::filesystem::exists(SettingsFilePath())); // every close writes the file
    EXPECT_TRUE(OptionDialogsMsgProc(Key(SDLK_SPACE)));
}

TEST_F(OptionsDialogs, SandboxDefaultsAndChoices) {
    Game game; // holds the sandbox's confirmation
    struct Choice {
        int id, start;
    } defaults[] = {{IDC_SANDBOX_MAP_SIZE, 2},
                    {IDC_SANDBOX_AI_PLAYERS, 0},
                    {IDC_SANDBOX_BANDITS, 0},
                    {IDC_SANDBOX_CAPITAL, 1},
                    {IDC_SANDBOX_TRADE, 2}};
    for (const Choice& c : defaults) EXPECT_EQ(GetSandboxOption(c.id), c.start) << c.id;
    ToggleSandboxSetupDialog();
    // Open "Map Size" and pick its fourth row ("Large"; the list shows four rows at a time).
    Click(250, 75);
    const DialogControl* combo = GetOptionsDialogs().sandboxDialog.Control(IDC_SANDBOX_MAP_SIZE);
    ASSERT_TRUE(combo->open);
    Click(250, 65 + 23 + 3 * 21 + 5);
    EXPECT_EQ(GetSandboxOption(IDC_SANDBOX_MAP_SIZE), 3);
    Click(350, 360); // Cancel
    EXPECT_FALSE(GetOptionsDialogs().open);
    EXPECT_FALSE(game.sandboxChoicesSet);
}

TEST_F(OptionsDialogs, SoundSlidersApplyAtOnceAndCancelKeepsThem) {
    ToggleOptionsDialog();
    CDialog& d = GetOptionsDialogs().optionsDialog;
    // Drag the effects slider (200..600 at y 51) to its middle, then switch music off.
    const int left = 1024 / 2 - 320, top = 768 / 2 - 240;
    OptionDialogsMsgProc(Button(SDL_MOUSEBUTTONDOWN, left + 400, top + 58));
    OptionDialogsMsgProc(Button(SDL_MOUSEBUTTONUP, left + 400, top + 58));
    EXPECT_EQ(d.SliderValue(IDC_EFFECTS_VOLUME), 5000);
    // The volume is kept on the square-root scale: the slider's -5000 reads back through it.
    const int applied = StoredVolumeToSlider(SliderToStoredVolume(-5000));
    EXPECT_EQ(GetVolume(SOUND_CHANNEL_EFFECTS), applied);
    Click(205, 84);
    EXPECT_FALSE(d.IsChecked(IDC_MUSIC));
    EXPECT_EQ(GetSoundFlags(), SOUND_EFFECTS_ON);
    Click(350, 400); // Cancel
    EXPECT_FALSE(GetOptionsDialogs().open);
    EXPECT_EQ(GetVolume(SOUND_CHANNEL_EFFECTS), applied);
    EXPECT_EQ(GetSoundFlags(), SOUND_EFFECTS_ON);
}

TEST(OptionsTexts, ResolutionFilterKeepsTheDesktopAspect) {
    AdapterInfo adapter;
    adapter.desktop = {1280, 1024, 60, Format::X8R8G8B8};
    adapter.modes = {{1280, 1024, 60, Format::X8R8G8B8},
                     {1280, 960, 60, Format::X8R8G8B8},
                     {640, 512, 60, Format::X8R8G8B8},
                     {600, 480, 60, Format::X8R8G8B8},
                     {1280, 1024, 60, Format::A8R8G8B8}};
    auto listed = [&](bool all) {
        std::vector<std::string> texts;
        for (const DisplayMode& m : ResolutionModes(adapter, Format::X8R8G8B8, all))
            texts.push_back(ResolutionText(m.width, m.height));
        return texts;
    };
    EXPECT_EQ(listed(false), (std::vector<std::string>{"1280 by 1024", "640 by 512"}));
    EXPECT_EQ(listed(true),
              (std::vector<std::string>{"1280 by 1024", "1280 by 960", "640 by 512"}));
}

TEST(OptionsTexts, NumbersBecomeTexts) {
    EXPECT_EQ(RefreshRateText(0), "Default Rate");
    EXPECT_EQ(RefreshRateText(75), "75 Hz");
    struct Case {
        int type;
        const char* text;
    } cases[] = {{0, "None"},
                 {1, "Non Maskable"},
                 {2, "2 Samples"},
                 {16, "16 Samples"},
                 {17, "Unknown Multisample Type"},
                 {-1, "Unknown Multisample Type"}};
    for (const Case& c : cases) EXPECT_EQ(MultisampleText(c.type), c.text) << c.type;
}

} // namespace
