/*
 * Runs an OpenGL program on SDL2: it reads switches, opens the window, creates the device and
 * drives the frame loop through callbacks the program registers. The state of a run sits in one
 * process-wide object returned by F(), so calls have an order: FrameworkInit starts video, then
 * come window, context and device, then FrameworkStep or FrameworkMainLoop. A step drains the SDL
 * events, after which Tick applies a waiting resize, advances time, and moves, renders and
 * presents the frame. Device callbacks pair up, created with destroyed and reset with lost, and
 * two flags record which closing half is still owed. A later mode change keeps the device and goes
 * through lost, a resized back buffer and reset.
 */
#include "platform/app/framework.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/gfx/gl_device.h"

// ---- switches -------------------------------------------------------------------------------

namespace {

// Folds only A to Z, whatever the locale, so the bytes of non-ASCII text pass through unchanged.
std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return r;
}

// Takes the text only if strtol consumes all of it and the value lies within one billion either
// way; otherwise out keeps its old value. "12x" stops at the x and fails, and empty text is
// refused first because strtol would give 0 for it.
bool ParseInt(const std::string& text, int& out) {
    if (text.empty()) return false;
    // strtol sets errno on overflow but never clears it, so an error left by an earlier call would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The range check also makes the cast to int lossless where long is 64 bits wide.
    if (errno != 0 || *end != '\0' || v < -1000000000L || v > 1000000000L) return false;
    out = int(v);
    return true;
}

bool ParseSeconds(const std::string& text, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // Written as !(v > 0.0) so that NaN, which strtod reads from "nan", fails as well; infinity
    // fails the upper bound.
    if (errno != 0 || *end != '\0' || !(v > 0.0) || v > 3600.0) return false;
    out = v;
    return true;
}

} // namespace

// Later arguments overwrite earlier ones, and a numeric switch with a missing or bad value leaves
// its field alone, apart from constantframetime. For "/Width:800" the body is "Width:800", the
// colon is at 5, and the name and value become "width" and "800".
void ParseFrameworkSwitches(const std::vector<std::string>& args, FrameworkSwitches& s) {
    for (const std::string& arg : args) {
        if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/')) continue;
        const std::string body = arg.substr(1);
        const size_t colon = body.find(':');
        // Without a colon, find returns npos and substr takes the whole body as the name.
        const std::string name = Lower(body.substr(0, colon));
        const bool hasValue = colon != std::string::npos;
        const std::string value = hasValue ? body.substr(colon + 1) : std::string();
        int n = 0;
        if (name == "windowed") {
            s.windowed = true;
        } else if (name == "fullscreen") {
            s.fullscreen = true;
        } else if (name == "noerrormsgboxes") {
            s.noErrorMsgBoxes = true;
        } else if (name == "width") {
            if (ParseInt(value, n) && n > 0) s.width = n;
        } else if (name == "height") {
            if (ParseInt(value, n) && n > 0) s.height = n;
        } else if (name == "adapter") {
            if (ParseInt(value, n) && n >= 0) s.adapter = n;
        } else if (name == "startx") {
            if (ParseInt(value, n)) s.startX = n;
        } else if (name == "starty") {
            if (ParseInt(value, n)) s.startY = n;
        } else if (name == "forcevsync") {
            // Folded to 0 or 1, so a typed -1 means on and cannot be mistaken for the -1 that
            // stands for no override.
            if (ParseInt(value, n)) s.forceVsync = n != 0 ? 1 : 0;
        } else if (name == "constantframetime") {
            // The switch itself turns the fixed step on; a missing or unusable value only selects
            // the default of 0.0333 seconds, about 30 frames a second.
            s.constantFrameTime = true;
            double seconds = 0.0;
            s.constantFrameSeconds = hasValue && ParseSeconds(value, seconds) ? seconds : 0.0333;
        } else if (name == "quitafterframe") {
            // Zero and negative counts are refused, since Tick reads 0 as no limit.
            if (ParseInt(value, n) && n > 0) s.quitAfterFrame = n;
        }
        // forcehal, forceref, forcepurehwvp, forcehwvp, forceswvp, nostats, automation and anything
        // unknown: accepted, nothing to do.
    }
}

// ---- timer ----------------------------------------------------------------------------------

uint64_t GetPerformanceCounter() { return SDL_GetPerformanceCounter(); }
uint64_t GetPerformanceFrequency() { return SDL_GetPerformanceFrequency(); }

namespace {
// Divides as doubles to keep fractions: 1500 counts at 1000 a second give 1.5.
double CountsToSeconds(uint64_t counts) {
    return double(counts) / double(GetPerformanceFrequency());
}
} // namespace

