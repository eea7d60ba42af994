/*
 * Finds, creates and opens files below the per-user folder, with helpers for splitting text and
 * reading file times. A name has its separators normalised, is joined to the folder by
 * UserDataPath, which also creates missing folders, and is then opened by OpenUserFile, which
 * decides whether the working folder may be tried. The base folder is asked for afresh on each
 * call.
 */
#include "core/user_path.h"

#include "platform/os/os.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

fs::path UserDataFolder() {
    const fs::path base = UserDataBase();
    if (base.empty()) return {};
    return base / "Tollbeck" / "Kelvarine";
}

std::string NormaliseSeparators(std::string_view name) {
    std::string s(name);
    for (char& c : s) {
        if (c == '\\') c = '/';
    }
    return s;
}

fs::path UserDataPath(std::string_view name) {
    const fs::path relative = NormaliseSeparators(name);
    const fs::path folder = UserDataFolder();
    if (folder.empty()) return relative;
    fs::path full = relative.is_absolute() ? relative : folder / relative;
    CreatePathFolders(full);
    return full;
}

namespace {
// A "+" mode such as "r+" can change the file, so it counts as writing and gets no fallback.
bool IsReadingMode(const char* mode) { return mode[0] == 'r' && std::strchr(mode, '+') == nullptr; }
} // namespace

std::FILE* OpenUserFile(std::string_view name, const char* mode) {
    if (mode == nullptr || name.empty()) return nullptr;
    const bool reading = IsReadingMode(mode);
    // Without a base folder UserDataPath returns the relative name itself, and the file would land
    // in the working folder; an absolute name does not depend on the base.
    if (!reading && UserDataFolder().empty() &&
        !fs::path(NormaliseSeparators(name)).is_absolute()) {
        std::fprintf(stderr, "Cannot write %.*s: no per-user data folder (HOME is not set)\n",
                     int(name.size()), name.data());
        return nullptr;
    }
    const fs::path path = UserDataPath(name);
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (f != nullptr || !reading) return f;
    // A file the player keeps beside the game (older layout) is still found when reading.
    const std::string plain = NormaliseSeparators(name);
    // Equal paths mean this very file has just failed to open, as with an absolute name.
    if (plain == path.string()) return nullptr;
    return std::fopen(plain.c_str(), mode);
}

void CreatePathFolders(const fs::path& path) {
    const fs::path folder = fs::path(NormaliseSeparators(path.string())).parent_path();
    if (folder.empty()) return;
    // The error_code form reports a failed creation without throwing.
    std::error_code ec;
    fs::create_directories(folder, ec); // failures surface when the file itself is opened
}

int SplitString(char* text, char** parts, int maxParts, const char* separators) {
    if (text == nullptr || parts == nullptr || maxParts <= 0) return 0;
    int count = 0;
    char* p = text;
    // strchr also matches the terminating zero, so each scan tests for the end first; otherwise
    // the skip would run past the text.
    while (*p != '\0') {
        while (*p != '\0' && std::strchr(separators, *p) != nullptr) ++p;
        if (*p == '\0') break;
        parts[count++] = p;
        // Stops before cutting: "a b c" split at spaces with maxParts 2 gives "a" and "b c".
        if (count == maxParts) break;
        while (*p != '\0' && std::strchr(separators, *p) == nullptr) ++p;
        if (*p == '\0') break;
        *p++ = '\0';
    }
    return count;
}

bool GetFileWriteTime(const fs::path& path, FileTime* out) {
    struct stat st {};
    // Anything but a regular file, a folder for instance, counts as a failure and leaves out
    // untouched.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (out != nullptr) *out = static_cast<FileTime>(st.st_mtime);
    return true;
}
