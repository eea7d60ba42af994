/*
 * Builds and runs the options and sandbox dialogs and ties their controls to the sound, display
 * and mission code. While one is open it receives the input and is drawn alone in its own scene.
 * Display choices collect in the device settings copy and reach the device on OK, whereas sound
 * and shader choices act at once. The display controls form a chain from adapter through window
 * mode and resolution to refresh rate, where each step rebuilds the lists that depend on it.
 * SetActive opens and closes: it refreshes the controls on the way in and saves the settings on
 * the way out.
 */
#include "shell/options_dialogs.h"

#include <cmath>
#include <cstdio>

#include "missions/scenario.h"
#include "platform/app/framework.h"
#include "render/immediate_draw.h"
#include "render/render_flags.h"
#include "render/screen_layers.h"
#include "shell/callbacks.h"
#include "shell/dialog_painter.h"
#include "shell/settings.h"
#include "sound/sound_bank.h"
#include "sound/sound_options.h"
#include "ui/hud.h"
#include "ui/save_folder.h"
#include "world/game.h"

namespace {
COptionsDialogs g_dialogs;
// What the sound controls last applied, to tell a change of the effects volume.
int g_lastEffectsVolume = 0;
bool g_lastEffectsOn = false;

// Windowed and Full Screen share this group. The code relies on that when it checks one button and
// then reads the other as cleared.
constexpr int kRadioGroupDisplay = 256;
constexpr int kLayoutWidth = 640, kLayoutHeight = 480;
// Wide enough to let 1366 by 768 (1.779) pass for 16:9 (1.778), yet narrow enough to keep 16:10
// (1.6) apart.
constexpr float kAspectTolerance = 0.05f;

std::string Text(int id, const char* text) { return LookupText(id, text); }

// The position of an item in items is also the data stored with it, so the order of the strings
// fixes the numbers GetSandboxOption returns. The start field is such a position: 2 for the map
// size selects "Medium".
struct SandboxCombo {
    int id;
    const char* label;
    std::vector<const char*> items;
    int start;
};
const SandboxCombo kSandboxCombos[] = {
    {IDC_SANDBOX_MAP_SIZE, "Map Size", {"Tiny", "Small", "Medium", "Large", "Huge"}, 2},
    {IDC_SANDBOX_AI_PLAYERS, "AI Players", {"No AI Players", "1", "2", "3", "4", "5"}, 0},
    {IDC_SANDBOX_BANDITS, "Bandits", {"None", "Few", "Some", "Plenty"}, 0},
    {IDC_SANDBOX_CAPITAL, "Starting Capital", {"$50,000", "$100,000", "$250,000", "$500,000"}, 1},
    {IDC_SANDBOX_TRADE, "Trade Conditions", {"Isolation", "Poor", "Normal", "Rich"}, 2},
};

// Headings choose font 1 by setting it on their static text. Both dialogs get the same size, which
// OptionDialogsResetDevice counts on when it centres them with one pair of coordinates.
void SetDialogFonts(CDialog& d) {
    d.SetFont(0, {"Arial", 15, 400});
    d.SetFont(1, {"Arial", 28, 700});
    d.EnableKeyboardInput(true);
    d.SetSize(kLayoutWidth, kLayoutHeight);
}

// ---- the display steps of the Options dialog ----------------------------------------------

DeviceSettings& Copy() { return GetDeviceSettingsCopy(); }

CDialog& Options() { return g_dialogs.optionsDialog; }

// The result points into the caller's vector, so callers keep the list from EnumerateAdapters in a
// local variable for as long as they use the adapter.
const AdapterInfo* FindAdapter(const std::vector<AdapterInfo>& adapters, int ordinal) {
    for (const AdapterInfo& a : adapters)
        if (a.ordinal == ordinal) return &a;
    return nullptr;
}

// Declared ahead because ResolutionList and WindowedChanged call each other. The depth argument
// keeps that from going round more than once.
void WindowedChanged(int depth = 0);

// Refills both lists from the device combo whose window mode and formats equal those of the copy;
// with no match they stay as they are. Each value is read back from its control after the refill,
// so the copy holds what the list has selected even if the earlier multisample type is no longer
// offered.
void VsyncAndMultisample() {
    CDialog& d = Options();
    const DeviceSettings& copy = Copy();
    for (const DeviceCombo& combo : EnumerateDeviceCombos(copy.adapter)) {
        if (combo.windowed != copy.windowed || combo.adapterFormat != copy.adapterFormat ||
            combo.backBufferFormat != copy.backBufferFormat)
            continue;
        d.RemoveAllItems(IDC_MULTISAMPLE);
        for (int type : combo.multisampleTypes)
            d.AddItem(IDC_MULTISAMPLE, MultisampleText(type), type);
        d.SelectItemByData(IDC_MULTISAMPLE, copy.multisampleType);
        Copy().multisampleType = int(d.SelectedData(IDC_MULTISAMPLE));
        d.RemoveAllItems(IDC_VSYNC);
        // The item data runs against intuition, 0 for On and 1 for Off, which is why vsync is read
        // back with a comparison to 0.
        d.AddItem(IDC_VSYNC, Text(10036, "On"), 0);
        d.AddItem(IDC_VSYNC, Text(10037, "Off"), 1);
        d.SelectItemByData(IDC_VSYNC, copy.vsync ? 0 : 1);
        Copy().vsync = d.SelectedData(IDC_VSYNC) == 0;
    }
}

void RefreshChanged() { Copy().refreshRate = int(Options().SelectedData(IDC_REFRESH_RATE)); }

void ResolutionChanged() {
    CDialog& d = Options();
    // A resolution is packed as height * 65536 + width: 1280 by 720 is 47187200, which splits into
    // 1280 in the low 16 bits and 720 above them. The value 0 is taken as no selection and leaves
    // the copy's size alone.
    const intptr_t data = d.SelectedData(IDC_RESOLUTION);
    if (data != 0) {
        Copy().width = int(data & 0xFFFF);
        Copy().height = int(data >> 16);
    }
    // The rates depend on the size just stored, so the list is rebuilt from the modes with exactly
    // that format, width and height. The previous rate is tried first, and RefreshChanged then
    // stores whatever is selected.
    d.RemoveAllItems(IDC_REFRESH_RATE);
    const std::vector<AdapterInfo> adapters = EnumerateAdapters();
    if (const AdapterInfo* adapter = FindAdapter(adapters, Copy().adapter)) {
        for (const DisplayMode& mode : adapter->modes)
            if (mode.format == Copy().adapterFormat && mode.width == Copy().width &&
                mode.height == Copy().height)
                d.AddItem(IDC_REFRESH_RATE, RefreshRateText(mode.refreshRate), mode.refreshRate);
    }
    d.SelectItemByData(IDC_REFRESH_RATE, Copy().refreshRate);
    RefreshChanged();
}

void ResolutionList(int depth) {
    CDialog& d = Options();
    d.RemoveAllItems(IDC_RESOLUTION);
    const std::vector<AdapterInfo> adapters = EnumerateAdapters();
    const AdapterInfo* adapter = FindAdapter(adapters, Copy().adapter);
    // For an unknown adapter the list stays empty, and the copy and the later controls are left
    // alone.
    if (!adapter) return;
    for (const DisplayMode& mode :
         ResolutionModes(*adapter, Copy().adapterFormat, d.IsChecked(IDC_ALL_ASPECT_RATIOS)))
        d.AddItem(IDC_RESOLUTION, ResolutionText(mode.width, mode.height),
                  intptr_t(mode.height) * 65536 + mode.width);
    // The copy's size must be selected before ResolutionChanged runs, because that call writes the
    // list's selection back into the copy.
    d.SelectItemByData(IDC_RESOLUTION, intptr_t(Copy().height) * 65536 + Copy().width);
    ResolutionChanged();
    VsyncAndMultisample();
    // Looks for a combo with the copy's window mode and adapter format. Without one the Windowed
    // button is greyed, and a copy that is windowed moves to full screen through WindowedChanged.
    // That nested call carries depth 1, so the ResolutionList inside it cannot start another
    // round.
    bool windowedFormat = false;
    for (const DeviceCombo& combo : EnumerateDeviceCombos(Copy().adapter))
        if (combo.windowed == Copy().windowed && combo.adapterFormat == Copy().adapterFormat)
            windowedFormat = true;
    if (!windowedFormat) {
        d.SetEnabled(IDC_WINDOWED, false);
        if (Copy().windowed && depth == 0) {
            d.SetChecked(IDC_FULLSCREEN, true);
            WindowedChanged(depth + 1);
        }
    }
}

void WindowedChanged(int depth) {
    CDialog& d = Options();
    DeviceSettings& copy = Copy();
    copy.windowed = d.IsChecked(IDC_WINDOWED);
    const bool full = !copy.windowed;
    // Size, rate and aspect choices apply to full screen, where a mode is picked from the list;
    // clipping applies to a window.
    for (int id : {IDC_RESOLUTION_LABEL, IDC_RESOLUTION, IDC_REFRESH_RATE_LABEL, IDC_REFRESH_RATE,
                   IDC_ALL_ASPECT_RATIOS})
        d.SetEnabled(id, full);
    d.SetEnabled(IDC_CLIP_TO_WINDOW, copy.windowed);
    if (copy.windowed) {
        const std::vector<AdapterInfo> adapters = EnumerateAdapters();
        if (const AdapterInfo* adapter = FindAdapter(adapters, copy.adapter)) {
            // Set before ResolutionList is called below, since that filters both the modes and the
            // device combos by this format.
            copy.adapterFormat = adapter->desktop.format;
            copy.refreshRate = adapter->desktop.refreshRate;
            // In a window, the window's own size; from full screen, the size the window had.
            int w = 0, h = 0;
            if (FrameworkIsWindowed() && FrameworkGetBackBufferWidth() > 0) {
                w = FrameworkGetBackBufferWidth();
                h = FrameworkGetBackBufferHeight();
            } else {
                FrameworkGetLastWindowedSize(w, h);
            }
            // Each dimension falls back to the desktop's own when no window size is known.
            copy.width = w > 0 ? w : adapter->desktop.width;
            copy.height = h > 0 ? h : adapter->desktop.height;
        }
    }
    d.SetChecked(IDC_CLIP_TO_WINDOW, copy.clipToWindow);
    // The full-screen list selects a mode of its own; a window keeps its size.
    const int windowW = copy.width, windowH = copy.height;
    ResolutionList(depth);
    // The variable copy refers to the same settings that ResolutionList has just edited, so the
    // window's size has to be put back and the list cut down to that one entry. If ResolutionList
    // fell back to full screen, copy.windowed is false by now and the full-screen lists stay.
    if (copy.windowed) {
        copy.width = windowW;
        copy.height = windowH;
        d.RemoveAllItems(IDC_RESOLUTION);
        d.AddItem(IDC_RESOLUTION, ResolutionText(copy.width, copy.height),
                  intptr_t(copy.height) * 65536 + copy.width);
        d.SelectItemByData(IDC_RESOLUTION, intptr_t(copy.height) * 65536 + copy.width);
        ResolutionChanged();
        // ResolutionChanged has just listed the full-screen rates for this size; a window gets a
        // single entry instead, the rate now in the copy.
        d.RemoveAllItems(IDC_REFRESH_RATE);
        d.AddItem(IDC_REFRESH_RATE, RefreshRateText(copy.refreshRate), copy.refreshRate);
        d.SelectItemByIndex(IDC_REFRESH_RATE, 0);
        RefreshChanged();
    }
}

void AdapterChanged() {
    CDialog& d = Options();
    DeviceSettings& copy = Copy();
    copy.adapter = int(d.SelectedData(IDC_ADAPTER));
    bool anyWindowed = false, anyFull = false;
    for (const DeviceCombo& combo : EnumerateDeviceCombos(copy.adapter)) {
        if (combo.windowed)
            anyWindowed = true;
        else
            anyFull = true;
    }
    d.SetEnabled(IDC_WINDOWED, anyWindowed);
    d.SetEnabled(IDC_FULLSCREEN, anyFull);
    // The button is set before WindowedChanged because that function takes the mode from the
    // button, not from the copy. An adapter with no windowed combo thus moves a windowed copy to
    // full screen.
    d.SetChecked(copy.windowed && anyWindowed ? IDC_WINDOWED : IDC_FULLSCREEN, true);
    WindowedChanged();
}

// Volumes are stored from -10000 to 0 while the sliders run from 0 to 10000, so a stored -2500
// shows as 7500. The last-applied values are taken from the controls afterwards, so that
// ApplySound does not mistake a refresh for a change by the player.
void RefreshSoundControls() {
    CDialog& d = Options();
    d.SetChecked(IDC_SOUND_EFFECTS, GetOption(OPT_ENABLESOUND) != 0);
    d.SetSliderValue(IDC_EFFECTS_VOLUME, GetOption(OPT_VOLUMESOUND) + 10000);
    d.SetChecked(IDC_MUSIC, GetOption(OPT_ENABLEMUSIC) != 0);
    d.SetSliderValue(IDC_MUSIC_VOLUME, GetOption(OPT_VOLUMEMUSIC) + 10000);
    g_lastEffectsVolume = d.SliderValue(IDC_EFFECTS_VOLUME) - 10000;
    g_lastEffectsOn = d.IsChecked(IDC_SOUND_EFFECTS);
}

void RefreshOptions() {
    CDialog& d = Options();
    RefreshSoundControls();
    // Starts over from the settings in force, which drops display choices left in the copy by an
    // earlier opening that was cancelled.
    Copy() = FrameworkGetDeviceSettings();
    const DeviceSettings& copy = Copy();
    d.SetChecked(copy.windowed ? IDC_WINDOWED : IDC_FULLSCREEN, true);
    d.SetChecked(IDC_CLIP_TO_WINDOW, copy.clipToWindow);

    const std::vector<AdapterInfo> adapters = EnumerateAdapters();
    // The lists are rebuilt only if the settings in force match one of the adapter's combos in
    // window mode and both formats. Otherwise the function returns early, with an error reported
    // if there are no adapters at all.
    bool known = false;
    for (const DeviceCombo& combo : EnumerateDeviceCombos(copy.adapter))
        if (combo.adapterFormat == copy.adapterFormat &&
            combo.backBufferFormat == copy.backBufferFormat && combo.windowed == copy.windowed)
            known = true;
    if (adapters.empty()) FrameworkReportError(FrameworkError::NoCompatibleDevice);
    if (!known || adapters.empty()) return;

    d.RemoveAllItems(IDC_ADAPTER);
    for (const AdapterInfo& a : adapters) d.AddItem(IDC_ADAPTER, a.description, a.ordinal);
    d.SelectItemByData(IDC_ADAPTER, copy.adapter);
    AdapterChanged();

    const Device* device = FrameworkGetDevice();
    if (device && device->Caps().pixelShaderMajor >= 2) {
        d.SetText(IDC_USE_SHADERS, Text(10032, "Use Shaders"));
        d.SetEnabled(IDC_USE_SHADERS, true);
        d.SetChecked(IDC_USE_SHADERS, ShadersEnabled);
    } else {
        // The option itself is switched off along with its check box, in line with the test in
        // OnFrameRender.
        ShadersEnabled = false;
        d.SetChecked(IDC_USE_SHADERS, false);
        d.SetEnabled(IDC_USE_SHADERS, false);
        d.SetText(IDC_USE_SHADERS, Text(10035, "Use Shaders (Not available on this Device)"));
    }
}

void ApplySound() {
    CDialog& d = Options();
    const int effectsVolume = d.SliderValue(IDC_EFFECTS_VOLUME) - 10000;
    SetVolume(SOUND_CHANNEL_EFFECTS, effectsVolume);
    SetVolume(SOUND_CHANNEL_MUSIC, d.SliderValue(IDC_MUSIC_VOLUME) - 10000);
    const bool effectsOn = d.IsChecked(IDC_SOUND_EFFECTS);
    const bool musicOn = d.IsChecked(IDC_MUSIC);
    SetSoundFlags((effectsOn ? SOUND_EFFECTS_ON : 0) | (musicOn ? SOUND_MUSIC_ON : 0));
    CSoundBank* bank = GetSoundBank();
    // A sample is requested when the effects volume moved or the effects went from off to on, as
    // feedback at the new level. Switching effects off or changing the music requests none. The
    // new volume and flags are set above, so they already apply to the sample.
    if (bank && (effectsVolume != g_lastEffectsVolume || (effectsOn && !g_lastEffectsOn)))
        bank->PlayEffect(SOUND_HOVER_A, true);
    if (bank && !musicOn) bank->PlayMusic(0, true);
    g_lastEffectsVolume = effectsVolume;
    g_lastEffectsOn = effectsOn;
}

void ApplyDisplay() {
    DeviceSettings settings = Copy();
    if (settings.windowed) {
        // The rate in the list does not apply to a window, so it goes back to 0, the value
        // RefreshRateText shows as the default. This edits a local value and leaves the dialog's
        // copy alone.
        settings.refreshRate = 0;
        // A window keeps its size; leaving full screen, the window takes back the size it had
        // (the size the page showed), not the full-screen one.
        int w = 0, h = 0;
        if (FrameworkIsWindowed()) {
            w = FrameworkGetBackBufferWidth();
            h = FrameworkGetBackBufferHeight();
        } else {
            FrameworkGetLastWindowedSize(w, h);
        }
        // Both dimensions must be known; otherwise the size held in the copy stands.
        if (w > 0 && h > 0) {
            settings.width = w;
            settings.height = h;
        }
    }
    // Read before the attempt, so there is a mode to return to if the new one is refused. After
    // such a return RefreshOptions runs, and the controls show the mode in force and not the
    // refused one.
    const DeviceSettings working = FrameworkGetDeviceSettings();
    if (FrameworkCreateDeviceFromSettings(settings)) {
        g_dialogs.SetActive(false);
        return;
    }
    // The display refused the mode: back to the one that worked, and the dialog stays open so the
    // player can choose again.
    std::fprintf(stderr, "The display could not take %dx%d; keeping %dx%d.\n", settings.width,
                 settings.height, working.width, working.height);
    FrameworkCreateDeviceFromSettings(working);
    RefreshOptions();
}

void OnOptionsEvent(int, int id, CDialog& d) {
    switch (id) {
        case IDC_OK: ApplyDisplay(); break;
        // Cancel abandons the display choices, which are still only in the copy. Sound and shader
        // changes have already been applied and stay, and closing saves them.
        case IDC_CANCEL: g_dialogs.SetActive(false); break;
        case IDC_ADAPTER: AdapterChanged(); break;
        case IDC_WINDOWED:
        case IDC_FULLSCREEN: WindowedChanged(); break;
        case IDC_RESOLUTION: ResolutionChanged(); break;
        case IDC_REFRESH_RATE: RefreshChanged(); break;
        case IDC_MULTISAMPLE: Copy().multisampleType = int(d.SelectedData(IDC_MULTISAMPLE)); break;
        case IDC_VSYNC: Copy().vsync = d.SelectedData(IDC_VSYNC) == 0; break;
        case IDC_CLIP_TO_WINDOW: Copy().clipToWindow = d.IsChecked(IDC_CLIP_TO_WINDOW); break;
        case IDC_ALL_ASPECT_RATIOS: ResolutionList(0); break;
        case IDC_SOUND_EFFECTS:
        case IDC_MUSIC:
        case IDC_EFFECTS_VOLUME:
        case IDC_MUSIC_VOLUME: ApplySound(); break;
        case IDC_USE_SHADERS: ShadersEnabled = d.IsChecked(IDC_USE_SHADERS); break;
        case IDC_SAVE_FOLDER: OpenSaveFolder(); break;
        default: break;
    }
}

void OnSandboxEvent(int, int id, CDialog&) {
    if (id == IDC_CANCEL) {
        g_dialogs.SetActive(false);
    } else if (id == IDC_OK) {
        g_dialogs.SetActive(false);
        if (Game* game = GetGame()) {
            // Raised before StartMission, so the flag is already set while the current mission is
            // started again. The combo boxes keep their selections after the dialog closes, which
            // is where GetSandboxOption reads them.
            game->sandboxChoicesSet = true;
            StartMission(game->missionIndex, true, false);
        }
        if (HUD* hud = GetHUD()) {
            hud->ShowPanel(PANEL_NONE);
            hud->OpenMenu(6);
        }
    }
}

// Coordinates are relative to the 640 by 480 layout. Values given here are starting values, since
// RefreshOptions sets the controls again at each opening. Labels with the id -1 are not addressed
// later, while those for resolution and refresh rate have ids because WindowedChanged greys them.
void BuildOptionsDialog() {
    CDialog& d = Options();
    SetDialogFonts(d);
    d.SetCallback(OnOptionsEvent);
    d.AddStatic(-1, Text(10017, "Sound Options"), 10, 5, 400, 50).font = 1;
    d.AddCheckBox(IDC_SOUND_EFFECTS, Text(10018, "Play Sound Effects"), 200, 35, 400, 16,
                  GetOption(OPT_ENABLESOUND) != 0);
    d.AddStatic(-1, Text(10019, "Effects Volume"), 10, 51, 180, 23);
    d.AddSlider(IDC_EFFECTS_VOLUME, 200, 51, 400, 16, 0, 10000, GetOption(OPT_VOLUMESOUND) + 10000);
    d.AddCheckBox(IDC_MUSIC, Text(10020, "Play Music"), 200, 76, 400, 16,
                  GetOption(OPT_ENABLEMUSIC) != 0);
    d.AddStatic(-1, Text(10021, "Music Volume"), 10, 92, 180, 23);
    d.AddSlider(IDC_MUSIC_VOLUME, 200, 92, 400, 16, 0, 10000, GetOption(OPT_VOLUMEMUSIC) + 10000);
    d.AddStatic(-1, Text(10022, "Graphics Options"), 10, 122, 400, 50).font = 1;
    d.AddStatic(-1, Text(10023, "Display Adapter"), 10, 152, 180, 23);
    d.AddComboBox(IDC_ADAPTER, 200, 152, 300, 23);
    d.AddRadioButton(IDC_WINDOWED, kRadioGroupDisplay, Text(10024, "Windowed"), 240, 182, 300, 16);
    d.AddCheckBox(IDC_CLIP_TO_WINDOW, Text(10025, "Clip to screen for multiple monitors"), 250, 203,
                  400, 16);
    d.AddRadioButton(IDC_FULLSCREEN, kRadioGroupDisplay, Text(10026, "Full Screen"), 240, 224, 300,
                     16);
    d.AddStatic(IDC_RESOLUTION_LABEL, Text(10027, "Resolution"), 10, 257, 180, 23);
    d.AddComboBox(IDC_RESOLUTION, 200, 257, 200, 23).dropHeight = 106;
    d.AddCheckBox(IDC_ALL_ASPECT_RATIOS, Text(10028, "Show All Aspect Ratios"), 420, 257, 200, 23,
                  true);
    d.AddStatic(IDC_REFRESH_RATE_LABEL, Text(10029, "Refresh Rate"), 10, 282, 180, 23);
    d.AddComboBox(IDC_REFRESH_RATE, 200, 282, 300, 23);
    d.AddStatic(-1, Text(10030, "Anti-Alias"), 10, 317, 180, 23);
    d.AddComboBox(IDC_MULTISAMPLE, 200, 317, 300, 23);
    d.AddStatic(-1, Text(10031, "Vertical Sync"), 10, 342, 180, 23);
    d.AddComboBox(IDC_VSYNC, 200, 342, 300, 23);
    d.AddItem(IDC_VSYNC, Text(10036, "On"), 0);
    d.AddItem(IDC_VSYNC, Text(10037, "Off"), 1);
    d.AddCheckBox(IDC_USE_SHADERS, Text(10032, "Use Shaders"), 200, 372, 400, 16, ShadersEnabled);
    d.AddButton(IDC_SAVE_FOLDER, Text(10034, "Explore Save Game Folder"), 8, 392, 173, 31, true);
    d.AddButton(IDC_OK, Text(10033, "OK"), 230, 392, 73, 31);
    d.AddButton(IDC_CANCEL, Text(10034, "Cancel"), 315, 392, 73, 31, true);
}

void BuildSandboxDialog() {
    CDialog& d = g_dialogs.sandboxDialog;
    SetDialogFonts(d);
    d.SetCallback(OnSandboxEvent);
    d.AddStatic(-1, Text(10017, "Sandbox Setup"), 10, 5, 400, 50).font = 1;
    // The rows are 50 apart, so the five combo boxes sit at 65 to 265. A sixth would still end at
    // 338, above the buttons at 345, but a seventh would run into them.
    float y = 65;
    for (const SandboxCombo& combo : kSandboxCombos) {
        d.AddStatic(-1, combo.label, 10, y, 180, 23);
        d.AddComboBox(combo.id, 200, y, 300, 23);
        for (size_t i = 0; i < combo.items.size(); ++i)
            d.AddItem(combo.id, combo.items[i], intptr_t(i));
        d.SelectItemByIndex(combo.id, combo.start);
        y += 50;
    }
    d.AddButton(IDC_OK, Text(10033, "OK"), 230, 345, 73, 31);
    d.AddButton(IDC_CANCEL, Text(10034, "Cancel"), 315, 345, 73, 31, true);
}
} // namespace