// GetTime measures from base_ and GetElapsedTime from last_, so both start from one counter
// reading. A stopped timer is running again afterwards.
void FrameTimer::Reset() {
    base_ = last_ = GetPerformanceCounter();
    stopAt_ = 0;
    stopped_ = false;
    started_ = true;
}

// Resumes without a jump: with base_ 100, a stop at 400 and a start at 1000, base_ becomes 700 and
// GetTime still gives 300. Starting a running timer changes nothing.
void FrameTimer::Start() {
    if (!started_) {
        Reset();
        return;
    }
    if (stopped_) {
        const uint64_t now = GetPerformanceCounter();
        base_ += now - stopAt_; // the stopped span does not count
        // Without this the next GetElapsedTime would return the whole stopped span as one frame.
        last_ = now;
        stopped_ = false;
    }
}

// A second stop keeps the first stopAt_, so the frozen time does not creep forward.
void FrameTimer::Stop() {
    if (!started_) Reset();
    if (!stopped_) {
        stopAt_ = GetPerformanceCounter();
        // Makes GetElapsedTime return 0 while stopped; the piece of time since its last call is
        // dropped.
        last_ = stopAt_;
        stopped_ = true;
    }
}

// Moves the start back so that GetTime grows. last_ stays put, so GetElapsedTime does not see the
// jump, and a negative argument counts as 0.
void FrameTimer::Advance(double seconds) {
    if (!started_) Reset();
    const auto counts = uint64_t(std::max(0.0, seconds) * double(GetPerformanceFrequency()));
    // The counters are unsigned, so the subtraction is held at 0 instead of wrapping round.
    base_ = base_ > counts ? base_ - counts : 0;
}

// Ignores base_ and any stop, which lets Tick go on measuring the frame rate while time is paused.
double FrameTimer::GetAbsoluteTime() const { return CountsToSeconds(GetPerformanceCounter()); }

double FrameTimer::GetTime() const {
    if (!started_) return 0.0;
    const uint64_t now = stopped_ ? stopAt_ : GetPerformanceCounter();
    return now > base_ ? CountsToSeconds(now - base_) : 0.0;
}

// Reading uses up the span, because last_ moves to now. Tick relies on being the one regular
// caller: another call within the frame would shorten its step.
double FrameTimer::GetElapsedTime() {
    if (!started_) {
        Reset();
        return 0.0;
    }
    const uint64_t now = stopped_ ? stopAt_ : GetPerformanceCounter();
    const double e = now > last_ ? CountsToSeconds(now - last_) : 0.0;
    last_ = now;
    return e;
}

// ---- framework state ------------------------------------------------------------------------

namespace {

// Owns the window and context as raw SDL handles and the device through unique_ptr.
// FrameworkShutdown nulls them as it frees them, so the destructor then has nothing left to
// release.
struct Framework {
    FrameworkCallbacks callbacks;
    FrameworkSwitches overrides;
    std::function<FrameworkErrorReport(FrameworkError)> errorHandler;
    std::string defaultCaption = "Error";
    bool videoStarted = false;
    bool showMsgBoxOnError = false;
    bool handleAltEnter = true;
    bool showCursorFullScreen = true, clipCursorFullScreen = true;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string title;
    std::unique_ptr<GlDevice> device;
    // Set before deviceCreated runs and cleared after deviceDestroyed, so it tells whether a
    // destroyed call is still owed.
    bool deviceObjectsCreated = false;
    // Set by RunReset before its callback and cleared by RunLost, so one reset is never answered
    // by two lost calls.
    bool deviceObjectsReset = false;
    DeviceSettings settings;
    DeviceCaps caps;
    int exitCode = 0;
    FrameTimer timer;
    double time = 0.0;
    float elapsed = 0.0f;
    uint64_t frames = 0;
    float fps = 0.0f;
    double fpsStart = 0.0;
    uint64_t fpsFrames = 0;
    bool quit = false;
    bool renderingPaused = false;
    bool timePaused = false;
    bool active = true;
    bool minimised = false;
    // Set by size events and consumed by the next Tick, so many events during a drag cost at most
    // one resize a frame.
    bool pendingResize = false;
    // Written only by RecordClientRect, after mode changes and resizes; merely moving the window
    // does not update them.
    int clientX = 0, clientY = 0, clientW = 0, clientH = 0;
    int lastWindowedW = 1024, lastWindowedH = 768; // restored when leaving full screen

