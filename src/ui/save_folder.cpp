/*
 * Makes sure the per-user Save folder exists and asks the desktop to open it.
 */
#include "ui/save_folder.h"

#include <system_error>

#include "core/user_path.h"
#include "platform/os/os.h"

bool OpenSaveFolder() {
    const std::filesystem::path folder = UserDataPath("Save/");
    std::error_code ec;
    // The error_code overload reports a failed creation without throwing; the result rests on
    // OpenWithDesktop alone.
    std::filesystem::create_directories(folder, ec);
    return OpenWithDesktop(folder.string());
}