// A call that changes nothing returns at once, so the settings file is written once for each
// closing. The active field must be right before the call, because closing clears the focus of
// that dialog. The options controls are refreshed even when the sandbox dialog is the one being
// opened.
void COptionsDialogs::SetActive(bool show) {
    if (show == open) return;
    open = show;
    if (show) {
        RefreshOptions();
    } else {
        Active().ClearFocus();
        if (!SaveSettings()) std::fprintf(stderr, "Could not write the settings file.\n");
    }
}

COptionsDialogs& GetOptionsDialogs() { return g_dialogs; }

// Starts from empty dialogs, so a second call does not add the controls twice. The open field is
// set directly and not through SetActive, so nothing is saved. The builders read the sound options
// and ShadersEnabled, and the main function calls this after LoadSettings.
void InitOptionDialogs() {
    g_dialogs.optionsDialog = CDialog();
    g_dialogs.sandboxDialog = CDialog();
    g_dialogs.open = false;
    g_dialogs.active = DIALOG_OPTIONS;
    BuildOptionsDialog();
    BuildSandboxDialog();
}

// The kit draws with the immediate layer, whose resources follow the device on their own: the
// dialogs keep nothing of the device.
void OptionDialogsCreateDevice() {}
void OptionDialogsLostDevice() {}
void OptionDialogsDestroyDevice() {}