    // A program that returns without FrameworkShutdown still releases the device while its GL
    // context exists; the game's callbacks are not run this late.
    ~Framework() {
        device.reset();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
    }
};

// A function-local static is built on first use, so setters can be called even while other static
// objects are being constructed.
Framework& F() {
    static Framework f;
    return f;
}

const char* ErrorName(FrameworkError e) {
    switch (e) {
        case FrameworkError::NoGraphics: return "no graphics system";
        case FrameworkError::NoCompatibleDevice: return "no compatible graphics device";
        case FrameworkError::NoCompatibleDeviceRemote:
            return "no compatible graphics device in a remote session";
        case FrameworkError::MediaNotFound: return "required media not found";
        case FrameworkError::NonZeroRefCount: return "device objects left at shutdown";
        case FrameworkError::CreatingDevice: return "failed creating the device";
        case FrameworkError::ResettingDevice: return "failed resetting the device";
        case FrameworkError::CreatingDeviceObjects: return "failed creating device objects";
        case FrameworkError::ResettingDeviceObjects: return "failed resetting device objects";
        case FrameworkError::IncorrectVersion: return "incorrect graphics library version";
        case FrameworkError::Other: return "failure";
    }
    // Reached only by a value cast from outside the enumerators.
    return "failure";
}

void RecordClientRect() {
    Framework& f = F();
    if (!f.window) return;
    SDL_GetWindowPosition(f.window, &f.clientX, &f.clientY);
    SDL_GetWindowSize(f.window, &f.clientW, &f.clientH);
}

// Drawable pixels can outnumber window units on a high-DPI display: a 1024 by 768 window at scale
// 2 has a 2048 by 1536 drawable. The lambda holds the raw window pointer, so the device must not
// present once the window is destroyed.
void UpdatePresentTarget() {
    Framework& f = F();
    if (!f.device || !f.window) return;
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(f.window, &dw, &dh);
    SDL_Window* window = f.window;
    f.device->SetPresentTarget(dw, dh, [window] { SDL_GL_SwapWindow(window); });
}

// The format comes from the stored settings, so these must be assigned before a created or reset
// callback is given the description.
BackBufferDesc CurrentDesc() {
    Framework& f = F();
    BackBufferDesc d;
    if (f.device) {
        d.width = f.device->BackBufferWidth();
        d.height = f.device->BackBufferHeight();
    }
    d.format = f.settings.backBufferFormat;
    return d;
}

void RunLost() {
    Framework& f = F();
    if (f.deviceObjectsReset && f.callbacks.deviceLost) f.callbacks.deviceLost();
    f.deviceObjectsReset = false;
}

bool RunReset() {
    Framework& f = F();
    if (!f.device) return false;
    // Set before the callback, so a reset that fails half way is still followed by a lost call
    // that can release what it had made.
    f.deviceObjectsReset = true;
    if (f.callbacks.deviceReset && !f.callbacks.deviceReset(*f.device, CurrentDesc())) {
        FrameworkReportError(FrameworkError::ResettingDeviceObjects);
        return false;
    }
    return true;
}

// Falls back to the first display for an unknown index, and also when the query fails and count is
// zero or negative.
int ClampAdapter(int adapter) {
    const int count = SDL_GetNumVideoDisplays();
    if (adapter < 0 || adapter >= count) return 0;
    return adapter;
}

// Puts the window into the settings' mode and size. Returns the back-buffer size to use.
bool ApplyWindowMode(const DeviceSettings& s, int& bbW, int& bbH) {
    Framework& f = F();
    if (!f.window) return false;
    if (s.windowed) {
        // Full screen is left first, because the size set next is meant for the ordinary window.
        SDL_SetWindowFullscreen(f.window, 0);
        SDL_SetWindowSize(f.window, s.width, s.height);
        SDL_SetWindowGrab(f.window, SDL_FALSE);
    } else {
        SDL_DisplayMode want{};
        want.w = s.width;
        want.h = s.height;
        want.refresh_rate = s.refreshRate;
        SDL_DisplayMode closest{};
        // The mode has to be set before the switch to full screen that uses it. If no mode fits
        // the request, the window keeps the one it had.
        if (SDL_GetClosestDisplayMode(s.adapter, &want, &closest))
            SDL_SetWindowDisplayMode(f.window, &closest);
        SDL_SetWindowSize(f.window, s.width, s.height);
        // A refused mode change falls back to a desktop-sized full-screen window, where the
        // present scaling covers the difference in size.
        if (SDL_SetWindowFullscreen(f.window, SDL_WINDOW_FULLSCREEN) != 0)
            SDL_SetWindowFullscreen(f.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_SetWindowGrab(f.window, f.clipCursorFullScreen ? SDL_TRUE : SDL_FALSE);
    }
    SDL_ShowCursor(s.windowed || f.showCursorFullScreen ? SDL_ENABLE : SDL_DISABLE);
    // The swap interval belongs to the current GL context, so EnsureContext must have succeeded
    // before this runs.
    SDL_GL_SetSwapInterval(s.vsync ? 1 : 0);
    // The back buffer is the size the settings ask for; the present blit scales it to whatever
    // drawable the window system actually gave us.
    bbW = s.width;
    bbH = s.height;
    RecordClientRect();
    return true;
}

// Opens a window itself when the program made none, and leaves the context current on the calling
// thread, as device creation needs.
bool EnsureContext() {
    Framework& f = F();
    if (f.context) return true;
    if (!f.window && !FrameworkCreateWindow(f.title.empty() ? std::string("Application") : f.title))
        return false;
    f.context = SDL_GL_CreateContext(f.window);
    if (!f.context) {
        FrameworkReportError(FrameworkError::NoCompatibleDevice, SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(f.window, f.context);
    return true;
}

} // namespace

FrameworkSwitches& FrameworkOverrides() { return F().overrides; }
const FrameworkSwitches& FrameworkGetSwitches() { return F().overrides; }
// Sets the same field as the -fullscreen switch, so a -windowed switch still wins in
// FrameworkCreateDevice.
void ForceFullScreenDefault() { F().overrides.fullscreen = true; }

void FrameworkSetCallbacks(const FrameworkCallbacks& callbacks) { F().callbacks = callbacks; }

void FrameworkSetErrorHandler(std::function<FrameworkErrorReport(FrameworkError)> handler) {
    F().errorHandler = std::move(handler);
}

void FrameworkSetDefaultErrorCaption(std::string caption) {
    F().defaultCaption = std::move(caption);
}

// The program's handler picks the text, exit code and box; without one the defaults are ErrorName,
// 1 and no box. A later report overwrites the stored exit code, and reporting does not end the
// loop.
int FrameworkReportError(FrameworkError error, std::string_view detail) {
    Framework& f = F();
    FrameworkErrorReport report;
    if (f.errorHandler) {
        report = f.errorHandler(error);
    } else {
        report.text = ErrorName(error);
        report.exitCode = 1;
        report.showBox = false;
    }
    f.exitCode = report.exitCode;
    // The detail goes to stderr only, never into the box. Its length is passed because a
    // string_view need not end in a null character.
    if (detail.empty())
        std::fprintf(stderr, "error: %s\n", report.text.c_str());
    else
        std::fprintf(stderr, "error: %s (%.*s)\n", report.text.c_str(), int(detail.size()),
                     detail.data());
    // The box needs the report to ask for it, FrameworkInit to have allowed it and the switch to
    // be absent, so unattended runs need not stop at a dialog.
    if (report.showBox && f.showMsgBoxOnError && !f.overrides.noErrorMsgBoxes) {
        const std::string caption = f.title.empty() ? f.defaultCaption : f.title;
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), report.text.c_str(),
                                 f.window);
    }
    return report.exitCode;
}

// Can be called again after FrameworkShutdown for another run. Callbacks and the error handler
// registered earlier stay in force.
bool FrameworkInit(int argc, char** argv, bool parseCommandLine, bool showMsgBoxOnError,
                   bool handleAltEnter) {
    Framework& f = F();
    f.showMsgBoxOnError = showMsgBoxOnError;
    f.handleAltEnter = handleAltEnter;
    if (parseCommandLine && argv) {
        std::vector<std::string> args;
        for (int i = 1; i < argc; ++i)
            if (argv[i]) args.emplace_back(argv[i]);
        ParseFrameworkSwitches(args, f.overrides);
    }
    // SDL counts subsystem starts, so the flag keeps one start matched by the one quit in
    // FrameworkShutdown.
    if (!f.videoStarted) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            FrameworkReportError(FrameworkError::NoGraphics, SDL_GetError());
            return false;
        }
        f.videoStarted = true;
        // Hold one reference to the GL library for the life of the process: unloading the driver
        // at shutdown buys nothing, and once its code is gone, allocations it keeps until exit can
        // no longer be told apart from ours by leak checkers.
        SDL_GL_LoadLibrary(nullptr);
    }
    // FrameworkShutdown leaves quit set; without clearing it the next run would end at its first
    // step.
    f.quit = false;
    f.frames = 0;
    f.time = 0.0;
    f.timer.Reset();
    return true;
}

