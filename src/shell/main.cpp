// Kelvarine: the program's entry point.

#include <cstdio>
#include <string>

#include "core/pak_file.h"
#include "platform/app/framework.h"
#include "shell/app_root.h"
#include "shell/callbacks.h"
#include "shell/frame.h"
#include "shell/options_dialogs.h"
#include "shell/settings.h"

namespace {

int DisplayCount() { return static_cast<int>(EnumerateAdapters().size()); }

void ReadFrameworkDeviceSettings(DeviceSettings& out) {
    if (FrameworkGetDevice()) out = FrameworkGetDeviceSettings();
}

} // namespace

int main(int argc, char** argv) {
    // Without the data pack there is nothing to show: say so and stop.
    std::string message;
    if (!OpenMainPak(&message)) return 1;

    FrameworkSetCallbacks(ProgramCallbacks());
    FrameworkSetErrorHandler(ReportFrameworkError);
    // Before the window has its title, an error box is captioned with the game's name.
    FrameworkSetDefaultErrorCaption("Kelvarine");
    new CAppRoot();

    if (!FrameworkInit(argc, argv, true, true, true)) {
        ShutdownAfterMainLoop();
        return FrameworkGetExitCode() != 0 ? FrameworkGetExitCode() : 1;
    }

    SetDisplayCountSource(DisplayCount);
    SetDeviceSettingsSource(ReadFrameworkDeviceSettings);
    LoadSettings();

    FrameworkSetCursorSettings(true, true);
    FrameworkCreateWindow(LookupText(10000, "Kelvarine"));
    InitOptionDialogs();

    if (!CreateDeviceWithFallback()) {
        FrameworkShutdown();
        return 1;
    }

    FrameworkMainLoop();

    ShutdownAfterMainLoop();
    FrameworkShutdown();
    return FrameworkGetExitCode();
}
