#pragma once
// The application framework: one window, one drawing device, the main loop, the timer, the
// framework's command-line switches, display enumeration and the error routine.
//
// Typical start-up (all on the main thread):
//   FrameworkSetCallbacks(...);                      // device created/reset/lost/destroyed, frame, events
//   FrameworkInit(argc, argv, true, true);           // parses switches, starts SDL video
//   FrameworkCreateWindow("title");
//   FrameworkCreateDevice(-1, true, 1024, 768, isAcceptable, modifySettings);
//   if (!FrameworkGetDevice()) return 1;
//   FrameworkMainLoop();                             // returns when the window has closed
//   FrameworkShutdown();                             // lost + destroyed callbacks, window closed
//   return FrameworkGetExitCode();
//
// A window resize or a mode change runs the lost and then the reset callbacks; the GL context
// is created once and never re-created, so the destroyed callback runs only at shutdown.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/keys.h"
#include "platform/gfx/device.h"

union SDL_Event;
struct SDL_Window;

// ---- switches -------------------------------------------------------------------------------

// The framework's command-line overrides. Arguments start with '-' or '/', names are
// case-insensitive, a value follows ':'; unknown arguments are ignored.
struct FrameworkSwitches {
    int adapter = -1;               // -adapter:N (display index); -1 = none
    bool windowed = false;          // -windowed (wins over -fullscreen)
    bool fullscreen = false;        // -fullscreen
    int width = 0;                  // -width:N; 0 = none
    int height = 0;                 // -height:N; 0 = none
    std::optional<int> startX;      // -startx:N
    std::optional<int> startY;      // -starty:N
    int forceVsync = -1;            // -forcevsync:N: -1 none, 0 immediate, 1 synced
    bool constantFrameTime = false; // -constantframetime[:s]
    double constantFrameSeconds = 0.0333;
    int quitAfterFrame = 0;       // -quitafterframe:N; 0 = none
    bool noErrorMsgBoxes = false; // -noerrormsgboxes
    // Accepted and without effect: forcehal, forceref, forcepurehwvp, forcehwvp, forceswvp,
    // nostats, automation.
};

// Parses the arguments (argv[0], the program, is not passed) onto `into`, so overrides set
// earlier (the settings file, the full-screen default) stay unless an argument changes them.
void ParseFrameworkSwitches(const std::vector<std::string>& args, FrameworkSwitches& into);

// The live overrides. The settings code writes its adapter, mode, size and vsync here before the
// device is created; FrameworkInit applies the command line on top.
FrameworkSwitches& FrameworkOverrides();
// Sets the full-screen override, as -fullscreen does (a -windowed switch still wins).
void ForceFullScreenDefault();

// ---- device settings and displays ----------------------------------------------------------

struct DisplayMode {
    int width = 0, height = 0;
    int refreshRate = 0; // Hz, 0 when unknown
    Format format = Format::X8R8G8B8;
};

struct AdapterInfo {
    int ordinal = 0;
    std::string description;        // the display's name
    DisplayMode desktop;            // the current desktop mode
    std::vector<DisplayMode> modes; // full-screen modes, largest first
};

// One combination a device can be made with on an adapter.
struct DeviceCombo {
    int adapter = 0;
    Format adapterFormat = Format::X8R8G8B8;
    Format backBufferFormat = Format::A8R8G8B8;
    bool windowed = true;
    std::vector<int> multisampleTypes; // 0 = none
    std::vector<Format> depthStencilFormats;
};

// The record a device is created from.
struct DeviceSettings {
    int adapter = 0;
    bool windowed = true;
    int width = 1024, height = 768; // back buffer (and window client) size
    int refreshRate = 0;            // full screen only; 0 = the desktop's
    Format adapterFormat = Format::X8R8G8B8;
    Format backBufferFormat = Format::A8R8G8B8;
    int multisampleType = 0;
    bool vsync = true;         // presentation interval: default (synced) or immediate
    bool clipToWindow = false; // accepted for the settings file; nothing to do on Linux
};

std::vector<AdapterInfo> EnumerateAdapters(); // empty before FrameworkInit
std::vector<DeviceCombo> EnumerateDeviceCombos(int adapter);
// The desktop size of an adapter; false for an unknown adapter.
bool GetAdapterDesktopSize(int adapter, int& width, int& height);

// ---- callbacks -------------------------------------------------------------------------------

using IsDeviceAcceptableFn = std::function<bool(const DeviceCaps&, Format adapterFormat,
                                                Format backBufferFormat, bool windowed)>;
using ModifyDeviceSettingsFn = std::function<bool(DeviceSettings&, const DeviceCaps&)>;

struct FrameworkCallbacks {
    std::function<bool(Device&, const BackBufferDesc&)> deviceCreated;
    std::function<bool(Device&, const BackBufferDesc&)> deviceReset;
    std::function<void()> deviceLost;
    std::function<void()> deviceDestroyed;
    // Every window event before the framework's own handling (sizing, Alt+Enter, closing).
    // Return true to stop the framework from handling it.
    std::function<bool(const SDL_Event&)> message;
    std::function<void(double time, float elapsed)> frameMove;
    std::function<void(Device&, double time, float elapsed)> frameRender;
};
void FrameworkSetCallbacks(const FrameworkCallbacks& callbacks);