// Only stores the choice; it takes effect the next time ApplyWindowMode runs.
void FrameworkSetCursorSettings(bool showInFullScreen, bool clipInFullScreen) {
    F().showCursorFullScreen = showInFullScreen;
    F().clipCursorFullScreen = clipInFullScreen;
}

bool FrameworkCreateWindow(const std::string& title, int x, int y) {
    Framework& f = F();
    if (!f.videoStarted) {
        FrameworkReportError(FrameworkError::NoGraphics, "the framework is not initialised");
        return false;
    }
    f.title = title;
    // One window serves the whole run, so a second call changes its title and ignores the
    // position.
    if (f.window) {
        SDL_SetWindowTitle(f.window, title.c_str());
        return true;
    }
    // SDL picks the window's pixel format from these attributes, so they must be set before the
    // window is created.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // We draw into our own framebuffer; the window's needs no depth.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    const int adapter = ClampAdapter(f.overrides.adapter);
    // A start switch is taken literally even when negative, as displays left of or above the main
    // one have negative coordinates. A negative argument without a switch means centred: x = -1
    // centres, -startx:-200 places at -200.
    int px = f.overrides.startX ? *f.overrides.startX : x;
    int py = f.overrides.startY ? *f.overrides.startY : y;
    if (px < 0 && !f.overrides.startX) px = int(SDL_WINDOWPOS_CENTERED_DISPLAY(adapter));
    if (py < 0 && !f.overrides.startY) py = int(SDL_WINDOWPOS_CENTERED_DISPLAY(adapter));
    // Created hidden at a provisional size; FrameworkCreateDevice sizes it and shows it once the
    // back buffer is ready.
    f.window = SDL_CreateWindow(
        title.c_str(), px, py, 1024, 768,
        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!f.window) {
        FrameworkReportError(FrameworkError::NoGraphics, SDL_GetError());
        return false;
    }
    return true;
}

