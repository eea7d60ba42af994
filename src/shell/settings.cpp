/*
 * Maps numbered options to the places that hold their values and carries them to and from a text
 * file of "KEY value" lines. Loading splits the text into lines, matches each key, checks the
 * value and passes it to SetOption; saving refreshes the device copy and prints what GetOption
 * returns. For display options the two directions use different storage: SetOption fills requests
 * for device creation, while GetOption reads the copy of the device's settings. A display value
 * just set therefore doesn't show in GetOption until that copy is refreshed.
 */
#include "shell/settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/safe_write.h"
#include "core/user_path.h"
#include "sound/sound_options.h"

namespace {

// The position of a key is its OptionIndex, so the order here must match the enum. It is also the
// order of the lines in the written file. With too few entries the last ones would be null
// pointers, which the key comparison can't take.
constexpr const char* kOptionKeys[kOptionCount] = {
    "ENABLESOUND",  "VOLUMESOUND", "ENABLEMUSIC", "VOLUMEMUSIC", "ADAPTER",     "WINDOWED",
    "CLIPTOWINDOW", "WIDTH",       "HEIGHT",      "REFRESHRATE", "MULTISAMPLE", "VSYNC",
    "HOTKEY_0",     "HOTKEY_1",    "HOTKEY_2",    "HOTKEY_3",    "HOTKEY_4",    "HOTKEY_5",
    "HOTKEY_6",     "HOTKEY_7",    "HOTKEY_8",    "HOTKEY_9",    "BUILDMODE",
};

// Longest line the reader takes; a longer one ends the reading.
constexpr std::size_t kMaxLine = 255;
// Sizes a window or a full-screen mode can sensibly have.
constexpr int kMinSize = 320;
constexpr int kMaxSize = 16384;
constexpr int kMaxMultisample = 16;
constexpr int kMaxAdapters = 16;

SavedDeviceOptions g_savedDevice;
// GetOption reads the display options from here, and SetOption leaves it alone. The device source
// and the callers of GetDeviceSettingsCopy fill it.
DeviceSettings g_deviceCopy;
DeviceSettingsSource g_deviceSource = nullptr;
DisplayCountSource g_displayCount = nullptr;
bool g_firstRun = false;

// The casts matter because std::toupper is undefined for negative values, which a plain char can
// hold when the file has non-ASCII bytes.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

// "key value": the first blank-separated word and a signed decimal int after it.
bool ParseLine(std::string_view line, std::string_view& key, int& value) {
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    const std::size_t keyStart = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i == keyStart) return false;
    key = line.substr(keyStart, i - keyStart);
    while (i < line.size() && IsBlank(line[i])) ++i;
    // std::from_chars accepts a minus sign but no plus sign, so a leading plus is skipped by hand.
    if (i < line.size() && line[i] == '+') ++i;
    const char* first = line.data() + i;
    const char* last = line.data() + line.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    // Text after the digits is ignored: "WIDTH 800 x" gives 800. A missing number or one too large
    // for an int makes the line fail.
    return ec == std::errc() && end != first;
}

bool ValidAdapter(int value) {
    // -1 stands for no chosen adapter, the start value of the override, and passes whatever the
    // display count is.
    if (value == -1) return true;
    const int count = g_displayCount ? g_displayCount() : kMaxAdapters;
    return value >= 0 && value < count;
}

// 0 passes because it is the start value of the width and height overrides. Otherwise 320 is
// accepted and 319 is not.
bool ValidSize(int value) { return value == 0 || (value >= kMinSize && value <= kMaxSize); }

bool ValidMultisample(int value) { return value >= -1 && value <= kMaxMultisample; }

// A value that would make device creation fail on every start is dropped
// here, so the player is never locked out by a bad file.
bool AcceptFromFile(int index, int value) {
    bool ok = true;
    switch (index) {
        case OPT_ADAPTER: ok = ValidAdapter(value); break;
        case OPT_WIDTH:
        case OPT_HEIGHT: ok = ValidSize(value); break;
        case OPT_MULTISAMPLE: ok = ValidMultisample(value); break;
        // Volumes and hot-key ids pass here because SetOption clamps the former and
        // CHotkeyTable::Assign checks the latter.
        default: break;
    }
    if (!ok)
        std::fprintf(stderr, "settings.ini: ignoring %s %d (out of range)\n", kOptionKeys[index],
                     value);
    return ok;
}

} // namespace

