/*
 * Checks how settings text is read into the option store, the framework overrides and the saved
 * device options, and how the text is written back. ApplySettingsText takes a string directly,
 * while LoadSettingsFrom and SaveSettingsTo go through a file in a folder made for the test. The
 * stores are global, so the fixture resets them around each test, and a round trip must also reset
 * them between saving and loading. In the overrides, -1 for the adapter and 0 for a size mean that
 * nothing was asked for.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/app/framework.h"
#include "shell/settings.h"
#include "sound/sound_options.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Splits at the line feed only, so a carriage return would stay at the end of a line and fail
    // the comparison.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Reads in binary mode to compare exact bytes. A file that cannot be opened gives an empty string,
// so callers assert the save first.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetOptionsStore();
        SetDeviceSettingsSource(nullptr);
        SetDisplayCountSource(nullptr);
        // The process id and test name keep tests that run side by side out of each other's files.
        // A folder left under the same name by an earlier run is removed first.
        dir = fs::temp_directory_path() /
              ("kelv_settings_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        ResetOptionsStore();
        fs::remove_all(dir);
    }

    fs::path dir;
};

TEST_F(SettingsTest, NoFileAsksForFullScreenAndKeepsStartValues) {
    LoadSettingsFrom(dir / "missing.ini");
    // A missing file and an empty one differ: without a file full screen is requested, while an
    // empty file leaves the override off.
    EXPECT_TRUE(FrameworkOverrides().fullscreen);
    EXPECT_EQ(FrameworkOverrides().width, 0);
    EXPECT_EQ(FrameworkOverrides().adapter, -1);
    EXPECT_EQ(GetSoundFlags(), 3);
    EXPECT_EQ(GetOption(OPT_VOLUMESOUND), -1900);
}

TEST_F(SettingsTest, EmptyFileAppliesNothingAndStaysWindowed) {
    std::ofstream(dir / "settings.ini").close();
    LoadSettingsFrom(dir / "settings.ini");
    EXPECT_FALSE(FrameworkOverrides().fullscreen);
    EXPECT_EQ(GetSoundFlags(), 3);
}

TEST_F(SettingsTest, DefaultFileLineByLine) {
    // Windowed: no WIDTH and HEIGHT lines, BUILDMODE last.
    const std::vector<std::string> windowed = {
        "ENABLESOUND 1", "VOLUMESOUND -1900", "ENABLEMUSIC 1", "VOLUMEMUSIC -1900", "ADAPTER 0",
        "WINDOWED 1",    "CLIPTOWINDOW 0",    "REFRESHRATE 0", "MULTISAMPLE 0",     "VSYNC 1",
        "HOTKEY_0 -1",   "HOTKEY_1 -1",       "HOTKEY_2 -1",   "HOTKEY_3 -1",       "HOTKEY_4 -1",
        "HOTKEY_5 -1",   "HOTKEY_6 -1",       "HOTKEY_7 -1",   "HOTKEY_8 -1",       "HOTKEY_9 -1",
        "BUILDMODE 0"};
    const std::string text = SettingsFileText();
    EXPECT_EQ(Lines(text), windowed);
    EXPECT_EQ(text.find('\r'), std::string::npos);

    // Full screen writes all 23, the size after CLIPTOWINDOW.
    DeviceSettings& copy = GetDeviceSettingsCopy();
    // The copy is held by reference, so these changes show up in the next SettingsFileText call.
    copy.windowed = false;
    copy.width = 1280;
    copy.height = 720;
    const std::vector<std::string> lines = Lines(SettingsFileText());
    // The 21 windowed lines plus WIDTH and HEIGHT. These two take places 7 and 8, which moves
    // BUILDMODE from 20 to 22.
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(lines[5], "WINDOWED 0");
    EXPECT_EQ(lines[7], "WIDTH 1280");
    EXPECT_EQ(lines[8], "HEIGHT 720");
    EXPECT_EQ(lines[22], "BUILDMODE 0");
}

TEST_F(SettingsTest, KeysIgnoreCaseAndLaterLinesWin) {
    ASSERT_TRUE(
        ApplySettingsText("enablemusic 0\r\n"
                          "Vsync 5\r\n"
                          "WIDTH 800\n"
                          "width 1280\n"
                          "HEIGHT 720\n"
                          "WINDOWED 0\n"
                          "nonsense 4\n"
                          "ADAPTER\n"     // no value: skipped
                          "BUILDMODE 1\n" // read without effect
                          "  REFRESHRATE   75  trailing words\n"
                          "MULTISAMPLE 4")); // no line end on the last line
    EXPECT_EQ(GetOption(OPT_ENABLEMUSIC), 0);
    EXPECT_EQ(GetOption(OPT_ENABLESOUND), 1);
    // The value 5 is stored as 1, so the override holds a plain on or off.
    EXPECT_EQ(FrameworkOverrides().forceVsync, 1);
    EXPECT_EQ(FrameworkOverrides().width, 1280);
    EXPECT_EQ(FrameworkOverrides().height, 720);
    EXPECT_TRUE(FrameworkOverrides().fullscreen);
    EXPECT_EQ(FrameworkOverrides().adapter, -1);
    EXPECT_EQ(GetSavedDeviceOptions().refreshRate, 75);
    EXPECT_EQ(GetSavedDeviceOptions().multisample, 4);
    // No line named CLIPTOWINDOW, so the saved option still has its "not given" value of -1.
    EXPECT_EQ(GetSavedDeviceOptions().clipToWindow, -1);
    EXPECT_EQ(GetOption(OPT_BUILDMODE), 0);

    // Applied on top of the first text without a reset, so a later reading can turn the earlier
    // choices round.
    ASSERT_TRUE(ApplySettingsText("WINDOWED 1\nVSYNC 0\n"));
    EXPECT_FALSE(FrameworkOverrides().fullscreen);
    EXPECT_EQ(FrameworkOverrides().forceVsync, 0);
}

TEST_F(SettingsTest, HotKeyAssignedTwiceKeepsTheLaterSlot) {
    ASSERT_TRUE(
        ApplySettingsText("HOTKEY_3 12\nHOTKEY_5 12\nHOTKEY_0 7\nHOTKEY_0 4096\nHOTKEY_1 -1\n"));
    CHotkeyTable& table = CHotkeyTable::Instance();
    // An id sits in one slot at most: giving 12 to slot 5 empties slot 3, and the reverse lookup
    // then answers 5.
    EXPECT_EQ(table.Slot(3), -1);
    EXPECT_EQ(table.Slot(5), 12);
    EXPECT_EQ(table.SlotOfId(12), 5);
    // Out-of-range ids leave the slot as it was.
    EXPECT_EQ(table.Slot(0), 7);
    EXPECT_EQ(table.Slot(1), -1);
    // A slot given a new id frees the old id's reverse entry.
    table.Assign(5, 20);
    EXPECT_EQ(table.SlotOfId(12), -1);
    EXPECT_EQ(table.SlotOfId(20), 5);
    // Slots run from 0 to 9, so both calls are ignored and id 3 gets no slot.
    table.Assign(10, 3);
    table.Assign(-1, 3);
    EXPECT_EQ(table.SlotOfId(3), -1);
    // The option store shows the table's change, so saving writes the slot's new id.
    EXPECT_EQ(GetOption(OPT_HOTKEY_0 + 5), 20);
}

TEST_F(SettingsTest, OutOfRangeValuesAreRepaired) {
    // With two displays only adapters 0 and 1 exist, so 7 is refused here and 1 is accepted
    // further down.
    SetDisplayCountSource([] { return 2; });
    ASSERT_TRUE(
        ApplySettingsText("VOLUMESOUND -20000\n"
                          "VOLUMEMUSIC 500\n"
                          "ADAPTER 7\n"
                          "WIDTH 5\n"
                          "HEIGHT -768\n"
                          "MULTISAMPLE 99\n"
                          "VOLUMESOUND 99999999999999999999\n")); // does not fit an int: skipped
    // Volumes are pulled into the range -10000 to 0: -20000 becomes -10000 and 500 becomes 0. A
    // bad size, adapter or sample count is not pulled to a limit but falls back to "not given".
    EXPECT_EQ(GetOption(OPT_VOLUMESOUND), -10000);
    EXPECT_EQ(GetOption(OPT_VOLUMEMUSIC), 0);
    EXPECT_EQ(FrameworkOverrides().adapter, -1);
    EXPECT_EQ(FrameworkOverrides().width, 0);
    EXPECT_EQ(FrameworkOverrides().height, 0);
    EXPECT_EQ(GetSavedDeviceOptions().multisample, -1);

    ASSERT_TRUE(ApplySettingsText("ADAPTER 1\nWIDTH 1024\nHEIGHT 600\nMULTISAMPLE 8\n"));
    EXPECT_EQ(FrameworkOverrides().adapter, 1);
    EXPECT_EQ(FrameworkOverrides().width, 1024);
    EXPECT_EQ(FrameworkOverrides().height, 600);
    EXPECT_EQ(GetSavedDeviceOptions().multisample, 8);
}

TEST_F(SettingsTest, OverlongLineEndsTheReading) {
    const std::string longKey(300, 'K');
    // The long line has 302 characters. Reading stops there with false, yet the line before it
    // stays applied and the one after it is never seen.
    EXPECT_FALSE(ApplySettingsText("ENABLESOUND 0\n" + longKey + " 1\nENABLEMUSIC 0\n"));
    EXPECT_EQ(GetOption(OPT_ENABLESOUND), 0);
    EXPECT_EQ(GetOption(OPT_ENABLEMUSIC), 1);
    // 255 characters is still a line.
    std::string line = "ENABLEMUSIC 0";
    // Pads the 13 characters with 242 spaces to exactly 255, the longest line still accepted.
    line += std::string(255 - line.size(), ' ');
    EXPECT_TRUE(ApplySettingsText(line + "\n"));
    EXPECT_EQ(GetOption(OPT_ENABLEMUSIC), 0);
}

TEST_F(SettingsTest, VolumesStableThroughWriteAndRead) {
    const fs::path path = dir / "settings.ini";
    // Writing, reading and writing again must give the same bytes, or a volume would creep a
    // little with every save and load. The values include both ends of the range and their
    // neighbours.
    for (int value : {-1900, -10000, 0, -1, -5000, -9999, -3601}) {
        ResetOptionsStore();
        SetOption(OPT_VOLUMESOUND, value);
        SetOption(OPT_VOLUMEMUSIC, value);
        ASSERT_TRUE(SaveSettingsTo(path));
        const std::string first = ReadFile(path);
        ResetOptionsStore();
        LoadSettingsFrom(path);
        ASSERT_TRUE(SaveSettingsTo(path));
        EXPECT_EQ(ReadFile(path), first) << value;
    }
}

TEST_F(SettingsTest, RoundTripThroughTheFile) {
    const fs::path path = dir / "settings.ini";
    SetOption(OPT_ENABLESOUND, 0);
    SetOption(OPT_HOTKEY_0 + 2, 33);
    DeviceSettings& copy = GetDeviceSettingsCopy();
    copy.windowed = false;
    copy.width = 1600;
    copy.height = 900;
    copy.vsync = false;
    ASSERT_TRUE(SaveSettingsTo(path));

    // Without this reset the checks below would pass on the values set above, even if nothing was
    // read.
    ResetOptionsStore();
    LoadSettingsFrom(path);
    EXPECT_EQ(GetOption(OPT_ENABLESOUND), 0);
    EXPECT_EQ(GetOption(OPT_ENABLEMUSIC), 1);
    EXPECT_EQ(CHotkeyTable::Instance().Slot(2), 33);
    EXPECT_TRUE(FrameworkOverrides().fullscreen);
    EXPECT_EQ(FrameworkOverrides().width, 1600);
    EXPECT_EQ(FrameworkOverrides().height, 900);
    EXPECT_EQ(FrameworkOverrides().forceVsync, 0);
}

TEST_F(SettingsTest, FailedWriteKeepsTheOldFile) {
    const fs::path path = dir / "settings.ini";
    ASSERT_TRUE(SaveSettingsTo(path));
    const std::string before = ReadFile(path);
    // The parent folder does not exist and saving does not create it, so the call reports failure.
    EXPECT_FALSE(SaveSettingsTo(dir / "no such folder" / "settings.ini"));
    EXPECT_EQ(ReadFile(path), before);
}

TEST_F(SettingsTest, OptionsOutsideTheTable) {
    // Valid options are 0 to 22. Outside them a read gives 0, a write does nothing and the key is
    // an empty string.
    EXPECT_EQ(GetOption(23), 0);
    EXPECT_EQ(GetOption(-1), 0);
    SetOption(23, 5); // ignored
    SetOption(-4, 5);
    EXPECT_STREQ(OptionKey(22), "BUILDMODE");
    EXPECT_STREQ(OptionKey(23), "");
}

} // namespace