// The first call builds the device and runs the created and reset callbacks; a later one reuses it
// and passes on new settings. If the first call fails there is no device afterwards, though window
// and context may remain.
bool FrameworkCreateDevice(int adapter, bool windowed, int width, int height,
                           IsDeviceAcceptableFn isAcceptable, ModifyDeviceSettingsFn modify) {
    Framework& f = F();
    const FrameworkSwitches& o = f.overrides;
    if (o.adapter >= 0) adapter = o.adapter;
    if (o.fullscreen) windowed = false;
    if (o.windowed) // applied after full screen, so -windowed wins
        windowed = true;
    if (o.width > 0) width = o.width;
    if (o.height > 0) height = o.height;

    if (!EnsureContext()) return false;
    adapter = ClampAdapter(adapter);

    DeviceSettings s;
    s.adapter = adapter;
    s.windowed = windowed;
    int deskW = 1024, deskH = 768;
    GetAdapterDesktopSize(adapter, deskW, deskH);
    // With width 1280 and height 0 a window becomes 1280 by 768, while full screen takes the
    // missing height from the desktop.
    s.width = width > 0 ? width : (windowed ? 1024 : deskW);
    s.height = height > 0 ? height : (windowed ? 768 : deskH);
    s.vsync = o.forceVsync != 0; // none (-1) keeps the default, synced

    const bool first = !f.device;
    if (first) {
        std::string why;
        f.device = GlDevice::Create(s.width, s.height, &why);
        if (!f.device) {
            FrameworkReportError(FrameworkError::CreatingDevice, why);
            return false;
        }
        f.caps = f.device->Caps();
    }
    // Asked before modify runs, so it judges the settings ahead of the program's changes. A
    // refusal on a later call leaves the running device untouched.
    if (isAcceptable && !isAcceptable(f.caps, s.adapterFormat, s.backBufferFormat, s.windowed)) {
        if (first) f.device.reset();
        FrameworkReportError(FrameworkError::NoCompatibleDevice);
        return false;
    }
    if (modify) modify(s, f.caps);
    // The settings callback may change the mode; a vsync override still wins.
    if (o.forceVsync >= 0) s.vsync = o.forceVsync != 0;

    if (!first) return FrameworkCreateDeviceFromSettings(s);

    int bbW = s.width, bbH = s.height;
    ApplyWindowMode(s, bbW, bbH);
    // Stores what the device returns, which may differ from the count requested.
    s.multisampleType = f.device->SetMultisampleType(s.multisampleType);
    if (!f.device->ResizeBackBuffer(bbW, bbH)) {
        f.device.reset();
        FrameworkReportError(FrameworkError::CreatingDevice, "back buffer size");
        return false;
    }
    // Assigned before the callbacks, which can query the settings and are given a description
    // built from them.
    f.settings = s;
    UpdatePresentTarget();
    SDL_ShowWindow(f.window);
    // Showing the window can change its drawable size, so the target is measured again.
    UpdatePresentTarget();

    f.deviceObjectsCreated = true;
    // deviceDestroyed runs even after deviceCreated fails, so it must cope with objects that were
    // only partly made.
    if (f.callbacks.deviceCreated && !f.callbacks.deviceCreated(*f.device, CurrentDesc())) {
        FrameworkReportError(FrameworkError::CreatingDeviceObjects);
        if (f.callbacks.deviceDestroyed) f.callbacks.deviceDestroyed();
        f.deviceObjectsCreated = false;
        f.device.reset();
        return false;
    }
    // Undone in reverse order: lost for the size-dependent objects, destroyed for the rest, then
    // the device they belong to.
    if (!RunReset()) {
        RunLost();
        if (f.callbacks.deviceDestroyed) f.callbacks.deviceDestroyed();
        f.deviceObjectsCreated = false;
        f.device.reset();
        return false;
    }
    // Keeps the loading time spent in the callbacks out of the first frame's elapsed time.
    f.timer.Reset();
    return true;
}

