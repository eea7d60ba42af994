/*
 * Finds per-user folders, converts file times and hands targets to the desktop, reporting failure
 * through an empty path or false. An open runs in a fixed order: IsOpenableTarget filters the
 * target, finished children are reaped, xdg-open is spawned, and its process id is stored for a
 * later open to reap.
 */
#include "platform/os/os.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>
#include <vector>

extern char** environ;

std::filesystem::path UserDataBase() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The base directory rules say a relative value is invalid and must be ignored.
    if (xdg && xdg[0] == '/') return std::filesystem::path(xdg);
    const char* home = std::getenv("HOME");
    // A relative HOME counts as missing, and the password entry must pass the same test, so the
    // result is either absolute or empty.
    if (!home || home[0] != '/') {
        const passwd* pw = getpwuid(getuid());
        home = pw && pw->pw_dir && pw->pw_dir[0] == '/' ? pw->pw_dir : nullptr;
    }
    if (!home) return {};
    return std::filesystem::path(home) / ".local" / "share";
}

bool CreateFolders(const std::filesystem::path& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // create_directories also returns false for a folder that already exists, so its result is
    // ignored and the final state decides. A plain file at that path gives false.
    return std::filesystem::is_directory(folder, ec);
}

bool ToLocalTime(int64_t unixSeconds, LocalTime& out) {
    const std::time_t t = std::time_t(unixSeconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return false;
    // tm counts years from 1900 and months from 0: tm_year 126 and tm_mon 0 become 2026 and 1.
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    out.unixSeconds = unixSeconds;
    return true;
}

bool FileWriteTimeLocal(const std::filesystem::path& file, LocalTime& out) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return false;
    return ToLocalTime(int64_t(st.st_mtime), out);
}

bool IsOpenableTarget(const std::string& target) {
    if (target.empty() || target[0] == '-') return false;
    for (unsigned char c : target)
        if (c < 0x20 || c == 0x7F) return false;
    if (target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0)
        return target.size() > 8;
    if (target.find("://") != std::string::npos || target.rfind("file:", 0) == 0)
        return false; // other schemes could run handlers we did not mean to offer
    std::error_code ec;
    return std::filesystem::exists(target, ec);
}

namespace {

// Handlers we started and have not yet reaped. They are reaped without waiting on later calls,
// so an open never blocks and no process-wide signal setting is changed.
std::vector<pid_t>& Started() {
    static std::vector<pid_t> pids;
    return pids;
}

void ReapFinished() {
    auto& pids = Started();
    std::erase_if(pids, [](pid_t p) {
        int status = 0;
        // waitpid gives 0 only while the child still runs. A reaped child and an error both drop
        // the entry, so its id is not polled again.
        return waitpid(p, &status, WNOHANG) != 0;
    });
}

} // namespace

bool OpenWithDesktop(const std::string& target) {
    if (!IsOpenableTarget(target)) {
        std::fprintf(stderr, "Not opening \"%s\": not a web address or an existing file\n",
                     target.c_str());
        return false;
    }
    ReapFinished();
    std::string program = "xdg-open";
    std::string arg = target;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number instead of setting errno, hence strerror(rc) below.
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        std::fprintf(stderr, "Cannot start xdg-open: %s\n", std::strerror(rc));
        return false;
    }
    Started().push_back(pid);
    return true;
}