const char* OptionKey(int index) {
    return index >= 0 && index < kOptionCount ? kOptionKeys[index] : "";
}

SavedDeviceOptions& GetSavedDeviceOptions() { return g_savedDevice; }
DeviceSettings& GetDeviceSettingsCopy() { return g_deviceCopy; }
void SetDeviceSettingsSource(DeviceSettingsSource source) { g_deviceSource = source; }
void SetDisplayCountSource(DisplayCountSource source) { g_displayCount = source; }

int GetOption(int index) {
    switch (index) {
        // Both sound switches share one flag word: bit 0 is effects, bit 1 is music. Flags of 2
        // read as effects 0 and music 1.
        case OPT_ENABLESOUND: return GetSoundFlags() & 1;
        case OPT_VOLUMESOUND: return GetVolume(0);
        case OPT_ENABLEMUSIC: return (GetSoundFlags() >> 1) & 1;
        case OPT_VOLUMEMUSIC: return GetVolume(1);
        case OPT_ADAPTER: return g_deviceCopy.adapter;
        case OPT_WINDOWED: return g_deviceCopy.windowed ? 1 : 0;
        case OPT_CLIPTOWINDOW: return g_deviceCopy.clipToWindow ? 1 : 0;
        case OPT_WIDTH: return g_deviceCopy.width;
        case OPT_HEIGHT: return g_deviceCopy.height;
        case OPT_REFRESHRATE: return g_deviceCopy.refreshRate;
        case OPT_MULTISAMPLE: return g_deviceCopy.multisampleType;
        case OPT_VSYNC: return g_deviceCopy.vsync ? 1 : 0;
        case OPT_BUILDMODE: return 0;
        default:
            // Index 15, for example, is slot 3. An empty slot reads as -1, and an index outside
            // the options as 0.
            if (index >= OPT_HOTKEY_0 && index < OPT_HOTKEY_0 + CHotkeyTable::kSlots)
                return CHotkeyTable::Instance().Slot(index - OPT_HOTKEY_0);
            return 0;
    }
}

void SetOption(int index, int value) {
    switch (index) {
        case OPT_ENABLESOUND:
            SetSoundFlags(value ? (GetSoundFlags() | 1) : (GetSoundFlags() & ~1));
            break;
        case OPT_VOLUMESOUND: SetVolume(0, std::clamp(value, -10000, 0)); break;
        case OPT_ENABLEMUSIC:
            // Changing one bit keeps the other switch: flags 3 with music turned off become 3 & ~2
            // = 1, so effects stay on.
            SetSoundFlags(value ? (GetSoundFlags() | 2) : (GetSoundFlags() & ~2));
            break;
        case OPT_VOLUMEMUSIC: SetVolume(1, std::clamp(value, -10000, 0)); break;
        case OPT_ADAPTER: FrameworkOverrides().adapter = value; break;
        // The file stores "windowed" but the override stores "fullscreen", hence the inversion.
        case OPT_WINDOWED: FrameworkOverrides().fullscreen = (value == 0); break;
        case OPT_CLIPTOWINDOW: g_savedDevice.clipToWindow = value; break;
        case OPT_WIDTH: FrameworkOverrides().width = value; break;
        case OPT_HEIGHT: FrameworkOverrides().height = value; break;
        case OPT_REFRESHRATE: g_savedDevice.refreshRate = value; break;
        case OPT_MULTISAMPLE: g_savedDevice.multisample = value; break;
        case OPT_VSYNC: FrameworkOverrides().forceVsync = value != 0 ? 1 : 0; break;
        case OPT_BUILDMODE: break;
        default:
            if (index >= OPT_HOTKEY_0 && index < OPT_HOTKEY_0 + CHotkeyTable::kSlots)
                CHotkeyTable::Instance().Assign(index - OPT_HOTKEY_0, value);
            break;
    }
}

CHotkeyTable::CHotkeyTable() { Clear(); }

CHotkeyTable& CHotkeyTable::Instance() {
    static CHotkeyTable table;
    return table;
}