// With a device present the command-line switches are not consulted, so the mode can still be
// changed after a forced start. Without one it becomes a first creation, which does not call back
// here.
bool FrameworkCreateDeviceFromSettings(const DeviceSettings& settings) {
    Framework& f = F();
    if (!f.device)
        return FrameworkCreateDevice(settings.adapter, settings.windowed, settings.width,
                                     settings.height);
    DeviceSettings s = settings;
    s.adapter = ClampAdapter(s.adapter);
    if (s.width <= 0 || s.height <= 0) {
        int deskW = 1024, deskH = 768;
        GetAdapterDesktopSize(s.adapter, deskW, deskH);
        if (s.width <= 0) s.width = s.windowed ? 1024 : deskW;
        if (s.height <= 0) s.height = s.windowed ? 768 : deskH;
    }
    // Going full screen remembers the window's size, for the way back.
    if (f.settings.windowed && !s.windowed && f.device->BackBufferWidth() > 0) {
        // First creation does not pass through here, so a program started in full screen returns
        // to the initial 1024 by 768.
        f.lastWindowedW = f.device->BackBufferWidth();
        f.lastWindowedH = f.device->BackBufferHeight();
    }
    // Size-dependent objects must be released before the back buffer they were made for is
    // replaced.
    RunLost();
    int bbW = s.width, bbH = s.height;
    ApplyWindowMode(s, bbW, bbH);
    s.multisampleType = f.device->SetMultisampleType(s.multisampleType);
    if (!f.device->ResizeBackBuffer(bbW, bbH)) {
        FrameworkReportError(FrameworkError::ResettingDevice, "back buffer size");
        return false;
    }
    f.settings = s;
    UpdatePresentTarget();
    f.pendingResize = false; // this change is handled here, not again by its window events
    return RunReset();
}

// An 800 by 600 window on a 1920 by 1080 desktop goes to 1920 by 1080, and the next toggle brings
// back 800 by 600.
bool FrameworkToggleFullScreen() {
    Framework& f = F();
    if (!f.device) return false;
    DeviceSettings s = f.settings;
    s.windowed = !s.windowed;
    if (!s.windowed) {
        int w = 0, h = 0;
        // If the desktop size cannot be read, the current size is kept for full screen.
        if (GetAdapterDesktopSize(s.adapter, w, h)) {
            s.width = w;
            s.height = h;
        }
    } else {
        s.width = f.lastWindowedW;
        s.height = f.lastWindowedH;
    }
    return FrameworkCreateDeviceFromSettings(s);
}

