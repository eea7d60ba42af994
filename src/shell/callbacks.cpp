/*
 * Connects the framework's device events to the renderer, the option dialogs, the immediate layer
 * and the app root, and turns framework failures into texts and exit codes.
 * CreateDeviceWithFallback starts the device, passing ModifyDeviceSettings along to apply the
 * saved options. The create and reset handlers set up what the destroy and lost handlers take
 * down. A shared device pointer and two flags carry state between the calls.
 */
#include "shell/callbacks.h"

#include <cstdio>

#include "render/immediate_draw.h"
#include "render/renderer.h"
#include "render/screen_layers.h"
#include "render/textures.h"
#include "shell/app_root.h"
#include "shell/frame.h"
#include "shell/input.h"
#include "shell/options_dialogs.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/ui_scale.h"

namespace {

Device* g_device = nullptr;
// Used up by the first ModifyDeviceSettings call, so later device changes keep the settings they
// arrive with. RearmModifyDeviceSettings sets it again.
bool g_firstModify = true;
// While set, a failure of the first device attempt shows no box: a retry follows.
bool g_quietErrors = false;

} // namespace

Device* GetAppDevice() { return g_device; }

std::string LookupText(int, const std::string& defaultText) { return defaultText; }

// Text id and exit code are independent: NoGraphics, for instance, has text 10001 and exit code 2.
// Other, or a value without a case, falls out of the switch and gets id -1 with exit code 1.
FrameworkErrorText ErrorTextFor(FrameworkError error) {
    switch (error) {
        // The framework's failure texts speak of the graphics device the game runs on here, OpenGL.
        case FrameworkError::NoGraphics:
            return {10001,
                    "Could not initialize the graphics device. Make sure an OpenGL 3.3 driver is "
                    "installed and "
                    "working on this system.",
                    2};
        case FrameworkError::NoCompatibleDeviceRemote:
            return {10009, "The graphics device does not work over a remote session.", 3};
        case FrameworkError::NoCompatibleDevice:
            return {10010, "Could not find any compatible graphics devices.", 3};
        case FrameworkError::MediaNotFound:
            return {10003,
                    "Could not find required media. Make sure the game's data pack main.pak is "
                    "installed.",
                    4};
        case FrameworkError::NonZeroRefCount:
            return {10004, "The graphics device still holds objects that were not released.", 5};
        case FrameworkError::CreatingDevice:
            return {10005, "Failed creating the graphics device.", 6};
        case FrameworkError::ResettingDevice:
            return {10006, "Failed resetting the graphics device.", 7};
        case FrameworkError::CreatingDeviceObjects:
            return {10007, "Failed creating graphics device objects.", 8};
        case FrameworkError::ResettingDeviceObjects:
            return {10008, "Failed resetting graphics device objects.", 9};
        case FrameworkError::IncorrectVersion:
            return {10002, "Incorrect version of the graphics libraries.", 10};
        case FrameworkError::Other: break;
    }
    return {-1, "", 1};
}

FrameworkErrorReport ReportFrameworkError(FrameworkError error) {
    const FrameworkErrorText entry = ErrorTextFor(error);
    FrameworkErrorReport report;
    report.exitCode = entry.exitCode;
    // The exit code above is filled in even when there is no text or the box is held back, which
    // is why CreateDeviceWithFallback resets it after a successful retry.
    if (entry.textId >= 0) {
        report.text = LookupText(entry.textId, entry.text);
        report.showBox = !g_quietErrors;
    }
    return report;
}

bool IsDeviceAcceptable(const DeviceCaps&, Format, Format, bool) {
    // Every back-buffer format our device offers blends after the pixel shader.
    return true;
}

bool ModifyDeviceSettings(DeviceSettings& settings, const DeviceCaps&) {
    if (g_firstModify) {
        g_firstModify = false;
        const SavedDeviceOptions& saved = GetSavedDeviceOptions();
        // Three states: above 0 turns clipping on, 0 turns it off, and a negative value leaves the
        // framework's setting alone.
        if (saved.clipToWindow > 0)
            settings.clipToWindow = true;
        else if (saved.clipToWindow == 0)
            settings.clipToWindow = false;
        // A refresh rate of 0 or less is ignored, but a multisample value of 0 is a real choice:
        // the retry stores it to switch multisampling off, hence the different comparisons.
        if (saved.refreshRate > 0) settings.refreshRate = saved.refreshRate;
        if (saved.multisample >= 0) settings.multisampleType = saved.multisample;
    }
    return true;
}

void RearmModifyDeviceSettings() { g_firstModify = true; }