// A back buffer of 1920 by 1080 puts the corner at 640, 300. One smaller than the layout gives
// negative coordinates, which keeps the dialog centred with its edges cut off. Both dialogs move,
// as either may be opened before the next reset.
void OptionDialogsResetDevice(int backBufferWidth, int backBufferHeight) {
    const float x = float(backBufferWidth / 2 - kLayoutWidth / 2);
    const float y = float(backBufferHeight / 2 - kLayoutHeight / 2);
    g_dialogs.optionsDialog.SetLocation(x, y);
    g_dialogs.sandboxDialog.SetLocation(x, y);
}

// The result tells the caller whether to go on with the event. An open dialog returns false even
// for events it has no use for, so none of them reach the game.
bool OptionDialogsMsgProc(const SDL_Event& event) {
    if (!g_dialogs.open) return true;
    // Tested ahead of the dialog's own handling, so F2 closes it whichever control has the focus.
    if (KeyPressSymbol(event) == kDialogKeyF2) {
        g_dialogs.SetActive(false);
        return false;
    }
    g_dialogs.Active().MsgProc(event);
    return false;
}

// Returns true when no dialog is open and the caller should draw its own frame. An open dialog
// gives false even when there is no device or the scene cannot begin: that frame is dropped and
// the game is not drawn in its place.
bool OptionDialogsRender(float elapsedSeconds) {
    if (!g_dialogs.open) return true;
    Device* device = ImmediateDraw::GetDevice();
    if (!device) return false;
    ImmediateDraw::ClearColour(0, 0, 0, 1);
    ImmediateDraw::Clear(IM_CLEAR_COLOUR | IM_CLEAR_DEPTH);
    if (!device->BeginScene()) return false;
    // This scene is separate from the one in OnFrameRender, so the flag is saved here and put back
    // before the scene ends.
    const bool wasEnabled = ImmediateDraw::DrawingEnabled;
    ImmediateDraw::DrawingEnabled = true;
    ImmediateDraw::LoadIdentity();
    ImmediateDraw::Translate(0.0f, 0.0f, 1.0f);
    Set2DRenderStates();
    DrawMenuBackdrop();
    // The dialog is drawn with solid fill whatever mode is in use. The earlier mode is read first
    // and restored after OnRender, so later drawing is not affected.
    const uint32_t fill = device->GetRenderState(RenderState::FillMode);
    device->SetRenderState(RenderState::FillMode, uint32_t(Fill::Solid));
    CDialog& dialog = g_dialogs.Active();
    // The painter keeps a reference to the dialog for its fonts, so it is made for this one call
    // and does not outlive it.
    ImmediateDialogPainter painter(dialog);
    dialog.OnRender(painter, elapsedSeconds);
    device->SetRenderState(RenderState::FillMode, fill);
    ImmediateDraw::DrawingEnabled = wasEnabled;
    device->EndScene();
    return false;
}

