// "settings.ini", read from a file, then written back out from the options it set.
#include "fuzz_support.h"
#include "shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetOptionsStore();
    LoadSettingsFrom(fuzz::WriteInput("settings.ini", data, size));
    const std::string written = SettingsFileText();
    ApplySettingsText(written);
    return 0;
}