namespace {

void HandleEvent(const SDL_Event& e) {
    Framework& f = F();
    // The program sees the event first, and returning true hides it from the framework, quit and
    // resize included.
    if (f.callbacks.message && f.callbacks.message(e)) return;
    switch (e.type) {
        case SDL_QUIT: f.quit = true; break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: f.quit = true; break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // In full screen the back buffer keeps the size from the settings, so only the
                    // present target follows the drawable.
                    if (f.settings.windowed) f.pendingResize = true;
                    UpdatePresentTarget();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: f.active = true; break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    f.active = false;
                    ClearKeysHeld(); // a key released in another window must not stay held
                    break;
                case SDL_WINDOWEVENT_MINIMIZED: f.minimised = true; break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED: f.minimised = false; break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
            // Repeats are ignored, so holding the keys does not flip the mode over and over.
            if (f.handleAltEnter &&
                (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                (e.key.keysym.mod & KMOD_ALT) && !e.key.repeat)
                FrameworkToggleFullScreen();
            break;
        default: break;
    }
}

void Tick() {
    Framework& f = F();
    if (f.pendingResize && f.device && f.window) {
        // A resize makes the size-dependent targets stale: lost, new back buffer, reset.
        f.pendingResize = false;
        int w = 0, h = 0;
        SDL_GetWindowSize(f.window, &w, &h);
        // A zero size is skipped, and so is an unchanged one, which spares the program a needless
        // lost and reset.
        if (w > 0 && h > 0 &&
            (w != f.device->BackBufferWidth() || h != f.device->BackBufferHeight())) {
            RunLost();
            // The reset below runs even if this fails, since the lost call has already released
            // the program's objects.
            if (f.device->ResizeBackBuffer(w, h)) {
                f.settings.width = w;
                f.settings.height = h;
            }
            UpdatePresentTarget();
            RecordClientRect();
            RunReset();
        }
    }
    // The fixed step ignores the clock, so a slow frame advances as far as a fast one: 30 frames
    // at 0.0333 make 0.999 seconds.
    if (f.overrides.constantFrameTime) {
        f.elapsed = f.timePaused ? 0.0f : float(f.overrides.constantFrameSeconds);
        f.time += f.elapsed;
    } else {
        // Read even when paused, so the span is used up and does not land in the first frame after
        // the pause.
        const double e = f.timer.GetElapsedTime();
        f.elapsed = f.timePaused ? 0.0f : float(e);
        f.time += f.elapsed;
    }
    if (f.callbacks.frameMove) f.callbacks.frameMove(f.time, f.elapsed);
    // Pausing rendering skips Present too, while frameMove and the frame count go on.
    if (f.device && !f.renderingPaused) {
        if (f.callbacks.frameRender) f.callbacks.frameRender(*f.device, f.time, f.elapsed);
        f.device->Present();
    }
    ++f.frames;
    ++f.fpsFrames;
    const double now = f.timer.GetAbsoluteTime();
    // Averages over at least one second of real time: 90 frames in 1.5 seconds give 60.
    if (now - f.fpsStart >= 1.0) {
        f.fps = float(double(f.fpsFrames) / (now - f.fpsStart));
        f.fpsStart = now;
        f.fpsFrames = 0;
    }
    // The frame just finished is already counted, so a limit of 5 ends the loop after the fifth.
    if (f.overrides.quitAfterFrame > 0 && f.frames >= uint64_t(f.overrides.quitAfterFrame))
        f.quit = true;
}

} // namespace

// Returns false once the loop should end. Quit is tested again after the events, so closing the
// window does not run one more frame.
bool FrameworkStep() {
    Framework& f = F();
    if (f.quit) return false;
    if (f.videoStarted) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) HandleEvent(e);
    }
    if (f.quit) return false;
    Tick();
    return !f.quit;
}

void FrameworkMainLoop() {
    while (FrameworkStep()) {}
}

// Only raises the flag; the window lives on until FrameworkShutdown.
void FrameworkCloseWindow() { F().quit = true; }
void FrameworkPauseRendering(bool pause) { F().renderingPaused = pause; }

// Pauses do not nest: a single false resumes time however many times true was passed.
void FrameworkPauseTime(bool pause) {
    F().timePaused = pause;
    if (pause)
        F().timer.Stop();
    else
        F().timer.Start();
}

// Releases in order of dependence: the program's objects, device, context, window, then video. A
// second call finds these gone and runs no callbacks.
void FrameworkShutdown() {
    Framework& f = F();
    if (f.device) {
        RunLost();
        if (f.deviceObjectsCreated && f.callbacks.deviceDestroyed) f.callbacks.deviceDestroyed();
        f.deviceObjectsCreated = false;
        f.device.reset();
    }
    if (f.context) {
        SDL_GL_DeleteContext(f.context);
        f.context = nullptr;
    }
    if (f.window) {
        SDL_DestroyWindow(f.window);
        f.window = nullptr;
    }
    if (f.videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        f.videoStarted = false;
    }
    f.title.clear();
    // Ends a loop that is still calling FrameworkStep; FrameworkInit clears it again.
    f.quit = true;
    // The exit code stays readable after shutdown; the switches belong to this run only.
    f.overrides = FrameworkSwitches{};
    f.pendingResize = false;
    f.renderingPaused = f.timePaused = false;
}