// The dialog is chosen before the toggle because SetActive, the event routing and the drawing all
// go by the active field.
void ToggleOptionsDialog() {
    g_dialogs.active = DIALOG_OPTIONS;
    g_dialogs.SetActive(!g_dialogs.open);
}

void ToggleSandboxSetupDialog() {
    g_dialogs.active = DIALOG_SANDBOX_SETUP;
    g_dialogs.SetActive(!g_dialogs.open);
}

// The data is the item's position in the list, so "Large" gives 3 and a map size left untouched
// gives 2.
int GetSandboxOption(int comboId) { return int(g_dialogs.sandboxDialog.SelectedData(comboId)); }

std::vector<DisplayMode> ResolutionModes(const AdapterInfo& adapter, Format format,
                                         bool allAspectRatios) {
    std::vector<DisplayMode> listed;
    // A desktop height of zero gives an aspect of 0, which no ordinary mode comes near, so modes
    // are then listed only when all ratios are allowed.
    const float desktopAspect = adapter.desktop.height > 0
                                    ? float(adapter.desktop.width) / float(adapter.desktop.height)
                                    : 0.0f;
    for (const DisplayMode& mode : adapter.modes) {
        // The size limit also guards the division below against a height of zero. With a 1920 by
        // 1080 desktop (1.778) the aspect test keeps 1280 by 720 and drops 1024 by 768 (1.333).
        if (mode.format != format || mode.width < 640 || mode.height < 480) continue;
        const float aspect = float(mode.width) / float(mode.height);
        if (allAspectRatios || std::fabs(aspect - desktopAspect) < kAspectTolerance)
            listed.push_back(mode);
    }
    return listed;
}

// The looked-up text serves as the format, so it has to keep both %d, with the width first. A
// result longer than 63 characters is cut.
std::string ResolutionText(int width, int height) {
    char text[64];
    std::snprintf(text, sizeof text, LookupText(10038, "%d by %d").c_str(), width, height);
    return text;
}

std::string RefreshRateText(int rate) {
    if (rate == 0) return LookupText(10039, "Default Rate");
    char text[64];
    std::snprintf(text, sizeof text, LookupText(10040, "%d Hz").c_str(), rate);
    return text;
}

std::string MultisampleText(int type) {
    if (type == 0) return LookupText(10045, "None");
    if (type == 1) return LookupText(10046, "Non Maskable");
    // The text ids run in step with the type: 4 asks for 10049 along with "4 Samples", and 16 for
    // 10061, just below the id of the unknown type.
    if (type >= 2 && type <= 16)
        return LookupText(10045 + type, (std::to_string(type) + " Samples").c_str());
    return LookupText(10062, "Unknown Multisample Type");
}
