#pragma once
// The framework callbacks of the program and what they share: the device, the
// error routine's texts, the first device-settings call and the text lookup.

#include <string>

#include "platform/app/framework.h"

// The device, set when it is created (null until then and after it is destroyed).
Device* GetAppDevice();

// The text of a text id; the program has no text table, so the default.
std::string LookupText(int id, const std::string& defaultText);

// The error routine's text id, default text and exit code of a framework failure.
struct FrameworkErrorText {
    int textId; // -1: no text, no box
    const char* text;
    int exitCode;
};
FrameworkErrorText ErrorTextFor(FrameworkError error);
FrameworkErrorReport ReportFrameworkError(FrameworkError error);

bool IsDeviceAcceptable(const DeviceCaps& caps, Format adapterFormat, Format backBufferFormat,
                        bool windowed);
// Applies the saved device options on its first call only; always true.
bool ModifyDeviceSettings(DeviceSettings& settings, const DeviceCaps& caps);
// Lets the next call apply the saved options again (the defaults retry).
void RearmModifyDeviceSettings();

bool OnCreateDevice(Device& device, const BackBufferDesc& backBuffer);
bool OnResetDevice(Device& device, const BackBufferDesc& backBuffer);
void OnLostDevice();
void OnDestroyDevice();
// Every window event, before the framework's own handling; never takes one.
bool MsgProc(const union SDL_Event& event);

// All of the above, registered with the framework.
FrameworkCallbacks ProgramCallbacks();

// Creates the device from the settings (full screen at the desktop's size on a first run);
// when that fails, once more with the
// defaults (display 0, windowed 1024 x 768, no multisampling). False when both failed.
bool CreateDeviceWithFallback();