// ---- queries --------------------------------------------------------------------------------

Device* FrameworkGetDevice() { return F().device.get(); }
// Keeps the values of the last device created, even after that device is gone.
const DeviceCaps& FrameworkGetDeviceCaps() { return F().caps; }
int FrameworkGetBackBufferWidth() { return F().device ? F().device->BackBufferWidth() : 0; }
int FrameworkGetBackBufferHeight() { return F().device ? F().device->BackBufferHeight() : 0; }
const DeviceSettings& FrameworkGetDeviceSettings() { return F().settings; }
SDL_Window* FrameworkGetWindow() { return F().window; }
std::string FrameworkGetWindowTitle() { return F().title; }
bool FrameworkIsWindowed() { return F().settings.windowed; }
bool FrameworkIsActive() { return F().active && !F().minimised; }

void FrameworkGetWindowClientRectAtModeChange(int& x, int& y, int& w, int& h) {
    x = F().clientX;
    y = F().clientY;
    w = F().clientW;
    h = F().clientH;
}

void FrameworkGetLastWindowedSize(int& w, int& h) {
    w = F().lastWindowedW;
    h = F().lastWindowedH;
}

double FrameworkGetTime() { return F().time; }
float FrameworkGetElapsedTime() { return F().elapsed; }
uint64_t FrameworkGetFrameCount() { return F().frames; }
float FrameworkGetFPS() { return F().fps; }
int FrameworkGetExitCode() { return F().exitCode; }
void FrameworkSetExitCode(int code) { F().exitCode = code; }

// ---- displays -------------------------------------------------------------------------------

namespace {

// Whatever is not 32 bits with alpha is reported as X8R8G8B8, so a 16-bit desktop comes out that
// way too.
Format FormatOf(uint32_t sdlFormat) {
    return SDL_BITSPERPIXEL(sdlFormat) == 32 && SDL_ISPIXELFORMAT_ALPHA(sdlFormat)
               ? Format::A8R8G8B8
               : Format::X8R8G8B8;
}

} // namespace

// Returns an empty list until FrameworkInit has started video.
std::vector<AdapterInfo> EnumerateAdapters() {
    std::vector<AdapterInfo> out;
    if (!F().videoStarted) return out;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        AdapterInfo a;
        a.ordinal = i;
        const char* name = SDL_GetDisplayName(i);
        a.description = name ? name : "Display " + std::to_string(i);
        SDL_DisplayMode m{};
        if (SDL_GetDesktopDisplayMode(i, &m) == 0)
            a.desktop = {m.w, m.h, m.refresh_rate, FormatOf(m.format)};
        const int modes = SDL_GetNumDisplayModes(i);
        for (int k = 0; k < modes; ++k)
            if (SDL_GetDisplayMode(i, k, &m) == 0 && m.w > 0 && m.h > 0) // some list no size
                a.modes.push_back({m.w, m.h, m.refresh_rate, FormatOf(m.format)});
        // A display that lists no usable mode still offers its desktop mode, if that is known.
        if (a.modes.empty() && a.desktop.width > 0) a.modes.push_back(a.desktop);
        out.push_back(std::move(a));
    }
    return out;
}

std::vector<DeviceCombo> EnumerateDeviceCombos(int adapter) {
    std::vector<DeviceCombo> out;
    if (!F().videoStarted || adapter < 0 || adapter >= SDL_GetNumVideoDisplays()) return out;
    for (bool windowed : {true, false}) {
        DeviceCombo c;
        c.adapter = adapter;
        c.windowed = windowed;
        c.multisampleTypes = {0};
        // The sample counts the back buffer can take (known once the device exists).
        const int most = F().device ? F().device->MaxMultisampleType() : 0;
        // Doubles up to the device's limit, after the 0 for no multisampling: a limit of 8 gives
        // 0, 2, 4, 8, and without a device only 0 is listed.
        for (int n = 2; n <= most; n *= 2) c.multisampleTypes.push_back(n);
        c.depthStencilFormats = {Format::D24S8};
        out.push_back(c);
    }
    return out;
}

// On failure width and height stay untouched; FrameworkCreateDevice relies on this to keep its
// 1024 by 768 fallback.
bool GetAdapterDesktopSize(int adapter, int& width, int& height) {
    if (!F().videoStarted || adapter < 0 || adapter >= SDL_GetNumVideoDisplays()) return false;
    SDL_DisplayMode m{};
    if (SDL_GetDesktopDisplayMode(adapter, &m) != 0) return false;
    width = m.w;
    height = m.h;
    return true;
}