// ---- errors ---------------------------------------------------------------------------------

enum class FrameworkError {
    NoGraphics, // no video system / no GL
    NoCompatibleDevice,
    NoCompatibleDeviceRemote,
    MediaNotFound,
    NonZeroRefCount,
    CreatingDevice,
    ResettingDevice,
    CreatingDeviceObjects,
    ResettingDeviceObjects,
    IncorrectVersion,
    Other,
};

// What the program makes of a failure: the text, the exit code, and whether a box is shown.
struct FrameworkErrorReport {
    std::string text;
    int exitCode = 1;
    bool showBox = false;
};
// Installed by the program (it owns the texts and exit codes). Without one, every failure gets
// exit code 1, no box, and its detail as text.
void FrameworkSetErrorHandler(std::function<FrameworkErrorReport(FrameworkError)> handler);
// The error routine. Stores the exit code, writes one line on stderr (text and detail) and, when
// the program asked for boxes and -noerrormsgboxes is absent, shows a message box captioned with
// the window title (or `defaultCaption` before the window has one). Returns the exit code.
int FrameworkReportError(FrameworkError error, std::string_view detail = {});
void FrameworkSetDefaultErrorCaption(std::string caption);

// ---- life cycle ------------------------------------------------------------------------------

// Starts SDL video, parses the switches when parseCommandLine (argv[0] skipped), records whether
// failures show a box and whether Alt+Enter toggles full screen. False (after the error routine)
// when video cannot start.
bool FrameworkInit(int argc, char** argv, bool parseCommandLine, bool showMsgBoxOnError,
                   bool handleAltEnter = true);
// Cursor behaviour in full screen.
void FrameworkSetCursorSettings(bool showInFullScreen, bool clipInFullScreen);
// Creates the window (hidden until the device exists). x, y: -1 = default/centred unless
// -startx/-starty say otherwise.
bool FrameworkCreateWindow(const std::string& title, int x = -1, int y = -1);
// Creates the device after applying the overrides (adapter, fullscreen then windowed, width,
// height, vsync): acceptance and settings callbacks, then the created and reset callbacks.
// On failure runs the error routine and leaves FrameworkGetDevice() null.
bool FrameworkCreateDevice(int adapter, bool windowed, int width, int height,
                           IsDeviceAcceptableFn isAcceptable = {},
                           ModifyDeviceSettingsFn modify = {});
// Applies a complete record (the options dialog): resizes / switches mode with lost + reset.
bool FrameworkCreateDeviceFromSettings(const DeviceSettings& settings);
bool FrameworkToggleFullScreen();
// Pumps events and ticks until the window closes (or -quitafterframe is reached).
void FrameworkMainLoop();
// One pass of the loop: handle every waiting event, then one tick. False once the window closed.
// (The main loop is this in a loop; tests may drive it directly.)
bool FrameworkStep();
// Asks the loop to end after the current tick (a normal shutdown).
void FrameworkCloseWindow();
void FrameworkPauseRendering(bool pause);
void FrameworkPauseTime(bool pause);
// Lost and destroyed callbacks, device and window released, SDL video stopped. Safe to call twice.
void FrameworkShutdown();

// ---- queries --------------------------------------------------------------------------------

Device* FrameworkGetDevice();
const DeviceCaps& FrameworkGetDeviceCaps();
int FrameworkGetBackBufferWidth();
int FrameworkGetBackBufferHeight();
const DeviceSettings& FrameworkGetDeviceSettings();
SDL_Window* FrameworkGetWindow();
std::string FrameworkGetWindowTitle();
bool FrameworkIsWindowed();
bool FrameworkIsActive(); // the window has focus and is not minimised
// Client rectangle (x, y, w, h) at the last mode change.
void FrameworkGetWindowClientRectAtModeChange(int& x, int& y, int& w, int& h);
// The window's size before the last switch to full screen (1024 x 768 before any): the size a
// window takes again when full screen is left.
void FrameworkGetLastWindowedSize(int& w, int& h);
double FrameworkGetTime();         // seconds of the framework clock (frame time)
float FrameworkGetElapsedTime();   // seconds of the last frame
uint64_t FrameworkGetFrameCount(); // frames presented
float FrameworkGetFPS();
int FrameworkGetExitCode();
void FrameworkSetExitCode(int code);
const FrameworkSwitches& FrameworkGetSwitches();

// ---- timer ----------------------------------------------------------------------------------

// High-resolution counter and its frequency (counts per second).
uint64_t GetPerformanceCounter();
uint64_t GetPerformanceFrequency();

// A stopwatch on the high-resolution counter. Time stands still while stopped.
class FrameTimer {
public:
    void Reset(); // time 0, running
    void Start();
    void Stop();
    void Advance(double seconds);   // moves the clock on (used for constant frame times)
    double GetAbsoluteTime() const; // seconds since an arbitrary start
    double GetTime() const;         // seconds since Reset, excluding stopped spans
    // Seconds since the previous call (0 on the first, and never negative).
    double GetElapsedTime();
    bool IsStopped() const { return stopped_; }

private:
    uint64_t base_ = 0, last_ = 0, stopAt_ = 0;
    bool stopped_ = false;
    bool started_ = false;
};