void CHotkeyTable::Clear() {
    // Empty is -1 in both arrays, since 0 is a valid id and a valid slot.
    m_slots.fill(-1);
    m_reverse.fill(-1);
}

void CHotkeyTable::Assign(int slot, int id) {
    if (slot < 0 || slot >= kSlots || id < 0 || id >= kIds) return;
    // Both old links must go before the new one is written, or the two arrays would disagree. With
    // id 7 in slot 2 and id 9 in slot 5, Assign(2, 9) empties slot 5, forgets the slot of 7, then
    // links 2 and 9. Assigning an id to the slot it already has ends unchanged.
    if (const int oldSlot = m_reverse[id]; oldSlot >= 0) m_slots[oldSlot] = -1;
    if (const int oldId = m_slots[slot]; oldId >= 0) m_reverse[oldId] = -1;
    m_slots[slot] = id;
    m_reverse[id] = slot;
}

int CHotkeyTable::Slot(int slot) const { return slot >= 0 && slot < kSlots ? m_slots[slot] : -1; }

int CHotkeyTable::SlotOfId(int id) const { return id >= 0 && id < kIds ? m_reverse[id] : -1; }

bool ApplySettingsText(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Removing the carriage return before the length check lets files with CRLF line ends have
        // the same 255 characters per line.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = next;
        if (line.size() > kMaxLine) {
            std::fprintf(
                stderr, "settings.ini: a line is longer than %zu characters; the rest is ignored\n",
                kMaxLine);
            // Lines before this one have already been applied and stay in force.
            return false;
        }
        std::string_view key;
        int value = 0;
        // Blank and malformed lines are skipped, and so are unknown keys below. When a key occurs
        // twice, the later accepted value normally replaces the earlier one.
        if (!ParseLine(line, key, value)) continue;
        for (int index = 0; index < kOptionCount; ++index) {
            if (EqualsIgnoreCase(key, kOptionKeys[index])) {
                if (AcceptFromFile(index, value)) SetOption(index, value);
                break;
            }
        }
    }
    return true;
}

std::string SettingsFileText() {
    // This must come before the first GetOption, since the windowed test and the display lines
    // read the copy. With no source installed, the copy is used as it stands.
    if (g_deviceSource) g_deviceSource(g_deviceCopy);
    const bool windowed = GetOption(OPT_WINDOWED) != 0;
    std::string text;
    for (int index = 0; index < kOptionCount; ++index) {
        // A window's size is not saved, so loading such a file leaves the width and height
        // overrides as they were. The text then has 21 lines instead of 23.
        if (windowed && (index == OPT_WIDTH || index == OPT_HEIGHT)) continue;
        text += kOptionKeys[index];
        text += ' ';
        // An empty hot-key slot is written as -1, which Assign ignores on loading, so it stays
        // empty in a fresh table.
        text += std::to_string(GetOption(index));
        text += '\n';
    }
    return text;
}

std::filesystem::path SettingsFilePath() { return UserDataPath("settings.ini"); }

void LoadSettingsFrom(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened for whatever reason counts as a first run; an empty file does
    // not, and changes no option.
    if (!in) {
        g_firstRun = true;
        ForceFullScreenDefault();
        return;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The result is dropped on purpose of keeping what was read before an over-long line.
    ApplySettingsText(text);
}

bool IsFirstRun() { return g_firstRun; }

void LoadSettings() { LoadSettingsFrom(SettingsFilePath()); }

bool SaveSettingsTo(const std::filesystem::path& path) {
    const std::string text = SettingsFileText();
    if (!WriteFileSafely(path, text)) {
        std::fprintf(stderr, "settings.ini: could not write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

bool SaveSettings() { return SaveSettingsTo(SettingsFilePath()); }

void ResetOptionsStore() {
    FrameworkSwitches& overrides = FrameworkOverrides();
    overrides.adapter = -1;
    overrides.fullscreen = false;
    overrides.width = 0;
    overrides.height = 0;
    overrides.forceVsync = -1;
    // The installed device and display-count sources are kept, so the next SettingsFileText
    // refills the device copy cleared here if a source is set.
    g_savedDevice = SavedDeviceOptions{};
    g_firstRun = false;
    g_deviceCopy = DeviceSettings{};
    CHotkeyTable::Instance().Clear();
    ResetSoundOptions();
}