bool OnCreateDevice(Device& device, const BackBufferDesc&) {
    g_device = &device;
    OptionDialogsCreateDevice();
    // Init takes no device argument, so the immediate layer is given its device first. In the same
    // way the texture handler is installed before the app root loads the land textures.
    ImmediateDraw::SetDevice(&device);
    ImmediateDraw::Init();
    Texturehandler::SetInstance(new Texturehandler(&device));
    if (CAppRoot* root = GetAppRoot()) root->LoadLandTextures();
    return true;
}

bool OnResetDevice(Device&, const BackBufferDesc& backBuffer) {
    // A minimised window has no size: keep the last scale and targets.
    if (!UpdateUIScale(backBuffer.width, backBuffer.height)) return true;
    // UIVirtualSize is read only after UpdateUIScale has accepted the new back buffer. The option
    // dialogs get the back buffer's own size instead.
    ImmediateDraw::Viewport(0, 0, UIVirtualSize.x, UIVirtualSize.y);
    OptionDialogsResetDevice(backBuffer.width, backBuffer.height);
    InitDeviceRenderStates();
    CRenderer::OnResetDevice();
    if (CAppRoot* root = GetAppRoot()) root->OnResetDevice();
    ImmediateDraw::InvalidateTransforms();
    return true;
}

// Counterpart of OnResetDevice. The device pointer and the texture handler are left in place here;
// they go in OnDestroyDevice.
void OnLostDevice() {
    CRenderer::OnLostDevice();
    OptionDialogsLostDevice();
    if (CAppRoot* root = GetAppRoot()) root->OnLostDevice();
}

void OnDestroyDevice() {
    // The render context's destructor also deletes the texture handler; before
    // state 1 there is no context and the handler goes on its own.
    delete GetRenderer();
    // Looked up only after the renderer is gone, since its destructor may already have deleted the
    // handler. Clearing the instance before the delete keeps Texturehandler::Get from returning an
    // object that is being destroyed.
    if (Texturehandler* handler = Texturehandler::Get()) {
        Texturehandler::SetInstance(nullptr);
        delete handler;
    }
    ImmediateDraw::SetDevice(nullptr);
    g_device = nullptr;
    OptionDialogsDestroyDevice();
}

bool MsgProc(const SDL_Event& event) {
    TranslateWindowEvent(event);
    return false;
}

// IsDeviceAcceptable and ModifyDeviceSettings are not registered here; CreateDeviceWithFallback
// passes them straight to FrameworkCreateDevice.
FrameworkCallbacks ProgramCallbacks() {
    FrameworkCallbacks callbacks;
    callbacks.deviceCreated = OnCreateDevice;
    callbacks.deviceReset = OnResetDevice;
    callbacks.deviceLost = OnLostDevice;
    callbacks.deviceDestroyed = OnDestroyDevice;
    callbacks.message = MsgProc;
    callbacks.frameMove = OnFrameMove;
    callbacks.frameRender = OnFrameRender;
    return callbacks;
}

bool CreateDeviceWithFallback() {
    // A first run opens full screen at the desktop's size (a size of 0 asks the framework for
    // it); a -windowed run still gets the usual 1024 x 768 window.
    const int width = IsFirstRun() ? 0 : 1024;
    const int height = IsFirstRun() ? 0 : 768;
    // Quiet covers the first attempt only, so a failure of the retry does show its box.
    g_quietErrors = true;
    FrameworkCreateDevice(0, true, width, height, IsDeviceAcceptable, ModifyDeviceSettings);
    g_quietErrors = false;
    // Success is judged by whether a device exists now, not by a result of the create call.
    if (FrameworkGetDevice()) return true;

    std::fprintf(stderr,
                 "Could not create the display with the saved settings; trying the defaults.\n");
    // The overrides are rewritten along with the arguments below, so that a display, size or
    // full-screen switch given at the start does not carry over into the retry.
    FrameworkSwitches& overrides = FrameworkOverrides();
    overrides.adapter = 0;
    overrides.fullscreen = false;
    overrides.windowed = true;
    overrides.width = 1024;
    overrides.height = 768;
    GetSavedDeviceOptions().multisample = 0;
    // The first attempt may have used up the one-time application of the saved options; without
    // this the multisample value of 0 stored above would not reach the retry.
    RearmModifyDeviceSettings();
    FrameworkCreateDevice(0, true, 1024, 768, IsDeviceAcceptable, ModifyDeviceSettings);
    if (!FrameworkGetDevice()) return false;
    FrameworkSetExitCode(0); // the first attempt's failure is repaired
    return true;
}
