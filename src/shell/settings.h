#pragma once
// The options store and the settings file "settings.ini" in the per-user folder.
//
// 23 options addressed by index: sound options live with the sound code, display
// options become the framework's overrides (FrameworkOverrides(), applied when the
// device is created, the command line on top) or the saved device options of the
// first device-settings call, and ten values go to the hot-key table.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/app/framework.h"

inline constexpr int kOptionCount = 23;

enum OptionIndex {
    OPT_ENABLESOUND = 0,
    OPT_VOLUMESOUND = 1,
    OPT_ENABLEMUSIC = 2,
    OPT_VOLUMEMUSIC = 3,
    OPT_ADAPTER = 4,
    OPT_WINDOWED = 5,
    OPT_CLIPTOWINDOW = 6,
    OPT_WIDTH = 7,
    OPT_HEIGHT = 8,
    OPT_REFRESHRATE = 9,
    OPT_MULTISAMPLE = 10,
    OPT_VSYNC = 11,
    OPT_HOTKEY_0 = 12, // .. OPT_HOTKEY_9 = 21
    OPT_BUILDMODE = 22,
};

// The key of an option index (0-22), or "" outside.
const char* OptionKey(int index);

// The three device options applied by the first device-settings call only (-1 keep).
struct SavedDeviceOptions {
    int clipToWindow = -1;
    int refreshRate = -1;
    int multisample = -1;
};

SavedDeviceOptions& GetSavedDeviceOptions();
// Our copy of the device settings that the display options read; refreshed from
// the framework before every write (and by the options dialogs).
DeviceSettings& GetDeviceSettingsCopy();

// Where SaveSettings refreshes the copy from; main installs the framework's reader.
using DeviceSettingsSource = void (*)(DeviceSettings& out);
void SetDeviceSettingsSource(DeviceSettingsSource source);

// How many displays there are, for validating ADAPTER; null accepts 0-15.
using DisplayCountSource = int (*)();
void SetDisplayCountSource(DisplayCountSource source);

int GetOption(int index);
void SetOption(int index, int value);

// Ten hot-key slots of ids 0-4095; an id stands in at most one slot.
class CHotkeyTable {
public:
    static constexpr int kSlots = 10;
    static constexpr int kIds = 4096;

    static CHotkeyTable& Instance();

    // Does nothing unless slot is 0-9 and id 0-4095.
    void Assign(int slot, int id);
    // The id in a slot, -1 when empty or out of range.
    int Slot(int slot) const;
    // The slot holding an id, -1 when none.
    int SlotOfId(int id) const;
    void Clear();

private:
    CHotkeyTable();
    std::array<int, kSlots> m_slots;
    std::array<int, kIds> m_reverse;
};

// Applies settings text as if read from the file; false when reading stopped
// early at an over-long line.
bool ApplySettingsText(std::string_view text);
// The file's contents for the current options (LF line ends).
std::string SettingsFileText();

// The file's location: UserDataPath("settings.ini").
std::filesystem::path SettingsFilePath();

// Reads the file; without one, asks for the full-screen default.
void LoadSettings();
void LoadSettingsFrom(const std::filesystem::path& path);
// True once a read found no settings file: the first device then takes the desktop's size.
bool IsFirstRun();
// Writes the file safely; false (and the old file kept) when writing failed.
bool SaveSettings();
bool SaveSettingsTo(const std::filesystem::path& path);

// Puts every option back to its start value (tests; a fresh run starts there).
void ResetOptionsStore();
