#pragma once
// The two modal dialogs of the shell: Options (sound, display adapter and mode, anti-aliasing,
// vertical sync, shaders, the save folder) and Sandbox Setup (the five choices of a sandbox map).
// They stand outside the game's widget tree; while one is open it takes every input message and
// the whole frame, and the game keeps updating underneath. Closing either writes "settings.ini".
#include <cstdint>
#include <string>
#include <vector>

#include "platform/app/dialog_kit.h"
#include "platform/app/framework.h"

union SDL_Event;

// Control ids of the two dialogs.
enum OptionsControl {
    IDC_OK = 1,
    IDC_CANCEL = 2,
    IDC_ADAPTER = 3,
    IDC_WINDOWED = 5,
    IDC_FULLSCREEN = 6,
    IDC_RESOLUTION = 9,
    IDC_RESOLUTION_LABEL = 10,
    IDC_REFRESH_RATE = 11,
    IDC_REFRESH_RATE_LABEL = 12,
    IDC_MULTISAMPLE = 15,
    IDC_VSYNC = 18,
    IDC_CLIP_TO_WINDOW = 19,
    IDC_ALL_ASPECT_RATIOS = 20,
    IDC_SOUND_EFFECTS = 21,
    IDC_MUSIC = 22,
    IDC_EFFECTS_VOLUME = 23,
    IDC_MUSIC_VOLUME = 24,
    IDC_USE_SHADERS = 25,
    IDC_SAVE_FOLDER = 27,
    IDC_SANDBOX_MAP_SIZE = 28,
    IDC_SANDBOX_AI_PLAYERS = 29,
    IDC_SANDBOX_BANDITS = 30,
    IDC_SANDBOX_CAPITAL = 31,
    IDC_SANDBOX_TRADE = 32,
};

enum OptionsDialogIndex { DIALOG_OPTIONS = 0, DIALOG_SANDBOX_SETUP = 1 };

class COptionsDialogs {
public:
    bool open = false;
    CDialog optionsDialog;
    CDialog sandboxDialog;
    int active = DIALOG_OPTIONS;

    CDialog& Active() { return active == DIALOG_SANDBOX_SETUP ? sandboxDialog : optionsDialog; }
    // Opening refreshes the Options controls; closing writes the settings file.
    void SetActive(bool show);
};

COptionsDialogs& GetOptionsDialogs();

// Builds both dialogs (Options first) with their controls and start values.
void InitOptionDialogs();
void OptionDialogsCreateDevice();
// Centres the dialogs' 640 x 480 layout on the back buffer.
void OptionDialogsResetDevice(int backBufferWidth, int backBufferHeight);
void OptionDialogsLostDevice();
void OptionDialogsDestroyDevice();
// True when the game may handle the message; false when an open dialog took it.
bool OptionDialogsMsgProc(const SDL_Event& event);
// Draws an open dialog alone on a black frame: false when a dialog was drawn, true when none is open.
bool OptionDialogsRender(float elapsedSeconds);
void ToggleOptionsDialog();
void ToggleSandboxSetupDialog();
// The data of the selected item of a Sandbox Setup combo (ids 28 to 32).
int GetSandboxOption(int comboId);

// The full-screen modes the resolution list offers: the adapter's modes of that format of at
// least 640 x 480, all of them or only those of the desktop's aspect ratio (within 0.05).
std::vector<DisplayMode> ResolutionModes(const AdapterInfo& adapter, Format format,
                                         bool allAspectRatios);

// The texts built from numbers.
std::string ResolutionText(int width, int height);
std::string RefreshRateText(int rate);
std::string MultisampleText(int type);
